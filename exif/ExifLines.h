#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/RecordingData.h"
#include "exif/ExifTags.h"
#include "exif/TiffBlock.h"

namespace lumetrak {

// What the Exif reader is told of the block it reads: the host's frame size, and whether the
// block lies inside an MP4 clip (whose video is not the picture the block describes).
struct ExifContext {
    HostFrameSize frame;
    bool inMp4Clip = false;
};

// Writes the date line from the recording date's text ("2014:05:03 12:34:56"), and the settings,
// exposure and camera lines from the still's Exif tags.
void WriteExifLines(std::wstring_view dateText, const ExifTags& tags, TiffBlock& tiff, const ExifContext& context,
                    RecordingData& record);

}  // namespace lumetrak
