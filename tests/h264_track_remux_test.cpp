// Camcorder clips remuxed as their owners remux them, `ffmpeg -i clip.m2ts -map 0:v -c copy
// clip.mp4` (or .mov, .mkv): the H.264 pictures and their recording data go over untouched, and every
// frame must show what the transport stream shows, through the reading interface and the
// command. Clips of every camera shape (progressive, field pictures, MBAFF, B pictures), with
// recording data in the I and P pictures only, as most camcorders write it, so that a frame
// whose picture is a B picture shows the anchor before it; every picture's GPS seconds differ,
// so that a neighbouring picture shown instead shows other lines; in closed GOPs, and in open
// GOPs whose first B pictures are displayed before their I picture. Skipped without ffmpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "fixtures/BuiltOnce.h"
#include "fixtures/CameraShapes.h"
#include "fixtures/ClipUnderTest.h"
#include "fixtures/Remux.h"

namespace lumetrak {
namespace {

namespace fs = std::filesystem;

using command_run::RunLumetrak;
using command_run::ToolRun;
using fixtures::CameraShape;
using fixtures::ClipUnderTest;

constexpr double kSecondsOfVideo = 3.3;
// The track counts the pictures' bytes, the stream its whole packets: at camcorder bitrates the
// packet, PES and stuffing bytes are a fraction of a percent.
constexpr double kBitrateAgreement = 0.005;

// A Panasonic camera whose 50 and 60 pictures-a-second clips count the shutter in halves (the
// exposure line shows whether the track's clock gives the stream's exposure interval), its clock
// a second on every second of pictures, and GPS seconds that differ from picture to picture.
std::vector<fixtures::RecordingEntry> EntriesOf(int displayIndex, double picturesPerSecond)
{
    fixtures::SonyLikeValues values;
    values.makerCode = 0x0103;
    values.makerModelCode = 0x0345;
    values.shutterCode = 112;
    fixtures::AdvanceSeconds(values, static_cast<int>(displayIndex / picturesPerSecond));
    values.gps->latitude.secondsX100 = static_cast<std::uint16_t>(displayIndex % 6000);
    return fixtures::SonyLikeEntries(values);
}

struct RemuxCase {
    CameraShape shape;
    bool openGops = false;

