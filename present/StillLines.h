#pragma once

#include <optional>
#include <string>

#include "core/RecordingData.h"
#include "present/DisplayLines.h"

namespace lumetrak {

// The lines of a still (or of an MP4 clip's Exif block) from its values. As the dialog's GPS box
// does, the lines keep their GPS text when the still has none.
void ComposeStillLines(const StillRecording& still, const std::optional<BitrateMeasurement>& bitrate, DisplayLines& lines);

// The GPS text of a still's position: "N35° 40' 12.34", E139° 45' 6.78" +40m ->T123° Tokyo",
// fractions of degrees and minutes carried into the next unit.
std::wstring StillGpsText(const GpsPosition& position);

}  // namespace lumetrak
