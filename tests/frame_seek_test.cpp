#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixtures/ClipUnderTest.h"
#include "fixtures/TransportStreamBuilder.h"
#include "ts/FrameSeek.h"
#include "ts/PacketScanner.h"
#include "ts/TransportPacket.h"
#include "ts/TransportStreamDetection.h"

namespace lumetrak {
namespace {

using fixtures::CamcorderClip;
using fixtures::CamcorderClipOptions;
using fixtures::StreamUnderTest;
using fixtures::RecordingDataAt;

constexpr int kBaseSecondOfDay = 14 * 3600 + 22 * 60 + 5;

// Each picture's recording time is the sample clock plus one second per display index, so the
// decoded time tells which picture the seek stopped at.
std::vector<fixtures::RecordingEntry> EntriesTellingTheIndex(int displayIndex)
{
    fixtures::SonyLikeValues values;
    fixtures::AdvanceSeconds(values, displayIndex);
    return fixtures::SonyLikeEntries(values);
}

int Bcd(std::uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); }

int DecodedDisplayIndex(const RecordingData& record)
{
    const BcdDateTime recorded = record.camcorder.recorded.value_or(BcdDateTime{});
    return Bcd(recorded.hour) * 3600 + Bcd(recorded.minute) * 60 + Bcd(recorded.second) - kBaseSecondOfDay;
}

struct SeekClip {
    std::string name;
    CamcorderClipOptions options;
};

void PrintTo(const SeekClip& c, std::ostream* out) { *out << c.name; }

// Realistic bitrates matter here: the end margin is counted in packets.
std::vector<SeekClip> SeekClips()
{
    std::vector<SeekClip> clips;
    auto add = [&](std::string name, auto adjust) {
        CamcorderClipOptions options;
        options.entries = EntriesTellingTheIndex;
        options.frames = 250;
        options.packetsPerPicture = 650;
        options.iPictureSizeFactor = 2;
        adjust(options);
        clips.push_back({std::move(name), options});
    };
    add("LongMetadataAtIAndP", [](auto&) {});
    add("LongMetadataAtIOnly", [](auto& o) { o.recordingDataAt = RecordingDataAt::IPictures; });
    add("LongMetadataAtPOnly", [](auto& o) { o.recordingDataAt = RecordingDataAt::PPictures; });
    add("LongFieldCoded", [](auto& o) {
        o.fieldCoded = true;
        o.bPictures = 0;
        o.packetsPerPicture = 325;
        o.recordingDataAt = RecordingDataAt::IPictures;
    });
    // Smaller than the end margin (1 to 2 MB): the margin shrinks with the clip. Pictures
    // stay larger than the packets the scans skip after a picture they pass over.
    add("ShortMetadataAtIAndP", [](auto& o) {
        o.packetsPerPicture = 25;
        o.bPictures = 0;
        o.frames = 100;
    });
    add("ShortMetadataAtIOnly", [](auto& o) {
        o.packetsPerPicture = 60;
        o.frames = 100;
        o.recordingDataAt = RecordingDataAt::IPictures;
    });
    add("ShortMetadataAtPOnly", [](auto& o) {
        o.packetsPerPicture = 25;
        o.bPictures = 0;
        o.frames = 100;
        o.recordingDataAt = RecordingDataAt::PPictures;
    });
    add("ShortFieldCoded", [](auto& o) {
        o.fieldCoded = true;
        o.bPictures = 0;
        o.packetsPerPicture = 50;
        o.iPictureSizeFactor = 3;
        o.frames = 90;
        o.recordingDataAt = RecordingDataAt::IPictures;
    });
    return clips;
}

class AFrameSeek : public testing::TestWithParam<SeekClip> {
protected:
    // Frames in the order a user moves the slider: first, middle, last, backwards, into the end.
    std::vector<std::int32_t> Targets() const
    {
        const int last = GetParam().options.frames - 1;
        return {0, last / 2, last, last / 3, 1, last - 3, last / 2 + 7, last - 10, 0};
    }

