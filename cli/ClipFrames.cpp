/*
 * Turns one input file into the lines a dialog would show, reporting every problem as one line
 * through the report under the file's name. Open checks the path, reads the file through a cached
 * block source kept in source_, and builds the Clip with host facts taken from the options.
 * IsStill, Still, Scan, FrameRate and LastFrame all dereference clip_, so they may only be called
 * after Open has returned true. A still yields one set of lines. A clip is walked either by a
 * single scan of its recorded pictures or frame by frame along a FramePlan, each result going to
 * the sink.
 */
#include "cli/ClipFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <system_error>
#include <variant>

#include "present/Timecode.h"

namespace lumetrak::cli {

namespace {

namespace fs = std::filesystem;

// Maps each refusal to the message printed after the file name; None, and any value without a case
// of its own, falls through to the generic text after the switch.
std::string RefusalText(ClipRefusal refusal)
{
    switch (refusal) {
    case ClipRefusal::CannotOpen:
        return "cannot open the file for reading";
    case ClipRefusal::NoVideo:
        return "the clip has no video stream";
    case ClipRefusal::Empty:
        return "not a recognised clip: the file is empty";
    case ClipRefusal::TooShort:
        return "not a recognised clip: the file is too short to be a clip (fewer than 4 bytes)";
    case ClipRefusal::NoSyncByte:
        return "not a recognised clip: no sync byte where a 192-byte camcorder transport packet should begin";
    case ClipRefusal::NoSyncByteInBarePackets:
        return "not a recognised clip: no sync byte where a 188-byte transport packet should begin";
    case ClipRefusal::BareStreamWithoutRecordingData:
        return "not a recognised clip: a transport stream of 188-byte packets whose pictures carry no camera recording data";
    case ClipRefusal::NoIPicture:
        return "not a recognised clip: no I picture found";
    case ClipRefusal::NoPPicture:
        return "not a recognised clip: no P picture follows the first I picture, which carries no recording data";
    case ClipRefusal::NoVideoPackets:
        return "not a recognised clip: a transport stream without a video stream (no packet on the video PID)";
    case ClipRefusal::NotXavc:
        return "not a recognised clip: the XAVC file does not have the box layout of a camera clip";
    case ClipRefusal::Mp4WithoutRecordingData:
        return "not a recognised clip: an MP4 file without camera recording data (no XAVC tables, no Exif block)";
    case ClipRefusal::QuickTimeWithoutRecordingData:
        return "not a recognised clip: a QuickTime file without camera recording data (no Exif block, no H.264 track "
               "whose pictures carry it)";
    case ClipRefusal::Mp4TrackDamaged:
        return "not a recognised clip: an MP4 file whose H.264 track has damaged sample tables";
    case ClipRefusal::QuickTimeTrackDamaged:
        return "not a recognised clip: a QuickTime file whose H.264 track has damaged sample tables";
    case ClipRefusal::MatroskaWithoutRecordingData:
        return "not a recognised clip: a Matroska file without camera recording data (no H.264 track whose pictures "
               "carry it)";
    case ClipRefusal::MatroskaTrackDamaged:
        return "not a recognised clip: a Matroska file whose H.264 track has damaged elements";
    case ClipRefusal::MatroskaDamaged:
        return "not a recognised clip: a Matroska file that is cut short or damaged (its EBML header names no Matroska "
               "document)";
    case ClipRefusal::JpegWithoutExif:
        return "not a recognised still: a JPEG file without an Exif block holding a recording date";
    case ClipRefusal::Unreadable:
        return "the clip could not be read";
    case ClipRefusal::None:
        break;
    }
    return "not a recognised clip";
}

// A file that says it is empty but gives bytes when read, as the files in /proc do.
bool HoldsBytesDespiteNoSize(const fs::path& file)
{
    // A stream that failed to open also peeks end of file, so such a path counts as holding no
    // bytes.
    std::ifstream in(file, std::ios::binary);
    return in.peek() != std::ifstream::traits_type::eof();
}

// Why a path cannot be read as a clip, before it is opened; empty when it may be.
std::string PathProblem(const fs::path& file)
{
    std::error_code error;
    // The error_code overload reports failure through error instead of throwing.
    const auto status = fs::status(file, error);
    // A missing file is tested before error so it gets its own short message whatever error holds.
    if (status.type() == fs::file_type::not_found)
        return "no such file";
    if (error)
        return "cannot open the file: " + error.message();
    if (status.type() != fs::file_type::regular)
        return "not a regular file";
    // Only a file that claims size 0 and yet gives a byte when read is refused here; a truly empty
    // file passes and is refused later by Clip::Open as Empty.
    if (fs::file_size(file, error) == 0 && !error && HoldsBytesDespiteNoSize(file))
        return "not a recognised clip: the file tells no size, as the files in /proc do, so it is no clip file";
    return {};
}

}  // namespace

ClipFrames::ClipFrames(const Options& options, const Report& report, Progress& progress)
    : options_(options), report_(report), progress_(progress)
{
}

bool ClipFrames::Open(const InputFile& file)
{
    // Set before anything can fail, so that every message Say gives, the path check's included,
    // names this file.
    name_ = file.name;
    if (const std::string problem = PathProblem(file.path); !problem.empty()) {
        Say(problem);
        return false;
    }
    HostFacts facts;
    // The frame size is passed only when the options give one; otherwise HostFacts keeps its
    // default.
    facts.frameRate = options_.rate;
    if (options_.frameSize)
        facts.frameSize = *options_.frameSize;
    // A new cached source replaces any earlier one, and the clip is opened on its blocks.
    source_ = std::make_unique<CachedFile>(file.path);
    auto opened = Clip::Open(source_->blocks, facts);
    // Clip::Open returns either a refusal or the clip, never both, so the get below cannot fail
    // once the refusal case has returned.
    if (const ClipRefusal* refusal = std::get_if<ClipRefusal>(&opened)) {
        Say(RefusalText(*refusal));
        return false;
    }
    clip_ = std::move(std::get<std::unique_ptr<Clip>>(opened));
    return true;
}

bool ClipFrames::IsStill() const
{
    return ShowsOneSetOfLines(clip_->Kind());
}

// A still is read once, when it is recognised: its lines are shown as its Exif block has them.
ShownFrame ClipFrames::Still() const
{
    return ShownFrame{clip_->StillLines(), clip_->StillValues(), std::nullopt, std::nullopt, std::nullopt};
}

// A scanned picture also names the frame shown at its time.
bool ClipFrames::Scan(const Sink& sink)
{
    const double rate = clip_->FrameRate();
    ClipRefusal refusal = ClipRefusal::None;
    const bool read = clip_->ScanRecordingData(
        [&](const ScannedLines& picture) {
            // A picture displayed before the first frame (reordered ahead of the first I picture) is frame 0's.
            const auto frame = static_cast<std::int32_t>(std::min<std::int64_t>(FrameShownAt(picture.time, rate), INT32_MAX));
            // The offset is the frame's own time, not the picture's: frame 50 at 25 frames a
            // second gives 50 / 25 = 2.0 seconds. The raw picture time is kept as the last field.
            sink(ShownFrame{picture.lines, picture.values, frame, L"@" + FormatTimecode(frame / rate, rate), picture.time});
        },
        refusal);
    // refusal is read only when the scan fails; if it was left at None, the generic text is said.
    if (!read)
        Say(RefusalText(refusal));
    return read;
}

bool ClipFrames::ShowFrames(FramePlan plan, const Sink& sink)
{
    // A plan that refused its range reads no frame at all.
    if (!plan.Refusal().empty()) {
        Say(plan.Refusal());
        return false;
    }
    progress_.StartFrames(plan.ExpectedCount(), plan.Last());
    const double rate = clip_->FrameRate();
    bool allShown = true;
    // Frames come from the plan until Next returns nothing. A refused frame is reported and the
    // walk goes on, so one bad frame does not hide the later ones.
    while (const std::optional<std::int32_t> frame = plan.Next()) {
        progress_.AtFrame(*frame);
        const FrameLines shown = clip_->LinesOfFrame(*frame, options_.withBitrate);
        switch (shown.outcome) {
        case FrameLines::Outcome::Shown:
            sink(ShownFrame{shown.lines, shown.values, *frame, L"@" + FormatTimecode(*frame / rate, rate), std::nullopt});
            continue;
        case FrameLines::Outcome::Refused:
            Say(RefusalText(shown.refusal));
            allShown = false;
            continue;
        case FrameLines::Outcome::NotReached:
            break;
        }
        // When the plan ends on a frame that cannot be reached, the walk stops there without a
        // message, but earlier failures still make the result false.
        if (plan.EndsAtUnreachedFrame())
            return allShown;
        Say("frame " + std::to_string(*frame) + " cannot be reached: no picture with recording data found for it");
        allShown = false;
    }
    return allShown;
}

}  // namespace lumetrak::cli
