#pragma once

#include <cstdint>
#include <string>

namespace lumetrak {

class Clip;

// The GOP around the frame on display, as measured last: kept so that the next measurement at
// a P picture can start one GOP back.
struct BitrateMeasurement {
    std::int32_t gopPictureCount = 0;
    double videoBitrateKbps = 0.0;
    double gopDurationMs = 0.0;  // transport streams only
};

// Measures the video bitrate and the pictures of the GOP around the frame on display and writes
// the bitrate line ("22'000kbps 12f/GOP  25.00fps"). For a transport stream it counts the video
// packets from one I picture to the next (or to the end of the clip, for the last GOP) and
// replaces the seek's packets-per-picture estimate by what it measured; for an XAVC clip it sums the video sample sizes of the frame's GOP. Leaves
// the stream where it was. False, with an empty line, when nothing could be measured.
bool MeasureBitrate(Clip& clip);
bool MeasureXavcBitrate(Clip& clip);

// "%.0f" of the bitrate with an apostrophe before its last three digits, then the pictures per
// GOP and the frame rate.
std::wstring BitrateText(double kilobitsPerSecond, std::int64_t picturesPerGop, double frameRate);

}  // namespace lumetrak