    void ExpectReachedWithinTolerance(const StreamUnderTest& under, std::int32_t frame)
    {
        const double picture = under.stream.ReachedPictureTime();
        EXPECT_LE(std::fabs(under.stream.TargetTime() - picture), under.stream.SeekTolerance() + 1e-9)
            << "frame " << frame << " reached the picture at " << picture << " s";
        // The recording data decoded is the one of the picture reached.
        const double fieldsPerFrame = GetParam().options.fieldCoded ? 2.0 : 1.0;
        const int displayIndex = static_cast<int>(std::lround(picture * under.clipFrameRate * fieldsPerFrame));
        EXPECT_EQ(DecodedDisplayIndex(under.record), displayIndex) << "frame " << frame;
        EXPECT_TRUE(under.record.camcorder.cameraPack);
    }
};

TEST_P(AFrameSeek, endsOnAPictureWithinToleranceOfEveryTarget)
{
    StreamUnderTest under(fixtures::BuildTransportStream(CamcorderClip(GetParam().options)));
    for (std::int32_t frame : Targets()) {
        ASSERT_TRUE(under.ShowFrame(frame)) << "frame " << frame;
        ExpectReachedWithinTolerance(under, frame);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, AFrameSeek, testing::ValuesIn(SeekClips()),
                         [](const auto& info) { return info.param.name; });

TEST(AFrameSeekOfFrameZero, readsFromTheFirstPacket)
{
    CamcorderClipOptions options;
    options.entries = EntriesTellingTheIndex;
    options.packetsPerPicture = 60;
    StreamUnderTest under(fixtures::BuildTransportStream(CamcorderClip(options)));
    ASSERT_TRUE(under.ShowFrame(40));
    ASSERT_TRUE(under.ShowFrame(0));
    EXPECT_EQ(under.stream.Marks().iPacketIndex, 2);
    EXPECT_EQ(DecodedDisplayIndex(under.record), 0);
}

// The first GOP's pictures share one timestamp: detection measures no picture interval, and the
// stream tells no clock of its own. The seek reckons in the host's frame interval instead.
TEST(AFrameSeekWithoutAMeasuredPictureInterval, stillReachesThePicture)
{
    CamcorderClipOptions options;
    options.entries = EntriesTellingTheIndex;
    options.frames = 250;
    options.packetsPerPicture = 650;
    fixtures::ClipDescription description = CamcorderClip(options);
    for (int k = 0; k < options.gopLength; ++k)
        description.pictures[static_cast<std::size_t>(k)].time = 0.0;
    StreamUnderTest under(fixtures::BuildTransportStream(description));
    ASSERT_TRUE(under.Detect());
    ASSERT_EQ(under.stream.Timing().pictureInterval, 0.0);
    ASSERT_FALSE(under.stream.OwnClock().has_value());
    for (std::int32_t frame : {120, 30, 240}) {
        ASSERT_TRUE(under.ShowFrame(frame)) << frame;
        EXPECT_LE(std::fabs(under.stream.TargetTime() - under.stream.ReachedPictureTime()), 13 / 25.0 + 1e-9) << frame;
    }
}

// Pictures of one or two packets: the corrections scale the estimate down, never to nothing,
// which would freeze every later jump.
TEST(AFrameSeekCorrection, neverLetsTheEstimateFallToZero)
{
    CamcorderClipOptions options;
    options.frames = 250;
    options.packetsPerPicture = 1;
    options.iPictureSizeFactor = 1;
    options.entries = EntriesTellingTheIndex;
    options.recordingDataAt = fixtures::RecordingDataAt::IPictures;
    StreamUnderTest under(fixtures::BuildTransportStream(CamcorderClip(options)));
    for (std::int32_t frame : {200, 10, 240, 0, 120, 60}) {
        ASSERT_TRUE(under.ShowFrame(frame)) << frame;
        EXPECT_GE(under.stream.Timing().packetsPerPicture, 1u) << frame;
        EXPECT_LE(under.stream.ReachedPictureTime(), under.stream.TargetTime() + 1e-9) << frame;
    }
}

// A frame beyond the clip shows the clip's last picture, and the jump never leaves the file.
TEST(AFrameSeekBeyondTheClip, endsOnItsLastPicture)
{
    CamcorderClipOptions options;
    options.entries = EntriesTellingTheIndex;
    options.packetsPerPicture = 60;
    StreamUnderTest under(fixtures::BuildTransportStream(CamcorderClip(options)));
    for (std::int32_t frame : {100000, 2147483647}) {
        ASSERT_TRUE(under.ShowFrame(frame)) << frame;
        EXPECT_NEAR(under.stream.ReachedPictureTime(), (options.frames - 1) / 25.0, 1e-9) << frame;
        EXPECT_EQ(DecodedDisplayIndex(under.record), options.frames - 1) << frame;
    }
    // The clip can still be shown afterwards.
    EXPECT_TRUE(under.ShowFrame(10));
}

}  // namespace
}  // namespace lumetrak
