#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/ClipSession.h"

namespace lumetrak {

// What the picture timestamps of a transport stream tell a host that does not say the clip's
// frame rate and length itself. Each reader puts the cursor back where it found it.

// Presentation timestamps (90 kHz ticks) of the first video pictures in decode order, read
// picture by picture without the detection's skips: enough for every picture type of a GOP to
// have stood beside another.
std::vector<std::int64_t> FirstPictureTicks(ClipSession& session);

// The smallest gap between neighbouring timestamps, in ticks; 0 when no two differ.
std::int64_t SmallestTickGap(const std::vector<std::int64_t>& ticks);

// The latest presentation timestamp among the last video pictures of the file, counted on from
// the reference across a wrap of the counter; nothing when none is found there.
std::optional<std::int64_t> LastPictureTicks(ClipSession& session, std::int64_t referenceTicks);

// The latest of the timestamps, counted on from the reference across a wrap of the counter.
std::optional<std::int64_t> LatestTicks(const std::vector<std::int64_t>& ticks, std::int64_t referenceTicks);

}  // namespace lumetrak
