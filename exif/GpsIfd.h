#pragma once

#include <cstdint>
#include <optional>

#include "core/RecordingData.h"
#include "exif/TiffBlock.h"

namespace lumetrak {

// The position a still's GPS IFD holds: latitude and longitude, and the altitude, the direction
// the camera looked and the area's name where it has them. A position needs both latitude and
// longitude, whole; without them there is none.
std::optional<GpsPosition> ReadGpsIfd(TiffBlock& tiff, std::uint32_t gpsIfdOffset);

}  // namespace lumetrak
