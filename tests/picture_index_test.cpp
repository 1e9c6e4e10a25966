// The pictures a clip's refreshes and scans have met are remembered from one refresh to the next:
// what a frame shows never depends on it, a refresh near a place visited before reads a block or
// two, and a file written anew between two refreshes is read as the new file it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "core/BufferedClipSource.h"
#include "fixtures/CameraShapes.h"
#include "fixtures/CountingSource.h"
#include "fixtures/TransportStreamBuilder.h"
#include "reading/Clip.h"

namespace lumetrak {
namespace {

using fixtures::CameraShape;

// Each picture's recording clock is a second on per display index: the values a frame shows
// tell which picture it showed.
std::vector<fixtures::RecordingEntry> EntriesTellingTheIndex(int displayIndex, int secondsAdded)
{
    fixtures::SonyLikeValues values;
    fixtures::AdvanceSeconds(values, displayIndex + secondsAdded);
    return fixtures::SonyLikeEntries(values);
}

// A camera-shaped clip with its audio and PCR, recording data in its I and P pictures only, so
// that a frame of a B picture shows the nearest anchor before it.
fixtures::CamcorderClipOptions ShapedOptions(const CameraShape& shape, double seconds, int secondsAdded = 0)
{
    fixtures::CamcorderClipOptions options =
        fixtures::CameraShapedClip(shape, static_cast<int>(std::lround(seconds * shape.framesPerSecond)));
    options.entries = [secondsAdded](int displayIndex) { return EntriesTellingTheIndex(displayIndex, secondsAdded); };
    return options;
}

std::vector<std::uint8_t> Built(fixtures::ClipDescription description)
{
    fixtures::AddCamcorderStreams(description);
    return fixtures::BuildClip(description).bytes;
}

std::vector<std::uint8_t> ShapedClip(const CameraShape& shape, double seconds, int secondsAdded = 0)
{
    return Built(fixtures::CamcorderClip(ShapedOptions(shape, seconds, secondsAdded)));
}

std::unique_ptr<Clip> Opened(ClipSource& source)
{
    auto opened = Clip::Open(source, HostFacts{});
    if (!std::holds_alternative<std::unique_ptr<Clip>>(opened))
        return nullptr;
    return std::move(std::get<std::unique_ptr<Clip>>(opened));
}

// What a refresh of a clip opened for it alone shows: nothing was met before it.
FrameLines ColdLines(const std::vector<std::uint8_t>& bytes, std::int32_t frame, bool withBitrate)
{
    MemoryClipSource file(bytes);
    const std::unique_ptr<Clip> clip = Opened(file);
    if (!clip)
        return FrameLines{};
    return clip->LinesOfFrame(frame, withBitrate);
}

void ExpectSameFrame(const FrameLines& shown, const FrameLines& expected)
{
    EXPECT_EQ(shown.outcome, expected.outcome);
    EXPECT_EQ(shown.lines, expected.lines);
    EXPECT_EQ(shown.values, expected.values);
}

class EveryFrameOfACameraShapedClip : public testing::TestWithParam<CameraShape> {};

// Cold (a clip just opened), warm after refreshes in any order, warm after a scan: the same lines
// and values for every frame, the bitrate among them.
TEST_P(EveryFrameOfACameraShapedClip, showsTheSameLinesColdAndWarm)
{
    const CameraShape& shape = GetParam();
    const std::vector<std::uint8_t> bytes = ShapedClip(shape, 2.5);
    MemoryClipSource refreshed(bytes);
    MemoryClipSource scanned(bytes);
    const std::unique_ptr<Clip> warmByRefreshes = Opened(refreshed);
    const std::unique_ptr<Clip> warmByScan = Opened(scanned);
    ASSERT_TRUE(warmByRefreshes && warmByScan);
    ClipRefusal refusal = ClipRefusal::None;
    ASSERT_TRUE(warmByScan->ScanRecordingData([](const ScannedLines&) {}, refusal));

    std::vector<std::int32_t> frames(static_cast<std::size_t>(*warmByRefreshes->LastFrame() + 1));
    std::iota(frames.begin(), frames.end(), 0);
    std::shuffle(frames.begin(), frames.end(), std::mt19937(20261213));
    for (const std::int32_t frame : frames) {
        SCOPED_TRACE(frame);
        const FrameLines cold = ColdLines(bytes, frame, true);
        ASSERT_EQ(cold.outcome, FrameLines::Outcome::Shown);
        ExpectSameFrame(warmByRefreshes->LinesOfFrame(frame, true), cold);
        ExpectSameFrame(warmByScan->LinesOfFrame(frame, true), cold);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, EveryFrameOfACameraShapedClip, testing::ValuesIn(fixtures::CameraShapes()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

const CameraShape& FieldCodedShape()
{
    const auto& shapes = fixtures::CameraShapes();
    return *std::find_if(shapes.begin(), shapes.end(), [](const CameraShape& shape) { return shape.name == "50i fields"; });
}

// A refresh of a place visited before (the slider let go where it was, the host asking twice)
// reads the picture it shows and hardly anything more; after a scan every picture is known, and
// so is any place. The bitrate of a GOP once measured costs nothing.
TEST(ARefreshOfAPlaceVisitedBefore, readsAtMostTwoBlocks)
{
    for (const bool scannedFirst : {false, true}) {
        SCOPED_TRACE(scannedFirst ? "after a scan" : "after a refresh there");
        MemoryClipSource file(ShapedClip(FieldCodedShape(), 10.0));
        fixtures::CountingSource counting(file);
        BufferedClipSource buffered(counting);
        const std::unique_ptr<Clip> clip = Opened(buffered);
        ASSERT_TRUE(clip);
        ClipRefusal refusal = ClipRefusal::None;
        ASSERT_TRUE(!scannedFirst || clip->ScanRecordingData([](const ScannedLines&) {}, refusal));
        for (const std::int32_t visited : {7, 124, 249, 166, 0, 131}) {
            SCOPED_TRACE(visited);
            ASSERT_EQ(clip->LinesOfFrame(visited, true).outcome, FrameLines::Outcome::Shown);
            counting.ResetCounts();
            EXPECT_EQ(clip->LinesOfFrame(visited, true).outcome, FrameLines::Outcome::Shown);
            EXPECT_LE(counting.reads, 2u);
        }
    }
}

struct FileChange {
    std::string name;
    std::vector<std::uint8_t> (*changed)(const CameraShape& shape);
};

void PrintTo(const FileChange& change, std::ostream* out) { *out << change.name; }

constexpr double kOriginalSeconds = 4.0;

std::vector<FileChange> FileChanges()
{
    return {
        {"shorter", [](const CameraShape& shape) { return ShapedClip(shape, kOriginalSeconds / 2, 1000); }},
        {"longer", [](const CameraShape& shape) { return ShapedClip(shape, kOriginalSeconds * 1.5, 1000); }},
        // Written anew to the same length, every picture a few packets further on and carrying
        // other recording data: where the pictures started before, none starts now.
        {"rewritten", [](const CameraShape& shape) {
             fixtures::ClipDescription description = fixtures::CamcorderClip(ShapedOptions(shape, kOriginalSeconds, 1000));
             description.leadingPackets += 37;
             std::vector<std::uint8_t> bytes = Built(description);
             bytes.resize(ShapedClip(shape, kOriginalSeconds).size());
             return bytes;
         }},
    };
}

class AClipFileChangedBetweenRefreshes : public testing::TestWithParam<FileChange> {};

TEST_P(AClipFileChangedBetweenRefreshes, isReadAsTheNewFileNotByWhatWasMetInTheOld)
{
    const CameraShape& shape = FieldCodedShape();
    MemoryClipSource file(ShapedClip(shape, kOriginalSeconds));
    const std::unique_ptr<Clip> clip = Opened(file);
    ASSERT_TRUE(clip);
    for (const std::int32_t frame : {5, 40, 41, 60, 13})
        ASSERT_EQ(clip->LinesOfFrame(frame, true).outcome, FrameLines::Outcome::Shown);
    ClipRefusal refusal = ClipRefusal::None;
    ASSERT_TRUE(clip->ScanRecordingData([](const ScannedLines&) {}, refusal));

    const std::vector<std::uint8_t> changed = GetParam().changed(shape);
    file.Rewrite(changed);
    for (const std::int32_t frame : {5, 41, 13, 40, 49}) {
        SCOPED_TRACE(frame);
        ExpectSameFrame(clip->LinesOfFrame(frame, true), ColdLines(changed, frame, true));
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, AClipFileChangedBetweenRefreshes, testing::ValuesIn(FileChanges()),
                         [](const auto& info) { return info.param.name; });

// What the one pass over the clip lists, in display order: the frame-exact answer for any frame
// is the latest of its pictures displayed by the frame's time (the earliest, before the first).
std::vector<ScannedLines> ScanOf(const std::vector<std::uint8_t>& bytes)
{
    MemoryClipSource file(bytes);
    const std::unique_ptr<Clip> clip = Opened(file);
    std::vector<ScannedLines> scanned;
    ClipRefusal refusal = ClipRefusal::None;
    if (clip)
        clip->ScanRecordingData([&](const ScannedLines& picture) { scanned.push_back(picture); }, refusal);
    return scanned;
}

const ScannedLines& ShownAt(const std::vector<ScannedLines>& scanned, double time)
{
    const auto after = std::upper_bound(scanned.begin(), scanned.end(), time + 1.5 / 90000.0,
                                        [](double t, const ScannedLines& picture) { return t < picture.time; });
    return after == scanned.begin() ? scanned.front() : *(after - 1);
}

// A picture lost from the stream (its packets dropped on the card) leaves a gap in the decoding
// timestamps: no step may take the pictures on either side for neighbours, and the pictures a
// landing jumped over are found again by the refreshes that need them.
TEST(AStreamWithPicturesMissing, showsEveryFramesPictureColdAndWarm)
{
    const CameraShape& shape = FieldCodedShape();
    fixtures::ClipDescription description = fixtures::CamcorderClip(ShapedOptions(shape, 3.0));
    for (const std::size_t lost : {std::size_t{61}, std::size_t{40}, std::size_t{17}})
        description.pictures.erase(description.pictures.begin() + static_cast<std::ptrdiff_t>(lost));
    const std::vector<std::uint8_t> bytes = Built(description);
    const std::vector<ScannedLines> scanned = ScanOf(bytes);
    ASSERT_FALSE(scanned.empty());

    MemoryClipSource file(bytes);
    const std::unique_ptr<Clip> warm = Opened(file);
    ASSERT_TRUE(warm);
    std::vector<std::int32_t> frames(static_cast<std::size_t>(*warm->LastFrame() + 1));
    std::iota(frames.begin(), frames.end(), 0);
    std::shuffle(frames.begin(), frames.end(), std::mt19937(7));
    for (const std::int32_t frame : frames) {
        SCOPED_TRACE(frame);
        const RecordingValues& expected = ShownAt(scanned, frame / warm->FrameRate()).values;
        const FrameLines cold = ColdLines(bytes, frame, false);
        ASSERT_EQ(cold.outcome, FrameLines::Outcome::Shown);
        EXPECT_EQ(cold.values, expected);
        const FrameLines warmLines = warm->LinesOfFrame(frame, false);
        EXPECT_EQ(warmLines.values, expected);
    }
}

}  // namespace
}  // namespace lumetrak
