/*
 * Reads an Exif TIFF structure through a shared ByteReader cursor. Offsets become file positions
 * by adding the header position, and multi-byte numbers are assembled in the order bigEndian_
 * gives. Reads that take an offset or position seek for themselves. ReadU16, ReadU32 and
 * ReadRationalHere read wherever the cursor stands, so callers must MoveTo first. VisitIfdAt seeks
 * to each entry anew, so a visitor may move the cursor between entries.
 */
#include "exif/TiffBlock.h"

#include <algorithm>

#include "core/Limits.h"

namespace lumetrak {

namespace {

constexpr std::int64_t kEntrySize = 12;
constexpr std::int64_t kEntryCountSize = 2;
constexpr std::uint64_t kRationalSize = 8;
// A text of up to four bytes, zero byte included, lies in the value field.
constexpr std::uint32_t kLongestInPlaceText = 4;

// A text ends at its first zero byte.
std::string UpToZero(std::string bytes)
{
    // With no zero byte, find gives npos, the min makes it size(), and nothing is erased.
    bytes.erase(std::min(bytes.find('\0'), bytes.size()));
    return bytes;
}

}  // namespace

std::string WithoutOuterBlanks(std::string text)
{
    const std::size_t last = text.find_last_not_of(' ');
    // A text made only of blanks becomes empty here.
    text.erase(last == std::string::npos ? 0 : last + 1);
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    return text;
}

bool TiffBlock::FileHolds(std::int64_t position, std::uint64_t byteCount) const
{
    const std::int64_t fileSize = reader_.Size();
    // byteCount is checked against the size before the subtraction, which keeps the subtraction
    // from going negative. With a 100-byte file, position 96 and 8 bytes, 96 <= 92 fails.
    if (position < 0 || fileSize < 0 || byteCount > static_cast<std::uint64_t>(fileSize))
        return false;
    return position <= fileSize - static_cast<std::int64_t>(byteCount);
}

std::uint32_t TiffBlock::FromBytes(const std::uint8_t* bytes, int byteCount) const
{
    std::uint32_t value = 0;
    for (int i = 0; i < byteCount; ++i) {
        // Little-endian reverses the bytes: 01 02 gives 0x0201.
        const std::uint8_t byte = bigEndian_ ? bytes[i] : bytes[byteCount - 1 - i];
        value = (value << 8) | byte;
    }
    return value;
}

std::optional<std::uint16_t> TiffBlock::ReadU16()
{
    std::uint8_t bytes[2];
    if (reader_.Read(bytes, sizeof bytes) < sizeof bytes)
        return std::nullopt;
    return static_cast<std::uint16_t>(FromBytes(bytes, 2));
}

std::optional<std::uint32_t> TiffBlock::ReadU32()
{
    std::uint8_t bytes[4];
    if (reader_.Read(bytes, sizeof bytes) < sizeof bytes)
        return std::nullopt;
    return FromBytes(bytes, 4);
}

TiffEntry TiffBlock::ReadEntry()
{
    TiffEntry entry;
    // The walk has made sure the file holds the whole entry.
    entry.tag = ReadU16().value_or(0);
    entry.type = ReadU16().value_or(0);
    entry.count = ReadU32().value_or(0);
    reader_.Read(entry.valueField.data(), entry.valueField.size());
    entry.value = FromBytes(entry.valueField.data(), 4);
    // Taken from the first two bytes whatever the byte order; InPlaceNumber uses it only for SHORT
    // entries.
    entry.inPlaceU16 = static_cast<std::uint16_t>(FromBytes(entry.valueField.data(), 2));
    return entry;
}

Rational TiffBlock::ReadRationalHere()
{
    Rational rational;
    // A failed read leaves that part at 0.
    rational.numerator = ReadU32().value_or(0);
    rational.denominator = ReadU32().value_or(0);
    return rational;
}

std::optional<Rational> TiffBlock::RationalAt(std::uint32_t offset)
{
    if (offset == 0 || !Holds(offset, kRationalSize))
        return std::nullopt;
    MoveTo(offset);
    return ReadRationalHere();
}

std::optional<SignedRational> TiffBlock::SignedRationalAt(std::uint32_t offset)
{
    const std::optional<Rational> stored = RationalAt(offset);
    if (!stored)
        return std::nullopt;
    // The stored bits are read as two's complement, so 0xFFFFFFFF becomes -1.
    return SignedRational{static_cast<std::int32_t>(stored->numerator), static_cast<std::int32_t>(stored->denominator)};
}

std::optional<std::string> TiffBlock::ReadText(const TiffEntry& entry)
{
    if (entry.count == 0)
        return std::string{};
    // count - 1 leaves out the closing zero byte. A count of 5 reads at most 4 bytes from the
    // offset.
    const auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(entry.count - 1, limits::kExifTextCharacters));
    if (entry.count <= kLongestInPlaceText)
        return UpToZero(std::string(entry.valueField.begin(), entry.valueField.begin() + static_cast<std::ptrdiff_t>(wanted)));
    const std::optional<std::string> bytes = BytesAt(FilePosition(entry.value), wanted);
    if (!bytes)
        return std::nullopt;
    return UpToZero(*bytes);
}

std::optional<std::string> TiffBlock::BytesAt(std::int64_t position, std::size_t byteCount)
{
    if (!FileHolds(position, byteCount))
        return std::nullopt;
    reader_.Seek(position);
    std::string bytes(byteCount, '\0');
    reader_.Read(reinterpret_cast<std::uint8_t*>(bytes.data()), byteCount);
    return bytes;
}

std::uint16_t TiffBlock::VisitIfdAt(std::int64_t position, std::int64_t end,
                                    const std::function<void(const TiffEntry&)>& visit)
{
    if (!FileHolds(position, kEntryCountSize))
        return 0;
    reader_.Seek(position);
    const std::uint16_t entryCount = ReadU16().value_or(0);
    // The end is clipped to the file size, so no entry is read past the file.
    const std::int64_t lastEnd = std::min(end, reader_.Size());
    for (std::int64_t i = 0; i < entryCount; ++i) {
        const std::int64_t entryPosition = position + kEntryCountSize + i * kEntrySize;
        // The walk stops at the first entry that would cross the end, yet the stored count is
        // still returned.
        if (entryPosition + kEntrySize > lastEnd)
            break;
        // The visitor may have read elsewhere: every entry is sought afresh.
        reader_.Seek(entryPosition);
        visit(ReadEntry());
    }
    return entryCount;
}

}  // namespace lumetrak
