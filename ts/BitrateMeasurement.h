#pragma once

#include <optional>

#include "core/ByteReader.h"
#include "core/RecordingData.h"
#include "ts/PacketScanner.h"
#include "ts/StreamClock.h"

namespace lumetrak {

// Measures the video bitrate and the frames of the GOP the seek stopped in: it counts the video
// packets from the GOP's I picture to the next (or to the end of the clip, for the last GOP),
// over the time its pictures last on the stream's clock (without one, on the smallest gap
// between the GOP's timestamps). The seek's packets-per-picture estimate becomes what was
// measured. Leaves the cursor where it was. Nothing when nothing could be measured.
std::optional<BitrateMeasurement> MeasureGopBitrate(ByteReader& reader, PacketScanner& scanner,
                                                    const std::optional<StreamClock>& clock, double clipFrameRate);

}  // namespace lumetrak
