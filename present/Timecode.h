#pragma once

#include <string>

namespace lumetrak {

// hh:mm:ss;ff at the clip's frame rate, for the clip length and the offset field. Hours grow to
// three digits and more; every other field stays below its unit.
std::wstring FormatTimecode(double seconds, double clipFrameRate);

}  // namespace lumetrak
