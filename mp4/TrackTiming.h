#pragma once

#include "core/ByteReader.h"

namespace lumetrak {

// Frames per second of the movie's first track (the video track of a camera's MP4 clip): its
// media timescale over the duration of its first samples. 0 when the boxes do not say.
double FirstTrackFrameRate(ByteReader& stream, std::int64_t fileSize);

}  // namespace lumetrak
