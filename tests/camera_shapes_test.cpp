// Clips shaped as camcorders record them (24 to 28 Mbit/s, I pictures 4 to 10 times a P picture,
// B pictures, progressive and interlaced) read without a rate from the host: the stream's own
// clock must give their frame rate, last frame, GOP bitrate, subtitle seconds and the shutter of
// cameras whose 50/60 clips count it in halves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "CommandRun.h"
#include "fixtures/CameraShapes.h"
#include "present/Timecode.h"
#include "core/BufferedClipSource.h"
#include "fixtures/ClipUnderTest.h"
#include "fixtures/CountingSource.h"
#include "fixtures/ScratchFolder.h"

namespace lumetrak {
namespace {

using command_run::Lines;
using command_run::RunLumetrak;
using command_run::ToolRun;
using fixtures::CameraShape;
using fixtures::ClipUnderTest;

constexpr double kSecondsOfVideo = 3.3;
constexpr double kVideoBytesPerPacket = 184.0;

int FramesOf(const CameraShape& shape) { return static_cast<int>(kSecondsOfVideo * shape.framesPerSecond); }

// The frames per timecode second: 30 at 29.97 frames a second.
int NominalRate(const CameraShape& shape) { return static_cast<int>(std::lround(shape.framesPerSecond)); }

// A camera whose 50 and 60 pictures-a-second clips count the shutter in halves: code 112 is
// 1/250 s at 25p and 1/500 s at 50p, as at 50i, whose fields are exposed 50 times a second.
std::string ExpectedShutter(const CameraShape& shape)
{
    return shape.Interlaced() || shape.framesPerSecond > 40.0 ? "1/500 " : "1/250 ";
}

fixtures::SonyLikeValues ValuesAtSecond(int second)
{
    fixtures::SonyLikeValues values;
    values.makerCode = 0x0103;
    values.makerModelCode = 0x0345;
    values.shutterCode = 112;
    fixtures::AdvanceSeconds(values, second);
    return values;
}

// "14:22:07" of the recording's clock a number of seconds into the clip.
std::string ClockTextAt(int second)
{
    return fixtures::ClockText(ValuesAtSecond(second));
}

// Recording data in every picture, its clock a second on every second of pictures.
fixtures::CamcorderClipOptions ShapedClip(const CameraShape& shape)
{
    fixtures::CamcorderClipOptions options = fixtures::CameraShapedClip(shape, FramesOf(shape));
    options.recordingDataAt = fixtures::RecordingDataAt::AllPictures;
    const double picturesPerSecond = shape.PicturesPerSecond();
    options.entries = [picturesPerSecond](int displayIndex) {
        return fixtures::SonyLikeEntries(ValuesAtSecond(static_cast<int>(displayIndex / picturesPerSecond)));
    };
    return options;
}

// The same pictures a few packets each, as at a low bitrate.
fixtures::CamcorderClipOptions LowBitrateTwin(const CameraShape& shape)
{
    fixtures::CamcorderClipOptions options = ShapedClip(shape);
    options.packetsPerPicture = 8;
    options.bPicturePackets = 0;
    options.iPictureSizeFactor = 3;
    return options;
}

struct BuiltCameraClip {
    std::vector<std::uint8_t> bytes;
    double gopKbps = 0.0;  // the video bytes of the second GOP over its duration
};

BuiltCameraClip Build(const CameraShape& shape, const fixtures::CamcorderClipOptions& options)
{
    fixtures::ClipDescription description = fixtures::CamcorderClip(options);
    fixtures::AddCamcorderStreams(description);
    fixtures::BuiltClip built = fixtures::BuildClip(description);
    const int picturesPerFrame = shape.scanning == fixtures::Scanning::FieldPictures ? 2 : 1;
    std::size_t gopPackets = 0;
    for (std::size_t k = 0; k < description.pictures.size(); ++k) {
        if (description.pictures[k].displayIndex / picturesPerFrame / options.gopLength == 1)
            gopPackets += built.pictures[k].packets;
    }
    const double gopSeconds = options.gopLength / shape.framesPerSecond;
    return {std::move(built.bytes), static_cast<double>(gopPackets) * kVideoBytesPerPacket * 8.0 / gopSeconds / 1000.0};
}

// The bitrate line's figures: "24'012kbps 12f/GOP  25.00fps".
struct BitrateFigures {
    double kbps = 0.0;
    int gopFrames = 0;
    std::string frameRate;
};

std::optional<BitrateFigures> ReadBitrateLine(const std::string& line)
{
    static const std::regex pattern(R"((\d+)'?(\d{3})?kbps (\d+)f/GOP  ([0-9.]+)fps)");
    std::smatch match;
    if (!std::regex_search(line, match, pattern))
        return std::nullopt;
    return BitrateFigures{std::stod(match[1].str() + match[2].str()), std::stoi(match[3]), match[4]};
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string RateText(double framesPerSecond)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", framesPerSecond);
    return text;
}

class OnACameraShapedClip : public testing::TestWithParam<CameraShape> {};

TEST_P(OnACameraShapedClip, theClipsOwnClockCountsItsFramesAndMeasuresItsGops)
{
    const CameraShape& shape = GetParam();
    const BuiltCameraClip built = Build(shape, ShapedClip(shape));
    ClipUnderTest under(built.bytes);
    ASSERT_NE(under.clip, nullptr) << static_cast<int>(under.refusal);
    EXPECT_NEAR(under.clip->FrameRate(), shape.framesPerSecond, 1e-9 * shape.framesPerSecond);
    EXPECT_EQ(under.clip->LastFrame(), FramesOf(shape) - 1);

    // Half-way through the second GOP.
    const int frame = shape.gopLength + shape.gopLength / 2;
    const FrameLines lines = under.clip->LinesOfFrame(frame, true);
    ASSERT_EQ(lines.outcome, FrameLines::Outcome::Shown);
    const auto figures = ReadBitrateLine(Narrow(lines.lines.camera));
    ASSERT_TRUE(figures.has_value()) << Narrow(lines.lines.camera);
    EXPECT_NEAR(figures->kbps, built.gopKbps, 0.03 * built.gopKbps);
    EXPECT_NEAR(figures->kbps, 1000.0 * shape.megabitsPerSecond, 0.03 * 1000.0 * shape.megabitsPerSecond);
    EXPECT_EQ(figures->gopFrames, shape.gopLength);
    EXPECT_EQ(figures->frameRate, RateText(shape.framesPerSecond));
    EXPECT_NE(Narrow(lines.lines.date).find(ClockTextAt(static_cast<int>(frame / shape.framesPerSecond))), std::string::npos)
        << Narrow(lines.lines.date);
}

// Every picture carries recording data: the scan gives each its own place on the clock, field
// pictures two to a frame, however the muxer rounded the timestamps to whole ticks (a 59.94
// picture stamped a tick early is no picture of the frame before).
TEST_P(OnACameraShapedClip, theScanPlacesEveryPictureOnItsOwnFrame)
{
    const CameraShape& shape = GetParam();
    ClipUnderTest under(Build(shape, ShapedClip(shape)).bytes);
    ASSERT_NE(under.clip, nullptr) << static_cast<int>(under.refusal);
    std::vector<double> times;
    ClipRefusal refusal = ClipRefusal::None;
    ASSERT_TRUE(under.clip->ScanRecordingData([&](const ScannedLines& picture) { times.push_back(picture.time); }, refusal));
    const int picturesPerFrame = shape.scanning == fixtures::Scanning::FieldPictures ? 2 : 1;
    ASSERT_EQ(times.size(), static_cast<std::size_t>(FramesOf(shape) * picturesPerFrame));
    for (std::size_t picture = 0; picture < times.size(); ++picture) {
        EXPECT_NEAR(times[picture], static_cast<double>(picture) / (shape.framesPerSecond * picturesPerFrame), 1e-9) << picture;
        EXPECT_EQ(FrameShownAt(times[picture], under.clip->FrameRate()), static_cast<std::int64_t>(picture) / picturesPerFrame)
            << picture;
    }
}

TEST_P(OnACameraShapedClip, showsTheCamerasShutterAsItsLowBitrateTwinDoesWhateverTheHostsRate)
{
    const CameraShape& shape = GetParam();
    ClipUnderTest twin(Build(shape, LowBitrateTwin(shape)).bytes);
    ASSERT_NE(twin.clip, nullptr);
    const std::string twinExposure = Narrow(twin.clip->LinesOfFrame(0, false).lines.exposure);
    EXPECT_EQ(twinExposure.substr(0, ExpectedShutter(shape).size()), ExpectedShutter(shape)) << twinExposure;

    const std::vector<std::uint8_t> bytes = Build(shape, ShapedClip(shape)).bytes;
    for (const std::optional<double> hostRate : {std::optional<double>{}, std::optional<double>{25.0},
                                                 std::optional<double>{50.0}, std::optional<double>{30000.0 / 1001}}) {
        SCOPED_TRACE(hostRate ? std::to_string(*hostRate) : std::string("the clip's own rate"));
        ClipUnderTest under(bytes, HostFacts{hostRate, {}, true});
        ASSERT_NE(under.clip, nullptr);
        for (const int frame : {0, FramesOf(shape) / 2})
            EXPECT_EQ(Narrow(under.clip->LinesOfFrame(frame, false).lines.exposure), twinExposure) << frame;
    }
}

// Audio PES of four packets behind every picture, as a camcorder's 192 kbit/s sound makes them: a
// scan that passed a few packets over behind each audio start never met a picture's start and
// read the clip to its end, and back again looking for an anchor. A refresh reads a few GOPs.
TEST(OnALongerCameraShapedClip, aRefreshReadsAFewGopsNotTheWholeClip)
{
    const CameraShape& shape = fixtures::CameraShapes().at(5);
    ASSERT_EQ(shape.name, "50i fields");
    fixtures::CamcorderClipOptions options = ShapedClip(shape);
    options.frames = 10 * static_cast<int>(shape.framesPerSecond);
    MemoryClipSource file(Build(shape, options).bytes);
    fixtures::CountingSource counting(file);
    BufferedClipSource buffered(counting);
    auto opened = Clip::Open(buffered, HostFacts{});
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Clip>>(opened));
    Clip& clip = *std::get<std::unique_ptr<Clip>>(opened);
    for (const int frame : {7, 124, 137, 249, 166, 3}) {
        SCOPED_TRACE(frame);
        counting.ResetCounts();
        const FrameLines lines = clip.LinesOfFrame(frame, false);
        ASSERT_EQ(lines.outcome, FrameLines::Outcome::Shown);
        EXPECT_NE(Narrow(lines.lines.date).find(ClockTextAt(static_cast<int>(frame / shape.framesPerSecond))), std::string::npos);
        EXPECT_LT(counting.bytesRead, static_cast<std::uint64_t>(file.Size() / 4));
    }
}

// --- The command ------------------------------------------------------------------------------

int Milliseconds(const std::string& srtTime)
{
    int h = 0, m = 0, s = 0, ms = 0;
    std::sscanf(srtTime.c_str(), "%d:%d:%d,%d", &h, &m, &s, &ms);
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

TEST_P(OnACameraShapedClip, theCommandNamesTheLastFrameTheRateAndACueEverySecond)
{
    const CameraShape& shape = GetParam();
    const fixtures::ScratchFolder folder;
    const std::filesystem::path clip = folder / "clip.m2ts";
    fixtures::WriteFile(clip, Build(shape, ShapedClip(shape)).bytes);
    const std::string last = std::to_string(FramesOf(shape) - 1);

    const ToolRun beyond = RunLumetrak({"--frame", "99999999", clip.string()});
    EXPECT_EQ(beyond.status, 1);
    EXPECT_EQ(beyond.err, "lumetrak: " + clip.string() + ": frame 99999999 is beyond the end of the clip (its last frame is " +
                              last + ")\n");

    const ToolRun bitrate = RunLumetrak({"--bitrate", "--frame", std::to_string(shape.gopLength), clip.string()});
    ASSERT_EQ(bitrate.status, 0) << testing::PrintToString(bitrate);
    const auto figures = ReadBitrateLine(bitrate.out);
    ASSERT_TRUE(figures.has_value()) << bitrate.out;
    EXPECT_EQ(figures->frameRate, RateText(shape.framesPerSecond));
    EXPECT_EQ(figures->gopFrames, shape.gopLength);

    // A cue for each second of the clip's timeline (a timecode's second: 30 frames at 29.97),
    // showing the recording's clock of that second.
    const ToolRun subtitles = RunLumetrak({"--srt", clip.string()});
    ASSERT_EQ(subtitles.status, 0) << testing::PrintToString(subtitles);
    const std::vector<std::string> lines = Lines(subtitles.out);
    const int nominal = NominalRate(shape);
    const int cues = (FramesOf(shape) + nominal - 1) / nominal;
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(4 * cues)) << subtitles.out;
    for (int cue = 0; cue < cues; ++cue) {
        SCOPED_TRACE(cue);
        const std::string& times = lines[4 * cue + 1];
        EXPECT_NEAR(Milliseconds(times.substr(0, 12)), 1000.0 * cue * nominal / shape.framesPerSecond, 1.0) << times;
        EXPECT_NE(lines[4 * cue + 2].find(ClockTextAt(cue)), std::string::npos) << lines[4 * cue + 2];
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, OnACameraShapedClip, testing::ValuesIn(fixtures::CameraShapes()),
                         [](const testing::TestParamInfo<CameraShape>& info) { return fixtures::TestNameOf(info.param); });

}  // namespace
}  // namespace lumetrak
