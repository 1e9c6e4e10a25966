#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The NAL units of an H.264 byte stream, each behind a start code prefix 00 00 01.
namespace lumetrak::nal {

inline constexpr std::uint8_t kTypeMask = 0x1F;
inline constexpr std::uint8_t kSeiType = 6;
inline constexpr std::uint8_t kSequenceParameterSetType = 7;

// Slices of a non-IDR (1 to 4) or an IDR picture (5).
inline bool IsSlice(std::uint8_t nalHeader)
{
    const int type = nalHeader & kTypeMask;
    return type >= 1 && type <= 5;
}

// The index behind the next start code prefix 00 00 01 from index on; nothing when none.
inline std::optional<std::size_t> BehindStartCode(std::span<const std::uint8_t> bytes, std::size_t index)
{
    for (std::size_t i = index; i + 2 < bytes.size(); ++i) {
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1)
            return i + 3;
    }
    return std::nullopt;
}

// Where a NAL unit ends: at the next start code. A stream should never hold 00 00 00 inside a
// unit either; one that does (written without emulation prevention) is read on over it.
inline std::optional<std::size_t> UnitEnd(std::span<const std::uint8_t> bytes, std::size_t from)
{
    const auto behind = BehindStartCode(bytes, from);
    if (!behind)
        return std::nullopt;
    return *behind - 3;
}

}  // namespace lumetrak::nal
