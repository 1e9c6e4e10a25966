#pragma once

#include <cstdint>

namespace lumetrak {

// A box type as the 32-bit big-endian number its four characters make.
constexpr std::uint32_t FourCc(const char (&text)[5])
{
    return (std::uint32_t{static_cast<std::uint8_t>(text[0])} << 24) |
           (std::uint32_t{static_cast<std::uint8_t>(text[1])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(text[2])} << 8) | std::uint32_t{static_cast<std::uint8_t>(text[3])};
}

}  // namespace lumetrak
