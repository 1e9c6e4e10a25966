#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "core/ClipKind.h"
#include "core/ClipSession.h"
#include "core/ClipSource.h"
#include "core/RecordingData.h"
#include "present/DisplayLines.h"
#include "present/RecordingValues.h"

namespace lumetrak {

// What the host tells about the clip before it is read.
struct HostFacts {
    // The clip's frame rate; nothing when the host does not know it: the clip's own is used.
    std::optional<double> frameRate;
    // The timeline's frame size, which a still's picture size is compared with.
    HostFrameSize frameSize;
    // A clip without video is never read.
    bool hasVideo = true;
};

// What a refresh at a frame gave: the lines shown, or why there are none.
struct FrameLines {
    enum class Outcome {
        Shown,  // the frame's recording data is in the lines
        NotReached,  // no picture with recording data was found for the frame
        Refused,  // the clip could not be read again (refusal says why)
    };
    Outcome outcome = Outcome::Refused;
    DisplayLines lines;
    RecordingValues values;  // of the picture shown, when one was
    ClipRefusal refusal = ClipRefusal::None;
};

// The lines of one picture met by a scan of the whole clip.
struct ScannedLines {
    double time = 0.0;  // seconds from the clip's first frame
    DisplayLines lines;
    RecordingValues values;
};

// A clip as its clients (the dialog, the command-line tool) read it. Every refresh opens the
// source, reaches the frame, decodes it and closes the source again: nothing is held open
// between refreshes. The lines keep what the dialog's controls keep (the GPS box's text when a
// frame has none). No exception leaves this interface.
class Clip {
public:
    // Recognises the clip in the source, which stays the caller's and must outlive the clip.
    // Either the clip or why it was refused.
    static std::variant<std::unique_ptr<Clip>, ClipRefusal> Open(ClipSource& source, const HostFacts& facts);
    ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    ClipKind Kind() const;
    // The rate frames are counted in: the host's, else the clip's own.
    double FrameRate() const;
    // The clip's last frame where it is known; nothing for a still, or when the end of a stream
    // cannot be told (its frames are then sought one by one).
    std::optional<std::int32_t> LastFrame() const;

    // The one set of lines of a still, or of an MP4 clip carrying an Exif block, and its values.
    DisplayLines StillLines() const;
    RecordingValues StillValues() const;
    // The lines of a frame, with the bitrate of the GOP around it on the camera line when asked.
    FrameLines LinesOfFrame(std::int32_t frame, bool withBitrate);
    // One pass over the whole clip, in order: the lines of every picture of a transport stream
    // that carries recording data, of every frame of an XAVC clip; nothing for a still. False,
    // with the refusal, when the clip could not be read again.
    bool ScanRecordingData(const std::function<void(const ScannedLines&)>& onPicture, ClipRefusal& refusal);

private:
    struct Readers;
    explicit Clip(std::unique_ptr<Readers> readers);

    std::unique_ptr<Readers> readers_;
};

}  // namespace lumetrak
