// Camcorder clips remuxed by ffmpeg into bare 188-byte transport streams: the pictures and the
// recording data inside them are the camera's, so every frame must show what the camcorder's own
// file shows, the GOP's bitrate within what the other packetisation changes.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "core/ClipSource.h"
#include "fixtures/BuiltOnce.h"
#include "fixtures/CameraShapes.h"
#include "fixtures/Remux.h"
#include "reading/Clip.h"

namespace lumetrak {
namespace {

using fixtures::CameraShape;

// Frames per clip are this many seconds times the shape's frame rate, cut to a whole number: 25p
// gives 65 frames.
constexpr double kSecondsOfVideo = 2.6;
// A remuxer packs the same pictures into packets of its own: fewer stuffed, a PCR elsewhere.
constexpr double kBitrateTolerance = 0.03;

struct RemuxCase {
    std::string shapeName;
    bool openGops = false;

    // Names the case for gtest's failure messages: the shape, followed by " open GOPs" when set.
    friend void PrintTo(const RemuxCase& c, std::ostream* os) { *os << c.shapeName << (c.openGops ? " open GOPs" : ""); }

    // "59.94i fields" with open GOPs: "5994ifieldsOpenGops".
    std::string Name() const
    {
        // Every character that is not a letter or digit is removed, as gtest parameter names allow
        // only letters, digits and underscores; the name also separates each case's build folder.
        std::string name = shapeName + (openGops ? "OpenGops" : "");
        // The cast to unsigned char keeps isalnum defined for characters with the high bit set.
        std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        return name;
    }
};

const CameraShape& ShapeNamed(const std::string& name)
{
    for (const CameraShape& shape : fixtures::CameraShapes())
        if (shape.name == name)
            return shape;
    // An unknown shape name throws, failing whichever case asked for it.
    throw std::invalid_argument("no camera shape " + name);
}

// Each picture tells itself apart: its clock a second on every second, its gain and aperture
// stepping from picture to picture, so a frame that showed its neighbour's data would be seen.
fixtures::CamcorderClipOptions PictureByPictureClip(const RemuxCase& c)
{
    const CameraShape& shape = ShapeNamed(c.shapeName);
    const int frames = static_cast<int>(kSecondsOfVideo * shape.framesPerSecond);
    fixtures::CamcorderClipOptions options = fixtures::CameraShapedClip(shape, frames);
    options.openGops = c.openGops;
    options.recordingDataAt = fixtures::RecordingDataAt::AllPictures;
    // The clock is stepped per display picture, so it is divided by pictures per second; with 50
    // pictures a second, picture 120 records second 2.
    const double picturesPerSecond = shape.PicturesPerSecond();
    options.entries = [picturesPerSecond](int displayIndex) {
        fixtures::SonyLikeValues values;
        fixtures::AdvanceSeconds(values, static_cast<int>(displayIndex / picturesPerSecond));
        // Gain cycles through 1 to 6 and aperture through 8 to 14; with periods 6 and 7 the pair
        // repeats only every 42 pictures.
        values.gainCode = static_cast<std::uint8_t>(1 + displayIndex % 6);
        values.apertureCode = static_cast<std::uint8_t>(8 + displayIndex % 7);
        values.fNumberX100.reset();
        return fixtures::SonyLikeEntries(values);
    };
    return options;
}

class ARemuxedClip : public ::testing::TestWithParam<RemuxCase> {
protected:
    // The camcorder's file and its remux, made once for the shape in this build.
    void SetUp() override
    {
        if (!fixtures::FfmpegInstalled())
            GTEST_SKIP() << "ffmpeg is not installed: no clip is remuxed";
        const RemuxCase& shape = GetParam();
        // Each shape and GOP choice has its own folder, so cases never share an original or a
        // remux.
        const std::string folder = "remuxed_stream_" + shape.Name() + "/";
        const std::optional<std::filesystem::path> original =
            fixtures::BuiltOnce(folder + "camcorder.m2ts", [&shape](const std::filesystem::path& file) {
                fixtures::WriteFile(file, fixtures::BuildCameraClip(PictureByPictureClip(shape)));
                return true;
            });
        ASSERT_TRUE(original);
        // The remux is made from the original's path, so the original must be built first.
        const std::optional<std::filesystem::path> remuxed = fixtures::BuiltOnce(
            folder + "remuxed.ts", [&original](const std::filesystem::path& file) { return fixtures::RemuxVideo(*original, file); });
        ASSERT_TRUE(remuxed);
        // Clip::Open is given the source by reference, so the sources are kept in members; members
        // are destroyed in reverse order of declaration, so the clips go before their sources.
        original_ = OpenClip(originalSource_, *original);
        remuxed_ = OpenClip(remuxedSource_, *remuxed);
    }

    static std::unique_ptr<Clip> OpenClip(std::unique_ptr<FileClipSource>& source, const std::filesystem::path& path)
    {
        source = std::make_unique<FileClipSource>(path);
        auto opened = Clip::Open(*source, HostFacts{});
        // Any other result from Clip::Open becomes nullptr, which the tests' ASSERT_NE then
        // reports.
        if (!std::holds_alternative<std::unique_ptr<Clip>>(opened))
            return nullptr;
        return std::move(std::get<std::unique_ptr<Clip>>(opened));
    }

