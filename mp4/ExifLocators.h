#pragma once

#include <cstdint>

namespace lumetrak {

class Clip;

// Find the Exif block an MP4 clip carries, in its movie's user data ('moov'/'udta') or in a
// 'CNDM' box inside a 'uuid' box, and have it read as a still's. The stream stands behind the
// 'ftyp' type; `magic` is the file's first four bytes, big-endian: the 'ftyp' box's size.
// True when the block was read; otherwise the read position is back behind the first four bytes.
bool FindExifInUserData(Clip& clip, std::uint32_t magic);
bool FindExifInUuid(Clip& clip, std::uint32_t magic);

}  // namespace lumetrak
