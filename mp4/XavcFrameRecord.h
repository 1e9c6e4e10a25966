#pragma once

#include <cstdint>
#include <functional>

#include "core/ByteReader.h"
#include "core/RecordingData.h"
#include "mp4/XavcTables.h"

namespace lumetrak {

// Reads the fixed-size recording record of the positioned frame from the XAVC clip's metadata
// track: aperture, exposure mode, shutter, gain, white balance, stabiliser, date and time; nothing
// when the file does not hold the record whole.
void DecodeXavcFrameRecord(ByteReader& stream, const XavcTables& tables, CamcorderRecording& recording);

// The records of the first `frames` frames in frame order, as the frame-by-frame decode gives
// them, each chunk's records read at once; ends at the first frame the chunks do not hold.
void ScanXavcFrameRecords(ByteReader& stream, const XavcTables& tables, std::uint32_t frames,
                          const std::function<void(std::uint32_t frame, CamcorderRecording& recording)>& onFrame);

}  // namespace lumetrak
