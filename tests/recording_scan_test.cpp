/*
 * Builds clips in memory with the fixture builders (a camcorder transport stream, a BuildXavcClip
 * clip and an Exif still) and opens each through ClipUnderTest. Each picture that
 * Clip::ScanRecordingData reports through its callback is collected into a Scanned record. The
 * parameterised case varies which pictures carry recording data and how many B pictures lie
 * between anchors. It expects the reported pictures in display order, each with a time of display
 * index over 25 and a date line whose second belongs to that picture. The other two cases expect
 * one record per frame for the BuildXavcClip clip and an empty but successful scan for a still.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures/ClipUnderTest.h"
#include "fixtures/ExifBuilder.h"
#include "fixtures/TransportStreamBuilder.h"
#include "fixtures/XavcBuilder.h"
#include "reading/Clip.h"

namespace lumetrak {
namespace {

using fixtures::CamcorderClipOptions;
using fixtures::ClipUnderTest;
using fixtures::RecordingDataAt;

// Outcome of one scan: whether ScanRecordingData returned true, the refusal it set, and the
// pictures in the order the callback delivered them.
struct Scanned {
    bool read = false;
    ClipRefusal refusal = ClipRefusal::None;
    std::vector<ScannedLines> pictures;
};

// When the bytes cannot be opened, under.clip is null and the result keeps read false with no
// pictures, so the callers' ASSERT_TRUE(scanned.read) fails instead of the scan running on a null
// clip.
Scanned ScanOf(const std::vector<std::uint8_t>& bytes)
{
    ClipUnderTest under(bytes);
    Scanned scanned;
    if (!under.clip)
        return scanned;
    // The lambda appends to scanned by reference while the scan runs; the refusal comes back
    // through the out-parameter.
    scanned.read = under.clip->ScanRecordingData(
        [&](const ScannedLines& picture) { scanned.pictures.push_back(picture); }, scanned.refusal);
    return scanned;
}

// The recording second of each picture tells which picture the lines came from.
std::vector<fixtures::RecordingEntry> EntriesOfPicture(int displayIndex)
{
    fixtures::SonyLikeValues values;
    // Moving the written clock on by the display index gives each picture its own second, the same
    // one DateOfPicture builds for the expectation.
    fixtures::AdvanceSeconds(values, displayIndex);
    return fixtures::SonyLikeEntries(values);
}

std::wstring DateOfPicture(int displayIndex)
{
    // For display index 7 the second is 12, giving "...14:22:12 "; the tens and units are written
    // separately so index 0 gives "05". With 24 pictures the highest second is 28.
    const int second = 5 + displayIndex;  // from 14:22:05, within the minute for these clips
    return L"2014-05-03  Sat 14:22:" + std::to_wstring(second / 10) + std::to_wstring(second % 10) + L" ";
}

// at picks which pictures get recording data, bPictures is the number of B pictures between
// anchors, and displayed holds the display indices expected back.
struct StreamScanCase {
    std::string name;
    RecordingDataAt at;
    int bPictures;
    std::vector<int> displayed;  // display indices of the pictures carrying recording data
};

// Makes gtest print the case by its name rather than as raw bytes in failure messages.
void PrintTo(const StreamScanCase& c, std::ostream* out) { *out << c.name; }

class AScanOfAStream : public testing::TestWithParam<StreamScanCase> {};

TEST_P(AScanOfAStream, listsThePicturesWithRecordingDataInDisplayOrderWithTheirTimes)
{
    const StreamScanCase& c = GetParam();
    CamcorderClipOptions options;
    // Twenty-four frames make two GOPs of twelve, which is why the expected lists repeat their
    // pattern from 12.
    options.frames = 24;
    options.bPictures = c.bPictures;
    options.recordingDataAt = c.at;
    // Entries are chosen by display index, so data follows the picture rather than its place in
    // decode order; a scan that reported decode order would show the wrong seconds.
    options.entries = EntriesOfPicture;
    const Scanned scanned = ScanOf(fixtures::BuildTransportStream(fixtures::CamcorderClip(options)));

    ASSERT_TRUE(scanned.read);
    ASSERT_EQ(scanned.pictures.size(), c.displayed.size());
    for (std::size_t i = 0; i < c.displayed.size(); ++i) {
        SCOPED_TRACE(i);
        // The time is expected as display index over 25: picture 12 must come at 0.48 s.
        EXPECT_NEAR(scanned.pictures[i].time, c.displayed[i] / 25.0, 1e-6);
        EXPECT_EQ(scanned.pictures[i].lines.date, DateOfPicture(c.displayed[i]));
    }
}

// Indices 0, step, 2·step and so on, below count; Every(1, 24) gives 0 to 23 for the case where
// every picture carries data.
std::vector<int> Every(int step, int count)
{
    std::vector<int> indices;
    for (int i = 0; i < count; i += step)
        indices.push_back(i);
    return indices;
}

// GOP 12 with two B pictures: anchors at 0, 3, 6, 9, 11 of each GOP.
INSTANTIATE_TEST_SUITE_P(Clips, AScanOfAStream, testing::Values(
    StreamScanCase{"EveryPicture", RecordingDataAt::AllPictures, 2, Every(1, 24)},
    StreamScanCase{"IAndPPictures", RecordingDataAt::IAndPPictures, 2, {0, 3, 6, 9, 11, 12, 15, 18, 21, 23}},
    StreamScanCase{"IPictures", RecordingDataAt::IPictures, 2, {0, 12}},
    StreamScanCase{"PPicturesOfAnIPStream", RecordingDataAt::PPictures, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                                                         13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}}),
    [](const auto& info) { return info.param.name; });

TEST(AScanOfAnXavcClip, listsEveryFramesRecord)
{
    fixtures::XavcClipDescription description;
    description.frames = 30;
    description.record = [](int frame) {
        fixtures::XavcRecordValues values;
        // A different denominator per frame, so a record reported against the wrong frame is
        // caught: frame 3 writes 1/53.
        values.shutterDenominator = static_cast<std::uint16_t>(50 + frame);
        return values;
    };
    const Scanned scanned = ScanOf(fixtures::BuildXavcClip(description));

    ASSERT_TRUE(scanned.read);
    ASSERT_EQ(scanned.pictures.size(), 30u);
    for (int frame = 0; frame < 30; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_NEAR(scanned.pictures[frame].time, frame / 25.0, 1e-9);
        // rfind with position 0 is a prefix test: the exposure line must begin with "1/<50+frame>
        // " for that frame.
        EXPECT_EQ(scanned.pictures[frame].lines.exposure.rfind(L"1/" + std::to_wstring(50 + frame) + L" ", 0), 0u)
            << scanned.pictures[frame].lines.exposure;
    }
}

TEST(AScanOfAStill, listsNothing)
{
    fixtures::ExifStill still;
    // A still with only a few Exif entries, written through AsciiEntry and RationalEntry.
    still.ifd0 = {fixtures::AsciiEntry(0x0110, "DSC-F828"), fixtures::AsciiEntry(0x0132, "2003:12:18 13:51:33")};
    still.exifIfd = std::vector<fixtures::ExifEntry>{fixtures::RationalEntry(0x829A, 1, 250)};
    const Scanned scanned = ScanOf(fixtures::BuildExifStill(still));
    // The scan succeeds but yields nothing, which separates a readable file without per-picture
    // data from a refused one.
    EXPECT_TRUE(scanned.read);
    EXPECT_TRUE(scanned.pictures.empty());
}

}  // namespace
}  // namespace lumetrak
