#pragma once

#include <cstdint>
#include <optional>

#include "core/ClipKind.h"
#include "core/ClipSession.h"
#include "core/ClipSource.h"
#include "core/RecordingData.h"
#include "mp4/XavcTables.h"
#include "present/DisplayLines.h"
#include "ts/FrameSeek.h"
#include "ts/PacketScanner.h"

namespace lumetrak {

struct ExifBlockStart;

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
    // The bitrate line of the GOP around the frame reached; false when nothing was measured.
    bool MeasureBitrate();
    // Shows the frame decoded last (or the still) in the lines.
    void ComposeDisplay(DisplayLines& lines) const;
    // Closes the file and frees the packet buffer: nothing is held between refreshes.
    void EndRefresh();

    std::optional<ClipKind> Kind() const { return kind_; }
    bool IsStill() const { return kind_ && ShowsOneSetOfLines(*kind_); }

    double clipFrameRate = 25.0;
    // The host's frame size, which a still's image size is compared with; 0 when not known.
    HostFrameSize frameSize;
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
    bool ReadExifInMp4(const std::optional<ExifBlockStart>& block);
    void Recognise(ClipKind kind);
    void ReturnBehindMagic();
    bool StartsWithFileTypeBox();

    std::optional<ClipKind> kind_;
};

}  // namespace lumetrak
