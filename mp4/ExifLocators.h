#pragma once

#include <cstdint>

namespace lumetrak {

class Clip;

// Find the Exif block an MP4 clip carries in its movie's user data, or in a 'uuid' box,
// and have it read as a still's.
bool FindExifInUserData(Clip& clip, std::uint32_t magic);
bool FindExifInUuid(Clip& clip, std::uint32_t magic);

}  // namespace lumetrak
