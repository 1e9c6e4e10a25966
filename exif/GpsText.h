#pragma once

#include <cstdint>

#include "core/RecordingData.h"
#include "exif/TiffBlock.h"

namespace lumetrak {

// Writes the position of a still's GPS IFD into gpsText ("N35° 40' 12.34", E139° 45' 6.78" +40m")
// and marks the record as having a position, so that the GPS box is shown. A position needs
// both latitude and longitude; without them nothing is written.
void WriteGpsText(TiffBlock& tiff, std::uint32_t gpsIfdOffset, RecordingData& record);

}  // namespace lumetrak
