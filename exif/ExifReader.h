#pragma once

#include "core/ByteReader.h"
#include "core/RecordingData.h"
#include "exif/StillValues.h"

namespace lumetrak {

// Reads an Exif block into the still's values: the date, exposure and settings, the camera, the
// maker note's values and the GPS position. The cursor stands on the 16-bit length of the
// block's APP1 segment, or of an APP0 segment before it when app0First is set (a JPEG file, from
// byte 4); an MP4 clip's locator enters on the length in front of "Exif" 00 00. True when the
// block holds a recording date. On refusal the still holds nothing and the cursor stands behind
// the file's first four bytes again, so that detection can go on.
bool ReadExif(ByteReader& reader, bool app0First, const ExifContext& context, StillRecording& still);

}  // namespace lumetrak
