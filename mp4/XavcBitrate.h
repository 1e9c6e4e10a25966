#pragma once

#include <string>

#include "core/ByteReader.h"
#include "core/RecordingData.h"
#include "mp4/XavcTables.h"

namespace lumetrak {

// Measures the video bitrate of the positioned frame's GOP by summing its video sample sizes,
// and writes the bitrate line. False, with an empty line, when the tables or the file do not
// hold the sizes.
bool MeasureXavcBitrate(ByteReader& reader, const XavcTables& tables, BitrateMeasurement& measurement,
                        double clipFrameRate, std::wstring& bitrateText);

}  // namespace lumetrak
