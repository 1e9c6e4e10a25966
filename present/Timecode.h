#pragma once

#include <cstdint>
#include <string>

namespace lumetrak {

// hh:mm:ss;ff at the clip's frame rate, for the clip length and the offset field. Hours grow to
// three digits and more; every other field stays below its unit.
std::wstring FormatTimecode(double seconds, double clipFrameRate);

// A time to the millisecond, rounded to the nearest: hh:mm:ss followed by the separator and the
// milliseconds ("00:01:02,040" in subtitles, "00:01:02.040" as --time reads it), a minus before
// a time before the clip's first frame. Hours grow beyond two digits as in FormatTimecode.
std::wstring MillisecondClockText(double seconds, wchar_t separator);
// Seconds with three decimals, rounded to the millisecond: "62.040", "-0.020".
std::wstring MillisecondSecondsText(double seconds);

// Times on the clip's timeline as frames, the way FormatTimecode counts them. The frame shown at
// a time is the last that starts at or before it; the first frame from a time is the first that
// starts at or after it (for a whole second, the frame FormatTimecode gives ";00").
std::int64_t FrameShownAt(double seconds, double clipFrameRate);
std::int64_t FirstFrameFrom(double seconds, double clipFrameRate);

}  // namespace lumetrak
