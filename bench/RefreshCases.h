#pragma once

#include <string>
#include <vector>

#include "BenchClips.h"

namespace lumetrak::bench {

// What a clip has read before a measured refresh: only its opening (cold; a step to the next
// frame or the one before also the frame it steps from), the same frames or the frames just
// before (warm), or the whole clip in a scan.
enum class Temperature { Cold, Warm, AfterScan };

// The slider refreshes of a clip, to a random frame, to the next frame, to the frame before and to
// a random frame with the bitrate, each at the temperatures asked, printed beside their goals.
void MeasureRefreshes(const std::string& kind, const WrittenClip& written, const std::vector<Temperature>& temperatures);

}  // namespace lumetrak::bench
