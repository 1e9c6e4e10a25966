/*
 * Prints, for the one clip named in the options, what the dialog's controls would show, as text
 * blocks or as one JSON object per line on out_. Messages go to errors_, each prefixed with the
 * program and file name. Run checks the path, opens the clip through source_, a buffer over file_,
 * and then prints a still once or prints each frame of the range. Run returns 0 only when every
 * block was printed and 1 otherwise.
 */
#include "cli/ClipPrinter.h"

#include <filesystem>
#include <variant>
#include <system_error>

#include "cli/Utf8.h"
#include "present/Timecode.h"

namespace lumetrak::cli {

namespace {

// Same mapping as the frame reader's: any refusal without its own case, None included, gets the
// generic text.
std::string RefusalText(ClipRefusal refusal)
{
    switch (refusal) {
    case ClipRefusal::CannotOpen:
        return "cannot open the file for reading";
    case ClipRefusal::NoVideo:
        return "the clip has no video stream";
    case ClipRefusal::Empty:
        return "not a recognised clip: the file is empty";
    case ClipRefusal::NoSyncByte:
        return "not a recognised clip: no sync byte where a 192-byte camcorder transport packet should begin";
    case ClipRefusal::NoIPicture:
        return "not a recognised clip: no I picture found";
    case ClipRefusal::NoPPicture:
        return "not a recognised clip: no P picture follows the first I picture, which carries no recording data";
    case ClipRefusal::NotXavc:
        return "not a recognised clip: the XAVC file does not have the box layout of a camera clip";
    case ClipRefusal::Mp4WithoutRecordingData:
        return "not a recognised clip: an MP4 file without camera recording data (no XAVC tables, no Exif block)";
    case ClipRefusal::JpegWithoutExif:
        return "not a recognised still: a JPEG file without an Exif block holding a recording date";
    case ClipRefusal::Unreadable:
        return "the clip could not be read";
    case ClipRefusal::None:
        break;
    }
    return "not a recognised clip";
}

// Why a path cannot be read as a clip, before it is opened; empty when it may be.
std::string PathProblem(const std::filesystem::path& file)
{
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return "no such file";
    if (error)
        return "cannot open the file: " + error.message();
    // A directory is tested before the regular-file test so that it gets a message of its own.
    if (status.type() == std::filesystem::file_type::directory)
        return "is a directory, not a clip file";
    if (status.type() != std::filesystem::file_type::regular)
        return "not a regular file";
    return {};
}

}  // namespace

// file_ is built here from the UTF-8 option, and source_ reads through it; the path itself is
// checked only later, in OpenAndRecognise.
ClipPrinter::ClipPrinter(const Options& options, std::FILE* out, std::FILE* errors)
    : options_(options), out_(out), errors_(errors), file_(PathFromUtf8(options.file))
{
}

void ClipPrinter::Report(const std::string& message)
{
    std::fprintf(errors_, "lumetrak: %s: %s\n", options_.file.c_str(), message.c_str());
}

void ClipPrinter::ReportRefusal(ClipRefusal refusal) { Report(RefusalText(refusal)); }

bool ClipPrinter::OpenAndRecognise()
{
    if (const std::string problem = PathProblem(PathFromUtf8(options_.file)); !problem.empty()) {
        Report(problem);
        return false;
    }
    HostFacts facts;
    facts.frameRate = options_.rate;
    if (options_.frameSize)
        facts.frameSize = HostFrameSize{options_.frameSize->width, options_.frameSize->height};
    // The clip reads through the buffered source, not through file_ directly.
    auto opened = Clip::Open(source_, facts);
    if (const ClipRefusal* refusal = std::get_if<ClipRefusal>(&opened)) {
        ReportRefusal(*refusal);
        return false;
    }
    clip_ = std::move(std::get<std::unique_ptr<Clip>>(opened));
    return true;
}

bool ClipPrinter::ShowFrame(std::int32_t frame)
{
    // A NotReached outcome leaves the switch and is reported below; Refused is reported with the
    // clip's reason.
    const FrameLines shown = clip_->LinesOfFrame(frame, options_.withBitrate);
    switch (shown.outcome) {
    case FrameLines::Outcome::Shown: {
        const double rate = clip_->FrameRate();
        PrintBlock(shown.lines, frame, L"@" + FormatTimecode(frame / rate, rate));
        return true;
    }
    case FrameLines::Outcome::Refused:
        ReportRefusal(shown.refusal);
        return false;
    case FrameLines::Outcome::NotReached:
        break;
    }
    Report("frame " + std::to_string(frame) + " cannot be reached: no picture with recording data found for it");
    return false;
}

void ClipPrinter::PrintBlock(const DisplayLines& lines, std::optional<std::int32_t> frame,
                             const std::optional<std::wstring>& offset)
{
    // The structured binding needs DisplayLines to have exactly these six members, in this order.
    const auto& [date, settings, exposure, camera, gps, gpsShown] = lines;
    std::string block;
    // In JSON, frame and offset are null for a still, and gps is null when gpsShown is false
    // rather than an empty string.
    if (options_.json) {
        block = "{\"file\": " + JsonStringFromUtf8(options_.file) +
                ", \"frame\": " + (frame ? std::to_string(*frame) : std::string("null")) +
                ", \"offset\": " + (offset ? JsonString(*offset) : std::string("null")) +
                ", \"date\": " + JsonString(date) + ", \"settings\": " + JsonString(settings) +
                ", \"exposure\": " + JsonString(exposure) + ", \"camera\": " + JsonString(camera) +
                ", \"gps\": " + (gpsShown ? JsonString(gps) : std::string("null")) + "}\n";
    } else {
        // Text blocks are kept apart by one blank line, placed before every block but the first.
        if (!firstBlock_)
            block = "\n";
        if (offset)
            block += "Offset:    " + ToUtf8(*offset) + "\n";
        block += "Date:      " + ToUtf8(date) + "\n";
        block += "Settings:  " + ToUtf8(settings) + "\n";
        block += "Exposure:  " + ToUtf8(exposure) + "\n";
        block += "Camera:    " + ToUtf8(camera) + "\n";
        if (gpsShown)
            block += "GPS:       " + ToUtf8(gps) + "\n";
    }
    // Cleared in both forms, so a switch between forms in one run cannot lose the separating line.
    firstBlock_ = false;
    std::fwrite(block.data(), 1, block.size(), out_);
}

int ClipPrinter::Run()
{
    if (!OpenAndRecognise())
        return 1;
    // A still is read once, when it is recognised: its lines are shown as its Exif block has them.
    if (ShowsOneSetOfLines(clip_->Kind())) {
        PrintBlock(clip_->StillLines(), std::nullopt, std::nullopt);
        return 0;
    }
    const std::optional<std::int32_t> lastFrame = clip_->LastFrame();
    int status = 0;
    const FrameRange& frames = options_.frames;
    // Counting in 64 bits lets frame step past last without wrapping. For example, first 0, last
    // 10 and step 5 visit 0, 5 and 10.
    for (std::int64_t frame = frames.first; frame <= frames.last; frame += frames.step) {
        // Every later frame of the range lies beyond the end as well: one message is enough.
        if (lastFrame && frame > *lastFrame) {
            // This ends the run at once with status 1, even when earlier frames were printed.
            Report("frame " + std::to_string(frame) + " is beyond the end of the clip (its last frame is " +
                   std::to_string(*lastFrame) + ")");
            return 1;
        }
        if (!ShowFrame(static_cast<std::int32_t>(frame)))
            status = 1;
    }
    return status;
}

}  // namespace lumetrak::cli
