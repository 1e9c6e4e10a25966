#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/RecordingData.h"
#include "exif/ExifTags.h"
#include "exif/TiffBlock.h"

namespace lumetrak {

// The host's frame size, which a still's picture size is compared with; 0 by 0 when not known.
struct HostFrameSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Writes the date line from the recording date's text ("2014:05:03 12:34:56"), and the settings,
// exposure and camera lines from the still's Exif tags.
void WriteExifLines(std::wstring_view dateText, const ExifTags& tags, TiffBlock& tiff, HostFrameSize frame,
                    RecordingData& record);

}  // namespace lumetrak
