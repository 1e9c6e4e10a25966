#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ClipSource.h"

namespace lumetrak {

// A read cursor over the clip source. Bytes past the end of the clip read as 0xFF, the value
// every reader here takes for "nothing there"; the count returned says how many were real.
class ClipStream {
public:
    explicit ClipStream(ClipSource& source) : source_(source) {}

    bool Open();
    void Close();
    bool IsOpen() const { return source_.IsOpen(); }
    std::int64_t Size() const { return source_.Size(); }

    void Seek(std::int64_t position) { position_ = position; }
    std::int64_t Position() const { return position_; }

    // Fills all count bytes (0xFF past the end) and moves on by the bytes really read.
    std::size_t Read(std::uint8_t* destination, std::size_t count);

    // Big-endian readers, first byte highest.
    std::uint16_t ReadU16BE();
    std::uint32_t ReadU32BE();
    std::uint64_t ReadU64BE();

private:
    std::uint64_t ReadBigEndian(int byteCount);

    ClipSource& source_;
    std::int64_t position_ = 0;
};

}  // namespace lumetrak
