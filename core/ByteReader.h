#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/ClipSource.h"

namespace lumetrak {

// What a read past the end of the file gives: every reader takes it for "nothing there".
inline constexpr std::uint8_t kMissingByte = 0xFF;

// The one cursor every reader reads the clip through. A read moves the cursor on by the bytes
// asked for, whether or not the file held them, so that a loop that reads on until AtEnd() ends;
// the caller learns what the file really held from each read's result.
class ByteReader {
public:
    explicit ByteReader(ClipSource& source) : source_(source) {}

    // Opens (or reopens) the source; the size is taken here. The cursor stays where the last
    // read left it: a frame seek jumps on from the picture the previous refresh stopped at.
    bool Open();
    void Close();
    bool IsOpen() const { return source_.IsOpen(); }

    std::int64_t Size() const { return size_; }
    // The file as the last opening found it.
    FileStamp Stamp() const { return FileStamp{size_, source_.ModificationStamp()}; }
    void ExpectSequentialReading() { source_.ExpectSequentialReading(); }
    std::int64_t Position() const { return position_; }
    void Seek(std::int64_t position) { position_ = position; }
    bool AtEnd() const { return position_ >= size_; }
    // Whether the file holds count bytes from the position on; no sum here can overflow.
    bool Holds(std::int64_t position, std::uint64_t count) const;

    // Reads count bytes at the cursor. Returns how many the file held; the rest of destination
    // reads as kMissingByte.
    std::size_t Read(std::uint8_t* destination, std::size_t count);
    // The same for bytes a pass over the clip reads once (ClipSource::ReadOnceAt).
    std::size_t ReadOnce(std::uint8_t* destination, std::size_t count);

    // Big-endian numbers at the cursor, first byte highest; nothing when the file does not hold
    // all their bytes.
    std::optional<std::uint16_t> ReadU16BE();
    std::optional<std::uint32_t> ReadU32BE();
    std::optional<std::uint64_t> ReadU64BE();

private:
    // Fills what the source did not give of count bytes and moves the cursor on by count.
    std::size_t Moved(std::uint8_t* destination, std::size_t count, std::size_t got);
    std::optional<std::uint64_t> ReadBigEndian(std::size_t byteCount);

    ClipSource& source_;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
};

}  // namespace lumetrak