    std::unique_ptr<FileClipSource> originalSource_;
    std::unique_ptr<FileClipSource> remuxedSource_;
    std::unique_ptr<Clip> original_;
    std::unique_ptr<Clip> remuxed_;
};

// The camera line is left out here because the bitrate test compares it only after removing the
// figure.
void ExpectSameLines(const DisplayLines& original, const DisplayLines& remuxed, const std::string& where)
{
    EXPECT_EQ(remuxed.date, original.date) << where;
    EXPECT_EQ(remuxed.settings, original.settings) << where;
    EXPECT_EQ(remuxed.exposure, original.exposure) << where;
    EXPECT_EQ(remuxed.gps, original.gps) << where;
    EXPECT_EQ(remuxed.gpsShown, original.gpsShown) << where;
}

// The camera line with its bitrate figure taken out, and the figure.
struct CameraLine {
    std::wstring withoutBitrate;
    double kilobitsPerSecond = 0.0;
};

// "… 12'345kbps" becomes "… #kbps" and 12345, with the apostrophes dropped before parsing; a line
// with no figure gives 0, which ASSERT_GT rejects for the original.
CameraLine SplitBitrate(const std::wstring& camera)
{
    static const std::wregex figure(L"([0-9']+)kbps");
    std::wsmatch match;
    if (!std::regex_search(camera, match, figure))
        return CameraLine{camera, 0.0};
    std::wstring digits = match[1].str();
    std::erase(digits, L'\'');
    return CameraLine{match.prefix().str() + L"#kbps" + match.suffix().str(), std::stod(digits)};
}

TEST_P(ARemuxedClip, showsEveryFrameAsTheCamcordersFileDoes)
{
    ASSERT_NE(original_, nullptr);
    ASSERT_NE(remuxed_, nullptr) << "the remuxed stream was refused";
    EXPECT_EQ(remuxed_->Kind(), ClipKind::TransportStream);
    EXPECT_DOUBLE_EQ(remuxed_->FrameRate(), original_->FrameRate());
    // The frame loop below runs to the original's last frame, so both clips must agree on it
    // first.
    ASSERT_EQ(remuxed_->LastFrame(), original_->LastFrame());
    ASSERT_TRUE(original_->LastFrame().has_value());
    for (std::int32_t frame = 0; frame <= *original_->LastFrame(); ++frame) {
        const FrameLines expected = original_->LinesOfFrame(frame, false);
        const FrameLines shown = remuxed_->LinesOfFrame(frame, false);
        const std::string where = "frame " + std::to_string(frame);
        // Both clips must show every frame, so a frame missing from either fails here before its
        // lines are compared.
        ASSERT_EQ(expected.outcome, FrameLines::Outcome::Shown) << where;
        ASSERT_EQ(shown.outcome, FrameLines::Outcome::Shown) << where;
        ExpectSameLines(expected.lines, shown.lines, where);
        EXPECT_EQ(shown.lines.camera, expected.lines.camera) << where;
        EXPECT_EQ(shown.values, expected.values) << where;
    }
}

TEST_P(ARemuxedClip, measuresTheGopAsTheCamcordersFileDoes)
{
    ASSERT_NE(original_, nullptr);
    ASSERT_NE(remuxed_, nullptr);
    // Every fifth frame is measured with the bitrate on; value_or(0) limits the loop to frame 0
    // when there is no last frame.
    for (std::int32_t frame = 0; frame <= original_->LastFrame().value_or(0); frame += 5) {
        const FrameLines expected = original_->LinesOfFrame(frame, true);
        const FrameLines shown = remuxed_->LinesOfFrame(frame, true);
        const std::string where = "frame " + std::to_string(frame);
        ExpectSameLines(expected.lines, shown.lines, where);
        const CameraLine expectedCamera = SplitBitrate(expected.lines.camera);
        const CameraLine shownCamera = SplitBitrate(shown.lines.camera);
        EXPECT_EQ(shownCamera.withoutBitrate, expectedCamera.withoutBitrate) << where;
        ASSERT_GT(expectedCamera.kilobitsPerSecond, 0.0) << where;
        // The allowed gap is relative: 3% of 24000 kbps is ±720 kbps.
        EXPECT_NEAR(shownCamera.kilobitsPerSecond, expectedCamera.kilobitsPerSecond,
                    kBitrateTolerance * expectedCamera.kilobitsPerSecond)
            << where;
    }
}

TEST_P(ARemuxedClip, scansThePicturesTheCamcordersFileHolds)
{
    ASSERT_NE(original_, nullptr);
    ASSERT_NE(remuxed_, nullptr);
    const auto scan = [](Clip& clip) {
        std::vector<ScannedLines> pictures;
        ClipRefusal refusal = ClipRefusal::None;
        // The EXPECT sits inside the lambda, so a failed scan is reported yet still returns what
        // it collected.
        EXPECT_TRUE(clip.ScanRecordingData([&](const ScannedLines& picture) { pictures.push_back(picture); }, refusal));
        return pictures;
    };
    const std::vector<ScannedLines> expected = scan(*original_);
    const std::vector<ScannedLines> scanned = scan(*remuxed_);
    ASSERT_EQ(scanned.size(), expected.size());
    // A scan that found nothing would make the comparison empty, so at least one picture is
    // required.
    ASSERT_FALSE(expected.empty());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string where = "picture " + std::to_string(i);
        EXPECT_NEAR(scanned[i].time, expected[i].time, 1e-6) << where;
        ExpectSameLines(expected[i].lines, scanned[i].lines, where);
        EXPECT_EQ(scanned[i].values, expected[i].values) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ARemuxedClip,
                         ::testing::Values(RemuxCase{"25p"}, RemuxCase{"29.97p", true}, RemuxCase{"50p"},
                                           RemuxCase{"50i MBAFF"}, RemuxCase{"59.94i fields"}),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
}  // namespace lumetrak
