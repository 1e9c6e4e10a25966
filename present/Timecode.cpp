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

bool IsUsableRate(double frameRate)
{
    return frameRate > 0.0 && frameRate <= kFastestFrameRate;
}

// Negative and unknown times count as the start of the clip, the longest as kLongestSeconds.
double TimeShown(double seconds)
{
    return seconds > 0.0 ? std::min(seconds, kLongestSeconds) : 0.0;
}

// Seconds are split off first and the frames counted within the second, so a fractional rate
// such as 29.97 never carries a frame into the seconds field.
std::int64_t FramesIntoSecond(double fraction, double frameRate)
{
    if (!IsUsableRate(frameRate))
        return 0;
    const double frames = std::floor(fraction * frameRate + kNoise);
    const double lastFrame = std::ceil(frameRate) - 1.0;
    return static_cast<std::int64_t>(std::clamp(frames, 0.0, lastFrame));
}

// The milliseconds of a time's magnitude, its sign apart; beyond kLongestSeconds as that.
std::int64_t MillisecondsOf(double seconds)
{
    const double magnitude = std::fabs(seconds);
    return std::llround((std::isnan(magnitude) ? 0.0 : std::min(magnitude, kLongestSeconds)) * 1000.0);
}

std::wstring Sign(double seconds)
{
    return seconds < 0.0 && MillisecondsOf(seconds) > 0 ? L"-" : L"";
}

std::wstring ClockFields(std::int64_t wholeSeconds)
{
    return DecimalText(wholeSeconds / 3600, 2) + L":" + DecimalText(wholeSeconds / 60 % 60, 2) + L":"
        + DecimalText(wholeSeconds % 60, 2);
}

}  // namespace

std::wstring MillisecondClockText(double seconds, wchar_t separator)
{
    const std::int64_t milliseconds = MillisecondsOf(seconds);
    return Sign(seconds) + ClockFields(milliseconds / 1000) + separator + DecimalText(milliseconds % 1000, 3);
}

std::wstring MillisecondSecondsText(double seconds)
{
    const std::int64_t milliseconds = MillisecondsOf(seconds);
    return Sign(seconds) + DecimalText(milliseconds / 1000) + L"." + DecimalText(milliseconds % 1000, 3);
}

std::wstring FormatTimecode(double seconds, double clipFrameRate)
{
    const double time = TimeShown(seconds);
    const auto wholeSeconds = static_cast<std::int64_t>(std::floor(time + kNoise));
    const std::int64_t frames = FramesIntoSecond(time - static_cast<double>(wholeSeconds), clipFrameRate);

    return ClockFields(wholeSeconds) + L";" + DecimalText(frames, 2);
}

std::int64_t FrameShownAt(double seconds, double clipFrameRate)
{
    if (!IsUsableRate(clipFrameRate))
        return 0;
    return static_cast<std::int64_t>(std::floor(TimeShown(seconds) * clipFrameRate + kNoise));
}

std::int64_t FirstFrameFrom(double seconds, double clipFrameRate)
{
    if (!IsUsableRate(clipFrameRate))
        return 0;
    return static_cast<std::int64_t>(std::ceil(TimeShown(seconds) * clipFrameRate - kNoise));
}

}  // namespace lumetrak
