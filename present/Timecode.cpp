#include "present/Timecode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "present/NumberText.h"

namespace lumetrak {

namespace {

// Times reach us as frame / rate and similar quotients. A value this close below a whole second
// or a whole frame is floating-point noise and counts as that whole unit.
constexpr double kNoise = 1e-6;

// Longer times (some 30,000 years) are shown as this; keeps every count within 64 bits.
constexpr double kLongestSeconds = 1e12;

// No camera comes near this rate; beyond it the frames field would not fit.
constexpr double kFastestFrameRate = 1e6;

// Seconds are split off first and the frames counted within the second, so a fractional rate
// such as 29.97 never carries a frame into the seconds field.
std::int64_t FramesIntoSecond(double fraction, double frameRate)
{
    if (!(frameRate > 0.0 && frameRate <= kFastestFrameRate)) {
        return 0;
    }
    const double frames = std::floor(fraction * frameRate + kNoise);
    const double lastFrame = std::ceil(frameRate) - 1.0;
    return static_cast<std::int64_t>(std::clamp(frames, 0.0, lastFrame));
}

}  // namespace

std::wstring FormatTimecode(double seconds, double clipFrameRate)
{
    // Negative and unknown times show as the start of the clip.
    const double time = seconds > 0.0 ? std::min(seconds, kLongestSeconds) : 0.0;
    const auto wholeSeconds = static_cast<std::int64_t>(std::floor(time + kNoise));
    const std::int64_t frames = FramesIntoSecond(time - static_cast<double>(wholeSeconds), clipFrameRate);

    return DecimalText(wholeSeconds / 3600, 2) + L":" + DecimalText(wholeSeconds / 60 % 60, 2) + L":"
        + DecimalText(wholeSeconds % 60, 2) + L";" + DecimalText(frames, 2);
}

}  // namespace lumetrak
