#pragma once

#include <optional>

#include "core/ByteReader.h"
#include "core/RecordingData.h"
#include "mp4/XavcTables.h"

namespace lumetrak {

// Measures the video bitrate of the positioned frame's GOP by summing its video sample sizes over
// its frames at the clip's frame rate. Nothing when the tables or the file do not hold the sizes.
std::optional<BitrateMeasurement> MeasureXavcBitrate(ByteReader& reader, const XavcTables& tables, double clipFrameRate);

}  // namespace lumetrak
