#pragma once

#include "core/ByteReader.h"
#include "core/RecordingData.h"
#include "mp4/XavcTables.h"

namespace lumetrak {

// Reads the fixed-size recording record of the positioned frame from the XAVC clip's metadata
// track: aperture, exposure mode, shutter, gain, white balance, stabiliser, date and time; nothing
// when the file does not hold the record whole.
void DecodeXavcFrameRecord(ByteReader& stream, const XavcTables& tables, CamcorderRecording& recording);

}  // namespace lumetrak
