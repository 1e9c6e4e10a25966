#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "core/ClipSession.h"
#include "ts/PacketScanner.h"

namespace lumetrak {

// A picture that carries recording data, as the one-pass scan meets it.
struct RecordingPicture {
    double time = 0.0;  // seconds from the clip's first frame
    std::span<const std::uint8_t> payload;  // the recording-data message, emulation prevention removed
};

// Reads the stream once, from its start to its end and in order, and hands over every picture
// that carries recording data, in display order. Pictures are held back only as long as B
// pictures decoded later may still be displayed before them: memory stays flat.
void ScanRecordingPictures(ClipSession& session, PacketScanner& scanner,
                           const std::function<void(const RecordingPicture&)>& onPicture);

}  // namespace lumetrak
