#include "cli/ClipPrinter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "cli/Utf8.h"
#include "ts/PictureRate.h"
#include "ts/TransportPacket.h"
#include "mp4/TrackTiming.h"
#include "present/DisplayComposer.h"
#include "present/Timecode.h"

namespace lumetrak::cli {

namespace {

constexpr double kDefaultFrameRate = 25.0;
// A product of a time and a rate this close below a whole frame is rounding noise.
constexpr double kFrameNoise = 1e-6;
// Pictures enough to see whether the first frame is a pair of fields.
constexpr int kPicturesForFieldPairs = 3;

// Whether the pictures are fields, two to a frame. Timestamps show it where a frame's two
// fields stand apart from the pictures around them: the first picture's second field follows
// it by one picture interval, and the next picture (an anchor decoded ahead of reordered B
// pictures) does not. A stream of I and P pictures alone looks the same field-coded or
// progressive; it counts as progressive, one frame to a picture.
bool ShowsFieldPairs(const std::vector<std::int64_t>& firstTicks, std::int64_t pictureIntervalTicks)
{
    if (firstTicks.size() < 3 || pictureIntervalTicks <= 0)
        return false;
    return firstTicks[1] - firstTicks[0] == pictureIntervalTicks && firstTicks[2] - firstTicks[1] != pictureIntervalTicks;
}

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
        return "not a recognised clip: no P picture follows the first I picture (too short to detect)";
    case ClipRefusal::NotXavc:
        return "not a recognised clip: the XAVC file does not have the box layout of a camera clip";
    case ClipRefusal::Mp4WithoutRecordingData:
        return "not a recognised clip: an MP4 file without camera recording data (no XAVC tables, no Exif block)";
    case ClipRefusal::JpegWithoutExif:
        return "not a recognised still: a JPEG file without an Exif block holding a recording date";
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
    if (status.type() == std::filesystem::file_type::directory)
        return "is a directory, not a clip file";
    if (status.type() != std::filesystem::file_type::regular)
        return "not a regular file";
    return {};
}

}  // namespace

ClipPrinter::ClipPrinter(const Options& options, std::FILE* out, std::FILE* errors)
    : options_(options), out_(out), errors_(errors), source_(PathFromUtf8(options.file)), clip_(source_)
{
}

void ClipPrinter::Report(const std::string& message)
{
    std::fprintf(errors_, "lumetrak: %s: %s\n", options_.file.c_str(), message.c_str());
}

void ClipPrinter::ReportRefusal() { Report(RefusalText(clip_.session.refusal)); }

// 90 kHz ticks between neighbouring pictures of the stream; 0 when unknown.
std::int64_t ClipPrinter::StreamPictureTicks()
{
    return std::llround(MeasurePictureInterval(clip_.session) * kPtsTicksPerSecond);
}

// The clip's frame rate as its stream shows it: two fields to a frame.
double ClipPrinter::StreamFrameRate(std::int64_t pictureTicks)
{
    if (pictureTicks <= 0)
        return kDefaultFrameRate;
    const double picturesPerSecond = kPtsTicksPerSecond / static_cast<double>(pictureTicks);
    const bool fields = ShowsFieldPairs(FirstPictureTicks(clip_.session, kPicturesForFieldPairs), pictureTicks);
    return fields ? picturesPerSecond / 2.0 : picturesPerSecond;
}

bool ClipPrinter::OpenAndRecognise()
{
    if (const std::string problem = PathProblem(PathFromUtf8(options_.file)); !problem.empty()) {
        Report(problem);
        return false;
    }
    if (options_.frameSize) {
        clip_.frameSize = HostFrameSize{options_.frameSize->width, options_.frameSize->height};
    }
    const bool recognised = clip_.OpenClip();
    if (!recognised) {
        ReportRefusal();
        clip_.EndRefresh();
        return false;
    }
    LearnClipTiming();
    return true;
}

// What a host knows of the clip: its frame rate and its last frame.
void ClipPrinter::LearnClipTiming()
{
    if (clip_.IsStill())
        return;
    if (clip_.Kind() == ClipKind::Xavc) {
        const double trackRate = FirstTrackFrameRate(clip_.session.reader, clip_.session.reader.Size());
        clip_.clipFrameRate = options_.rate.value_or(trackRate > 0.0 ? trackRate : kDefaultFrameRate);
        if (clip_.xavc.xavcFrameCount > 0)
            lastFrame_ = static_cast<std::int32_t>(std::min<std::uint32_t>(clip_.xavc.xavcFrameCount - 1, INT32_MAX));
        return;
    }
    const std::int64_t pictureTicks = StreamPictureTicks();
    clip_.clipFrameRate = options_.rate.value_or(StreamFrameRate(pictureTicks));
    lastFrame_ = LastFrame(pictureTicks);
}

