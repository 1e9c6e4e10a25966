#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/ByteReader.h"
#include "core/Rational.h"

namespace lumetrak {

// TIFF field types the reader looks at.
namespace tiff_type {
inline constexpr std::uint16_t kShort = 3;
inline constexpr std::uint16_t kLong = 4;
}  // namespace tiff_type

// One 12-byte IFD entry: tag, type, count and the 4-byte value field, which holds the value
// itself when it fits and otherwise its offset from the TIFF header.
struct TiffEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::array<std::uint8_t, 4> valueField{};  // as stored, in the file's byte order
    std::uint32_t value = 0;  // the value field as a 32-bit number
    std::uint16_t inPlaceU16 = 0;  // a 16-bit value held in place: the field's first two bytes

    // A number held in place as its type holds it: a SHORT in the field's first two bytes
    // (where a big-endian file puts it), any other in all four.
    std::uint32_t InPlaceNumber() const { return type == tiff_type::kShort ? inPlaceU16 : value; }
};

// The text without the blanks at its start and end (cameras pad their names with blanks).
std::string WithoutOuterBlanks(std::string text);

// The TIFF structure of an Exif block: where its header lies in the clip file and its byte order.
// Every offset inside it counts from the header. A value the file does not hold in full counts
// as missing.
class TiffBlock {
public:
    TiffBlock(ByteReader& reader, std::int64_t headerPosition, bool bigEndian)
        : reader_(reader), headerPosition_(headerPosition), bigEndian_(bigEndian)
    {
    }

    // File position of an offset from the TIFF header.
    std::int64_t FilePosition(std::uint32_t offset) const { return headerPosition_ + offset; }
    // Whether the file holds all byteCount bytes from the file position on.
    bool FileHolds(std::int64_t position, std::uint64_t byteCount) const;
    bool Holds(std::uint32_t offset, std::uint64_t byteCount) const
    {
        return FileHolds(FilePosition(offset), byteCount);
    }

    // Moves the cursor to the offset.
    void MoveTo(std::uint32_t offset) { reader_.Seek(FilePosition(offset)); }

    // 16 and 32 bits at the cursor in the file's byte order; nothing when the file does not hold
    // all their bytes.
    std::optional<std::uint16_t> ReadU16();
    std::optional<std::uint32_t> ReadU32();
    // A RATIONAL at the cursor, where the caller has made sure the file holds it.
    Rational ReadRationalHere();

    // The RATIONAL at the offset; missing when the offset is 0 or the file does not hold it.
    std::optional<Rational> RationalAt(std::uint32_t offset);
    std::optional<SignedRational> SignedRationalAt(std::uint32_t offset);

    // An ASCII text as the file's bytes: up to its first zero byte, at most count - 1 bytes, and
    // at most the longest text the reader keeps (cut beyond). A text of up to four bytes lies in
    // the value field. Missing when the file does not hold the bytes to be read.
    std::optional<std::string> ReadText(const TiffEntry& entry);

    // Raw bytes at a file position; missing when the file does not hold all of them.
    std::optional<std::string> BytesAt(std::int64_t position, std::size_t byteCount);

    // Calls visit for each entry of the IFD at the file position, as far as the file holds whole
    // entries and they end at the position end at most. Returns the IFD's entry count as stored,
    // 0 when the file does not hold it.
    std::uint16_t VisitIfdAt(std::int64_t position, std::int64_t end, const std::function<void(const TiffEntry&)>& visit);
    std::uint16_t VisitIfd(std::uint32_t offset, const std::function<void(const TiffEntry&)>& visit)
    {
        return VisitIfdAt(FilePosition(offset), reader_.Size(), visit);
    }

private:
    TiffEntry ReadEntry();
    std::uint32_t FromBytes(const std::uint8_t* bytes, int byteCount) const;

    ByteReader& reader_;
    std::int64_t headerPosition_;
    bool bigEndian_;
};

}  // namespace lumetrak
