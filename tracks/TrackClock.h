#pragma once

#include <optional>

#include "tracks/CodedPictures.h"
#include "ts/SequenceParameters.h"
#include "ts/StreamClock.h"

namespace lumetrak {

// The clock of a track's pictures, measured as a transport stream's own clock is, in the track's
// ticks: the presentation times of its first GOP, from its first sync picture to the next, beside
// what the first picture's parameter sets and first slice say. Nothing when neither tells one.
std::optional<StreamClock> MeasureTrackClock(const PictureTrack& track, const PictureCoding& firstPicture);

// The track's ticks: the muxer rounds each time to a whole tick of its own timescale, or of the
// 90 kHz clock the pictures came from, whichever is coarser.
TickScale TrackTicks(const PictureTrack& track);

}  // namespace lumetrak
