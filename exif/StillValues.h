#pragma once

#include <string>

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

// Reads the still's values from its Exif tags: exposure, aperture, sensitivity, focal length
// (estimated for the models that do not record it), white balance, programme, exposure bias,
// model and picture size, beside the recording date's text as the file writes it.
void ReadStillValues(std::string recorded, const ExifTags& tags, TiffBlock& tiff, const ExifContext& context,
                     StillRecording& still);

}  // namespace lumetrak
