/*
 * Moves a cursor over a ClipSource, filling what a read cannot get with 0xFF and advancing only by
 * the bytes really read; big-endian integers are built from those bytes. Open and Close both put
 * the cursor back at the start.
 */
#include "core/ClipStream.h"

#include <cstring>

namespace lumetrak {

bool ClipStream::Open()
{
    position_ = 0;
    return source_.Open();
}

void ClipStream::Close()
{
    source_.Close();
    position_ = 0;
}

std::size_t ClipStream::Read(std::uint8_t* destination, std::size_t count)
{
    const std::size_t got = source_.ReadAt(position_, destination, count);
    if (got < count)
        std::memset(destination + got, 0xFF, count - got);
    position_ += static_cast<std::int64_t>(got);
    return got;
}

std::uint64_t ClipStream::ReadBigEndian(int byteCount)
{
    std::uint8_t bytes[8];
    Read(bytes, static_cast<std::size_t>(byteCount));
    std::uint64_t value = 0;
    // Takes at most the 8 bytes the buffer holds; past the clip's end the 0xFF fill gives all
    // ones, so ReadU16BE there returns 0xFFFF.
    for (int i = 0; i < byteCount; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

std::uint16_t ClipStream::ReadU16BE() { return static_cast<std::uint16_t>(ReadBigEndian(2)); }
std::uint32_t ClipStream::ReadU32BE() { return static_cast<std::uint32_t>(ReadBigEndian(4)); }
std::uint64_t ClipStream::ReadU64BE() { return ReadBigEndian(8); }

}  // namespace lumetrak
