#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/ClipSession.h"

namespace lumetrak {

// What the picture timestamps of a transport stream tell a host that does not say the clip's
// frame rate and length itself. Each reader puts the cursor back where it found it.

// Presentation timestamps (90 kHz ticks) of the first video pictures in decode order, at most count.
std::vector<std::int64_t> FirstPictureTicks(ClipSession& session, int count);

// The smallest gap, in seconds, between the timestamps of neighbouring video pictures at the
// start of the stream, read picture by picture without the detection's skips; 0 when fewer
// than two pictures are found.
double MeasurePictureInterval(ClipSession& session);

// The latest presentation timestamp among the last video pictures of the file; nothing when
// none is found there.
std::optional<std::int64_t> LastPictureTicks(ClipSession& session);

}  // namespace lumetrak