    std::string Name() const { return fixtures::TestNameOf(shape) + (openGops ? "_open_GOPs" : ""); }
    friend void PrintTo(const RemuxCase& c, std::ostream* os) { *os << c.Name(); }
};

std::vector<RemuxCase> RemuxCases()
{
    std::vector<RemuxCase> cases;
    for (const bool openGops : {false, true}) {
        for (const CameraShape& shape : fixtures::CameraShapes())
            cases.push_back(RemuxCase{shape, openGops});
    }
    return cases;
}

std::vector<std::uint8_t> BuildStream(const RemuxCase& c)
{
    const CameraShape& shape = c.shape;
    fixtures::CamcorderClipOptions options =
        fixtures::CameraShapedClip(shape, static_cast<int>(kSecondsOfVideo * shape.framesPerSecond));
    options.openGops = c.openGops;
    options.recordingDataAt = fixtures::RecordingDataAt::IAndPPictures;
    const double picturesPerSecond = shape.PicturesPerSecond();
    options.entries = [picturesPerSecond](int displayIndex) { return EntriesOf(displayIndex, picturesPerSecond); };
    return fixtures::BuildCameraClip(options);
}

// The clip of a shape as a transport stream and remuxed into each movie file, written once for
// all the tests of the shape in this build.
struct RemuxedShape {
    fs::path folder;
    fs::path stream;
    std::map<std::string, fs::path> movies;  // by extension
};

const RemuxedShape& Remuxed(const RemuxCase& c)
{
    static std::map<std::string, RemuxedShape> written;
    const auto found = written.find(c.Name());
    if (found != written.end())
        return found->second;
    const std::string folder = "remuxed_shape_" + c.Name() + "/";
    const std::optional<fs::path> stream = fixtures::BuiltOnce(folder + "clip.m2ts", [&c](const fs::path& file) {
        fixtures::WriteFile(file, BuildStream(c));
        return true;
    });
    RemuxedShape remuxed;
    if (stream) {
        remuxed.stream = *stream;
        remuxed.folder = stream->parent_path();
        for (const std::string extension : {"mp4", "mov", "mkv"}) {
            const std::optional<fs::path> movie = fixtures::BuiltOnce(
                folder + "clip." + extension, [&remuxed](const fs::path& file) { return fixtures::RemuxVideo(remuxed.stream, file); });
            if (movie)
                remuxed.movies[extension] = *movie;
        }
    }
    return written.emplace(c.Name(), std::move(remuxed)).first->second;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

struct BitrateFigures {
    double kbps = 0.0;
    std::string rest;  // frames per GOP and frame rate
};

BitrateFigures ReadBitrate(const std::wstring& cameraLine)
{
    static const std::regex pattern(R"((\d+)'?(\d{3})?kbps (.*))");
    std::smatch match;
    const std::string line = Narrow(cameraLine);
    if (!std::regex_search(line, match, pattern))
        return {};
    return BitrateFigures{std::stod(match[1].str() + match[2].str()), match[3]};
}

std::string WithoutBitrate(const std::wstring& cameraLine)
{
    const std::string line = Narrow(cameraLine);
    return line.substr(0, line.find_last_of(' ', line.find("kbps")) + 1);
}

class ARemuxedCameraClip : public testing::TestWithParam<RemuxCase> {
protected:
    void SetUp() override
    {
        if (!fixtures::FfmpegInstalled())
            GTEST_SKIP() << "ffmpeg is not installed: no clip is remuxed";
        remuxed_ = &Remuxed(GetParam());
        ASSERT_EQ(remuxed_->movies.size(), 3u) << "ffmpeg did not remux " << remuxed_->stream;
    }

    const RemuxedShape* remuxed_ = nullptr;
};

TEST_P(ARemuxedCameraClip, showsEveryFrameAsItsTransportStreamDoesInOrderAndBackwards)
{
    ClipUnderTest stream(fixtures::ReadFile(remuxed_->stream));
    ASSERT_NE(stream.clip, nullptr);
    const std::int32_t last = stream.clip->LastFrame().value_or(-1);
    ASSERT_GT(last, 0);
    std::vector<FrameLines> shown;
    for (std::int32_t frame = 0; frame <= last; ++frame)
        shown.push_back(stream.clip->LinesOfFrame(frame, false));

    for (const auto& [extension, path] : remuxed_->movies) {
        SCOPED_TRACE(extension);
        ClipUnderTest movie(fixtures::ReadFile(path));
        ASSERT_NE(movie.clip, nullptr) << static_cast<int>(movie.refusal);
        EXPECT_EQ(movie.clip->Kind(), ClipKind::H264Track);
        EXPECT_DOUBLE_EQ(movie.clip->FrameRate(), stream.clip->FrameRate());
        EXPECT_EQ(movie.clip->LastFrame(), last);
        std::vector<std::int32_t> frames(static_cast<std::size_t>(last) + 1);
        for (std::int32_t frame = 0; frame <= last; ++frame)
            frames[static_cast<std::size_t>(frame)] = frame;
        const std::vector<std::int32_t> forward = frames;
        std::reverse(frames.begin(), frames.end());
        for (const std::vector<std::int32_t>& order : {forward, frames}) {
            for (const std::int32_t frame : order) {
                SCOPED_TRACE(frame);
                const FrameLines lines = movie.clip->LinesOfFrame(frame, false);
                const FrameLines& expected = shown[static_cast<std::size_t>(frame)];
                ASSERT_EQ(lines.outcome, FrameLines::Outcome::Shown);
                EXPECT_EQ(lines.lines, expected.lines) << Narrow(lines.lines.gps) << " / " << Narrow(expected.lines.gps);
                EXPECT_EQ(lines.values, expected.values);
            }
        }
    }
}

// The first and last frames, each side of every GOP boundary of the clip, and the middle of a GOP.
std::vector<std::int32_t> FramesAroundGops(const CameraShape& shape, std::int32_t last)
{
    std::vector<std::int32_t> frames{0, last, shape.gopLength / 2};
    for (std::int32_t gop = shape.gopLength; gop <= last; gop += shape.gopLength) {
        frames.push_back(gop - 1);
        frames.push_back(gop);
    }
    return frames;
}

TEST_P(ARemuxedCameraClip, measuresTheGopAsItsTransportStreamDoesWithinTheirPacketsOverhead)
{
    ClipUnderTest stream(fixtures::ReadFile(remuxed_->stream));
    ASSERT_NE(stream.clip, nullptr);
    const std::int32_t last = stream.clip->LastFrame().value_or(0);
    for (const auto& [extension, path] : remuxed_->movies) {
        SCOPED_TRACE(extension);
        ClipUnderTest movie(fixtures::ReadFile(path));
        ASSERT_NE(movie.clip, nullptr);
        for (const std::int32_t frame : FramesAroundGops(GetParam().shape, last)) {
            SCOPED_TRACE(frame);
            const FrameLines expected = stream.clip->LinesOfFrame(frame, true);
            const FrameLines lines = movie.clip->LinesOfFrame(frame, true);
            ASSERT_EQ(lines.outcome, FrameLines::Outcome::Shown);
            EXPECT_EQ(lines.lines.date, expected.lines.date);
            EXPECT_EQ(lines.lines.exposure, expected.lines.exposure);
            EXPECT_EQ(lines.lines.gps, expected.lines.gps);
            EXPECT_EQ(WithoutBitrate(lines.lines.camera), WithoutBitrate(expected.lines.camera));
            const BitrateFigures figures = ReadBitrate(lines.lines.camera);
            const BitrateFigures expectedFigures = ReadBitrate(expected.lines.camera);
            ASSERT_GT(expectedFigures.kbps, 0.0) << Narrow(expected.lines.camera);
            EXPECT_NEAR(figures.kbps, expectedFigures.kbps, kBitrateAgreement * expectedFigures.kbps) << Narrow(lines.lines.camera);
            EXPECT_EQ(figures.rest, expectedFigures.rest);
        }
    }
}

TEST_P(ARemuxedCameraClip, showsWhatItsTransportStreamShowsAtTheHostsRate)
{
    for (const double hostRate : {25.0, 50.0, 30000.0 / 1001}) {
        SCOPED_TRACE(hostRate);
        ClipUnderTest stream(fixtures::ReadFile(remuxed_->stream), HostFacts{hostRate, {}, true});
        ASSERT_NE(stream.clip, nullptr);
        const std::int32_t last = stream.clip->LastFrame().value_or(0);
        for (const auto& [extension, path] : remuxed_->movies) {
            SCOPED_TRACE(extension);
            ClipUnderTest movie(fixtures::ReadFile(path), HostFacts{hostRate, {}, true});
            ASSERT_NE(movie.clip, nullptr);
            EXPECT_EQ(movie.clip->LastFrame(), last);
            for (std::int32_t frame = 0; frame <= last; frame += 7)
                EXPECT_EQ(movie.clip->LinesOfFrame(frame, false).lines, stream.clip->LinesOfFrame(frame, false).lines) << frame;
        }
    }
}

std::vector<ScannedLines> Scan(Clip& clip)
{
    std::vector<ScannedLines> pictures;
    ClipRefusal refusal = ClipRefusal::None;
    EXPECT_TRUE(clip.ScanRecordingData([&](const ScannedLines& picture) { pictures.push_back(picture); }, refusal));
    return pictures;
}

TEST_P(ARemuxedCameraClip, scansThePicturesItsTransportStreamScans)
{
    ClipUnderTest stream(fixtures::ReadFile(remuxed_->stream));
    ASSERT_NE(stream.clip, nullptr);
    const std::vector<ScannedLines> expected = Scan(*stream.clip);
    ASSERT_FALSE(expected.empty());
    for (const auto& [extension, path] : remuxed_->movies) {
        SCOPED_TRACE(extension);
        ClipUnderTest movie(fixtures::ReadFile(path));
        ASSERT_NE(movie.clip, nullptr);
        const std::vector<ScannedLines> scanned = Scan(*movie.clip);
        ASSERT_EQ(scanned.size(), expected.size());
        for (std::size_t i = 0; i < scanned.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(scanned[i].time, expected[i].time, 1e-9);
            EXPECT_EQ(scanned[i].lines, expected[i].lines);
            EXPECT_EQ(scanned[i].values, expected[i].values);
        }
    }
}

// The command prints the same bytes for the movie as for the stream: frames, the scan, the
// subtitles and JSON (but for the file's name).
TEST_P(ARemuxedCameraClip, theCommandPrintsWhatItPrintsForTheStream)
{
    const std::vector<std::vector<std::string>> runs{
        {"--frames", "0:"}, {"--scan"}, {"--srt", "--srt-lines", "date,exposure,gps"}, {"--scan", "--json"}};
    for (const std::vector<std::string>& options : runs) {
        SCOPED_TRACE(options.front() + " " + options.back());
        std::vector<std::string> arguments = options;
        arguments.push_back("clip.m2ts");
        const ToolRun expected = RunLumetrak(arguments, remuxed_->folder);
        ASSERT_EQ(expected.status, 0) << testing::PrintToString(expected);
        for (const auto& [extension, path] : remuxed_->movies) {
            arguments.back() = path.filename().string();
            const ToolRun run = RunLumetrak(arguments, remuxed_->folder);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.out, std::regex_replace(expected.out, std::regex("clip\\.m2ts"), path.filename().string()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ARemuxedCameraClip, testing::ValuesIn(RemuxCases()),
                         [](const testing::TestParamInfo<RemuxCase>& info) { return info.param.Name(); });

}  // namespace
}  // namespace lumetrak
