#pragma once

#include <cstdint>

#include "core/ClipSession.h"
#include "core/ClipSource.h"
#include "core/RecordingData.h"
#include "framereader/BitrateMeasurement.h"
#include "framereader/FrameSeek.h"
#include "framereader/PacketScanner.h"
#include "mp4/XavcTables.h"

namespace lumetrak {

// One clip as the dialog (or the command-line tool) reads it: the session on its file, the
// recording data of the frame on display, and the readers that fill it. The client supplies
// the bytes and the clip's frame rate; every refresh is OpenClip, SeekToFrame, decode, EndRefresh.
class Clip {
public:
    explicit Clip(ClipSource& source) : session(source), scanner(session), seek(session, scanner) {}

    // Opens the file; the first call (and the first after a lost sync) recognises the container.
    bool OpenClip();
    bool SeekToFrame(std::int32_t frame);
    void DecodeRecordingMetadata();
    // Closes the file and frees the packet buffer: nothing is held between refreshes.
    void EndRefresh();

    bool IsStill() const { return record.exifFound; }

    double clipFrameRate = 25.0;
    // The host's frame size, which a still's image size is compared with; 0 when not known.
    std::int32_t frameWidth = 0;
    std::int32_t frameHeight = 0;
    ClipSession session;
    RecordingData record;
    PacketScanner scanner;
    FrameSeek seek;
    XavcTables xavc;
    BitrateMeasurement bitrate;

private:
    bool Reopen();
    bool DetectFormat();
    bool DispatchByMagic(std::uint32_t magic);
    void ReturnBehindMagic();
    bool StartsWithFileTypeBox();
};

}  // namespace lumetrak
