#pragma once

#include <string>

#include "core/ByteReader.h"
#include "core/RecordingData.h"
#include "ts/PacketScanner.h"

namespace lumetrak {

// Measures the video bitrate and the pictures of the GOP the seek stopped in, and writes the
// bitrate line ("22'000kbps 12f/GOP  25.00fps"): it counts the video packets from the GOP's I
// picture to the next (or to the end of the clip, for the last GOP). The seek's
// packets-per-picture estimate becomes what was measured. Leaves the cursor where it was. False,
// with an empty line, when nothing could be measured.
bool MeasureGopBitrate(ByteReader& reader, PacketScanner& scanner, BitrateMeasurement& measurement,
                       double clipFrameRate, std::wstring& bitrateText);

}  // namespace lumetrak
