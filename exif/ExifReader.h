#pragma once

#include <cstdint>

namespace lumetrak {

class Clip;

// Reads the Exif block of a JPEG still into the clip's record. On refusal the read position
// stands behind the first four bytes again, so that detection can go on.
bool ReadExif(Clip& clip, std::uint32_t magic);

}  // namespace lumetrak
