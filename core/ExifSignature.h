#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lumetrak {

// What stands in front of every Exif block's TIFF header: "Exif" and two zero bytes. A search for
// a block in a clip looks for its first four bytes.
inline constexpr std::array<std::uint8_t, 6> kExifSignature = {'E', 'x', 'i', 'f', 0, 0};
inline constexpr std::size_t kExifNameBytes = 4;

}  // namespace lumetrak
