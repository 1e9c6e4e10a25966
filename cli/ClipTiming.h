#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/ClipSession.h"

namespace lumetrak::cli {

// What the timestamps of a transport stream tell the host about the clip: its frame rate and
// its length. Each reader puts the stream back at the session's read position.

inline constexpr double kTicksPerSecond = 90000.0;

// Presentation timestamps (90 kHz ticks) of the first video pictures in decode order, at most count.
std::vector<std::int64_t> FirstPictureTicks(ClipSession& session, int count);

// The latest presentation timestamp among the last video pictures of the file; nothing when
// none is found there.
std::optional<std::int64_t> LastPictureTicks(ClipSession& session);

// Whether the pictures are fields, two to a frame. Timestamps show it where a frame's two
// fields stand apart from the pictures around them: the first picture's second field follows
// it by one picture interval, and the next picture (an anchor decoded ahead of reordered B
// pictures) does not. A stream of I and P pictures alone looks the same field-coded or
// progressive; it counts as progressive, one frame to a picture.
bool ShowsFieldPairs(const std::vector<std::int64_t>& firstTicks, std::int64_t pictureIntervalTicks);

}  // namespace lumetrak::cli