// The clip's last frame at the clip's frame rate, as a host knows it from the clip's length
// (up to the end of its last picture); nothing when the end cannot be told, and then every
// frame is sought.
std::optional<std::int32_t> ClipPrinter::LastFrame(std::int64_t pictureTicks)
{
    if (clip_.Kind() != ClipKind::TransportStream)
        return std::nullopt;
    const std::optional<std::int64_t> lastPictureTicks = LastPictureTicks(clip_.session);
    if (!lastPictureTicks)
        return std::nullopt;
    const double lastPictureTime = static_cast<double>(*lastPictureTicks) / kPtsTicksPerSecond;
    const double lastPictureLasts = pictureTicks > 0 ? static_cast<double>(pictureTicks) / kPtsTicksPerSecond
                                                     : 1.0 / clip_.clipFrameRate;
    const double length = lastPictureTime - clip_.scanner.timing.clipStartTime + lastPictureLasts;
    if (!(length > 0.0))
        return std::nullopt;  // timestamps that wrapped or run backwards: the end is unknown
    // However slow the rate, frame 0 shows the clip's first picture.
    const double frames = std::max(1.0, std::ceil(length * clip_.clipFrameRate - kFrameNoise));
    if (!(frames <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return std::nullopt;
    return static_cast<std::int32_t>(frames - 1.0);
}

bool ClipPrinter::ShowFrame(std::int32_t frame)
{
    const bool opened = clip_.OpenClip();
    const bool reached = opened && clip_.SeekToFrame(frame);
    if (reached) {
        clip_.DecodeRecordingMetadata();
        if (options_.withBitrate)
            clip_.MeasureBitrate();
        clip_.ComposeDisplay(lines_);
        PrintBlock(frame, L"@" + FormatTimecode(frame / clip_.clipFrameRate, clip_.clipFrameRate));
    } else if (!opened) {
        ReportRefusal();
    } else {
        Report("frame " + std::to_string(frame) + " cannot be reached: no picture with recording data found for it");
    }
    clip_.EndRefresh();
    return reached;
}

// A still is decoded once, when it is recognised: its lines are shown as the Exif reader wrote them.
int ClipPrinter::ShowStill()
{
    clip_.ComposeDisplay(lines_);
    PrintBlock(std::nullopt, std::nullopt);
    clip_.EndRefresh();
    return 0;
}

void ClipPrinter::PrintBlock(std::optional<std::int32_t> frame, const std::optional<std::wstring>& offset)
{
    const auto& [date, settings, exposure, camera, gps, gpsShown] = lines_;
    std::string block;
    if (options_.json) {
        block = "{\"file\": " + JsonStringFromUtf8(options_.file) +
                ", \"frame\": " + (frame ? std::to_string(*frame) : std::string("null")) +
                ", \"offset\": " + (offset ? JsonString(*offset) : std::string("null")) +
                ", \"date\": " + JsonString(date) + ", \"settings\": " + JsonString(settings) +
                ", \"exposure\": " + JsonString(exposure) + ", \"camera\": " + JsonString(camera) +
                ", \"gps\": " + (gpsShown ? JsonString(gps) : std::string("null")) + "}\n";
    } else {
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
    firstBlock_ = false;
    std::fwrite(block.data(), 1, block.size(), out_);
}

int ClipPrinter::Run()
{
    if (!OpenAndRecognise())
        return 1;
    if (clip_.IsStill())
        return ShowStill();
    clip_.EndRefresh();
    int status = 0;
    const FrameRange& frames = options_.frames;
    for (std::int64_t frame = frames.first; frame <= frames.last; frame += frames.step) {
        // Every later frame of the range lies beyond the end as well: one message is enough.
        if (lastFrame_ && frame > *lastFrame_) {
            Report("frame " + std::to_string(frame) + " is beyond the end of the clip (its last frame is " +
                   std::to_string(*lastFrame_) + ")");
            return 1;
        }
        if (!ShowFrame(static_cast<std::int32_t>(frame)))
            status = 1;
    }
    return status;
}

}  // namespace lumetrak::cli
