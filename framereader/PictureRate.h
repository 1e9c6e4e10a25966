#pragma once

#include "core/ClipSession.h"

namespace lumetrak {

// The smallest gap, in seconds, between the timestamps of neighbouring video pictures at the
// start of the stream, read picture by picture without the detection's skips; 0 when fewer
// than two pictures are found. For a host that does not say the clip's frame rate.
double MeasurePictureInterval(ClipSession& session);

}  // namespace lumetrak
