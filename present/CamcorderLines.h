#pragma once

#include <optional>
#include <string>

#include "core/RecordingData.h"
#include "present/DisplayLines.h"

namespace lumetrak {

// The lines of a camcorder clip's picture from what it recorded: a transport stream's and an
// XAVC clip's frame, each with its own white balance table. The bitrate line goes behind the
// model. As the dialog's GPS box does, the lines keep their GPS text when the picture has none.
void ComposeStreamLines(const CamcorderRecording& recording, const std::optional<BitrateMeasurement>& bitrate, DisplayLines& lines);
void ComposeXavcLines(const CamcorderRecording& recording, const std::optional<BitrateMeasurement>& bitrate, DisplayLines& lines);

// The GPS text of a camcorder's position: "N35° 39' 31.00", E139° 44' 44.00"  +25m", each part
// rounded to whole units as the cameras store them.
std::wstring CamcorderGpsText(const GpsPosition& position);

}  // namespace lumetrak
