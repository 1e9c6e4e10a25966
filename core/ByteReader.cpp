/*
 * Pairs a ClipSource with a cursor and with the size taken at opening. Read and ReadOnce pass the
 * cursor to the source's ReadAt or ReadOnceAt. Moved then fills what was missing with kMissingByte
 * and steps on by the full count. The big-endian readers build on Read, and a negative cursor
 * reads nothing and gives only filler.
 */
#include "core/ByteReader.h"

#include <cstring>
#include <limits>

namespace lumetrak {

bool ByteReader::Open()
{
    // Reset first, so after a failed opening AtEnd holds at any cursor from 0 on and Holds refuses
    // every nonzero count.
    size_ = 0;
    if (!source_.Open())
        return false;
    size_ = source_.Size();
    return true;
}

void ByteReader::Close()
{
    source_.Close();
}

bool ByteReader::Holds(std::int64_t position, std::uint64_t count) const
{
    if (position < 0 || position > size_)
        return false;
    // The position is known to lie in 0..size_ here, so size_ - position is neither negative nor
    // overflowing.
    return count <= static_cast<std::uint64_t>(size_ - position);
}

// A read of nothing touches no memory: an empty vector's data() may be null, which no copy may
// be handed.
std::size_t ByteReader::Read(std::uint8_t* destination, std::size_t count)
{
    if (count == 0)
        return 0;
    return Moved(destination, count, position_ >= 0 ? source_.ReadAt(position_, destination, count) : 0);
}

std::size_t ByteReader::ReadOnce(std::uint8_t* destination, std::size_t count)
{
    if (count == 0)
        return 0;
    return Moved(destination, count, position_ >= 0 ? source_.ReadOnceAt(position_, destination, count) : 0);
}

std::size_t ByteReader::Moved(std::uint8_t* destination, std::size_t count, std::size_t got)
{
    if (got < count)
        std::memset(destination + got, kMissingByte, count - got);
    const auto moved = static_cast<std::int64_t>(count);
    // Saturates at the largest int64 instead of overflowing, leaving the cursor at or past the
    // end.
    position_ = position_ <= std::numeric_limits<std::int64_t>::max() - moved ? position_ + moved
                                                                               : std::numeric_limits<std::int64_t>::max();
    return got;
}

std::optional<std::uint64_t> ByteReader::ReadBigEndian(std::size_t byteCount)
{
    std::uint8_t bytes[8];
    // byteCount is at most 8, the buffer's size; a short read still moves the cursor on by
    // byteCount.
    if (Read(bytes, byteCount) < byteCount)
        return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < byteCount; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

std::optional<std::uint16_t> ByteReader::ReadU16BE()
{
    const auto value = ReadBigEndian(2);
    return value ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*value)) : std::nullopt;
}

std::optional<std::uint32_t> ByteReader::ReadU32BE()
{
    const auto value = ReadBigEndian(4);
    return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value)) : std::nullopt;
}

std::optional<std::uint64_t> ByteReader::ReadU64BE()
{
    return ReadBigEndian(8);
}

}  // namespace lumetrak
