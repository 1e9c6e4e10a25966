#include <gtest/gtest.h>

#include <string>

#include "fixtures/ClipUnderTest.h"
#include "fixtures/TransportStreamBuilder.h"
#include "fixtures/XavcBuilder.h"
#include "present/DisplayComposer.h"
#include "ts/BitrateMeasurement.h"

namespace lumetrak {
namespace {

using fixtures::ClipUnderTest;
using fixtures::RecordingDataAt;

TEST(ABitrateText, groupsThousandsOnceAndNamesTheGop)
{
    const std::vector<std::tuple<double, int, double, std::wstring>> cases{
        {22080.0, 12, 25.0, L"22'080kbps 12f/GOP  25.00fps"},
        {999.4, 12, 25.0, L"999kbps 12f/GOP  25.00fps"},
        {1000.0, 15, 29.97002997, L"1'000kbps 15f/GOP  29.97fps"},
        {1234567.0, 1, 50.0, L"1234'567kbps 1f/GOP  50.00fps"},
    };
    for (const auto& [kbps, pictures, rate, text] : cases)
        EXPECT_EQ(BitrateText(kbps, pictures, rate), text);
}

// GOPs of 12 pictures, 600 video packets each: 7200 packets in 480 ms, 22080 kbit/s.
fixtures::CamcorderClipOptions SteadyGops(int frames, RecordingDataAt at = RecordingDataAt::IPictures)
{
    fixtures::CamcorderClipOptions options;
    options.frames = frames;
    options.packetsPerPicture = 600;
    options.iPictureSizeFactor = 1;
    options.recordingDataAt = at;
    options.entries = [](int) { return fixtures::SonyLikeEntries({}); };
    return options;
}

struct Measured {
    bool made;
    std::wstring text;
    std::uint32_t packetsPerPicture;
};

Measured MeasureAt(ClipUnderTest& under, std::int32_t frame)
{
    Clip& clip = under.clip;
    EXPECT_TRUE(clip.OpenClip());
    EXPECT_TRUE(clip.SeekToFrame(frame));
    clip.DecodeRecordingMetadata();
    const bool made = clip.MeasureBitrate();
    Measured measured{made, clip.record.bitrateText, clip.scanner.timing.packetsPerPicture};
    clip.EndRefresh();
    return measured;
}

TEST(ABitrateMeasurement, countsTheVideoPacketsOfTheGopFromOneIPictureToTheNext)
{
    ClipUnderTest under(fixtures::BuildTransportStream(fixtures::CamcorderClip(SteadyGops(36))));
    const Measured measured = MeasureAt(under, 0);
    EXPECT_TRUE(measured.made);
    EXPECT_EQ(measured.text, L"22'080kbps 12f/GOP  25.00fps");
    EXPECT_EQ(measured.packetsPerPicture, 600u);
    EXPECT_EQ(under.clip.bitrate.gopPictureCount, 12);
    EXPECT_DOUBLE_EQ(under.clip.bitrate.gopDurationMs, 480.0);
}

TEST(ABitrateMeasurement, measuresAPartialLastGopToTheEndOfTheFile)
{
    ClipUnderTest under(fixtures::BuildTransportStream(fixtures::CamcorderClip(SteadyGops(20))));
    const Measured measured = MeasureAt(under, 16);
    EXPECT_EQ(measured.text, L"22'080kbps 8f/GOP  25.00fps");
}

TEST(ABitrateMeasurement, hasNoApostropheBelowAThousandKilobits)
{
    fixtures::CamcorderClipOptions options = SteadyGops(36);
    options.packetsPerPicture = 20;
    ClipUnderTest under(fixtures::BuildTransportStream(fixtures::CamcorderClip(options)));
    EXPECT_EQ(MeasureAt(under, 0).text, L"736kbps 12f/GOP  25.00fps");
}

TEST(ABitrateMeasurement, atAPPictureCoversTheGopThatPictureBelongsTo)
{
    // The middle GOP has pictures half the size of the others': 11040 kbit/s against 22080.
    fixtures::ClipDescription description = fixtures::CamcorderClip(SteadyGops(36, RecordingDataAt::PPictures));
    for (std::size_t i = 12; i < 24; ++i)
        description.pictures[i].packets = 300;
    const fixtures::BuiltClip built = fixtures::BuildClip(description);
    ClipUnderTest under(built.bytes);
    Clip& clip = under.clip;
    // A frame whose seek stops at a P picture of the middle GOP (the seek tolerance is loose).
    auto stopsInTheMiddleGop = [&](std::int32_t frame) {
        clip.EndRefresh();
        const bool reached = clip.OpenClip() && clip.SeekToFrame(frame);
        const auto pPicture = static_cast<std::size_t>(clip.scanner.marks.pPacketIndex);
        return reached && clip.scanner.marks.lastPictureType == kPPicture &&
               pPicture > built.pictures[12].firstPacket && pPicture < built.pictures[24].firstPacket;
    };
    std::int32_t frame = 12;
    while (frame < 36 && !stopsInTheMiddleGop(frame))
        ++frame;
    ASSERT_LT(frame, 36);

    // The first measurement, with no GOP measured before, starts at the P picture itself.
    ASSERT_TRUE(clip.MeasureBitrate());
    EXPECT_EQ(clip.record.bitrateText, L"22'080kbps 12f/GOP  25.00fps");
    // The next backs up by that GOP and counts the P picture's own.
    ASSERT_TRUE(clip.MeasureBitrate());
    EXPECT_EQ(clip.record.bitrateText, L"11'040kbps 12f/GOP  25.00fps");
    clip.EndRefresh();
}

TEST(ABitrateMeasurement, leavesTheStreamAndTheSeekWhereTheyWere)
{
    ClipUnderTest under(fixtures::BuildTransportStream(fixtures::CamcorderClip(SteadyGops(36))));
    Clip& clip = under.clip;
    ASSERT_TRUE(clip.OpenClip());
    ASSERT_TRUE(clip.SeekToFrame(0));
    const std::int64_t position = clip.session.reader.Position();
    ASSERT_TRUE(clip.MeasureBitrate());
    EXPECT_EQ(clip.session.reader.Position(), position);
    // The next jump is reckoned with the measured packets per picture.
    clip.seek.targetTime = 1.0;
    clip.seek.timeToTarget = 0.48;
    const std::int64_t before = clip.session.reader.Position();
    clip.seek.JumpByEstimate();
    const auto pictures = static_cast<std::int64_t>(0.48 / clip.scanner.timing.pictureInterval * 600);
    EXPECT_EQ(clip.session.reader.Position() - before, pictures * 192);
    clip.EndRefresh();
}

TEST(ABitrateMeasurement, ofPicturesSharingOneTimestampGivesNoLine)
{
    fixtures::ClipDescription description;
    for (auto type : {fixtures::PictureType::I, fixtures::PictureType::P, fixtures::PictureType::P,
                      fixtures::PictureType::P, fixtures::PictureType::I, fixtures::PictureType::P}) {
        fixtures::Picture picture;
        picture.type = type;
        picture.packets = 120;
        picture.recording = fixtures::SonyLikeEntries({});
        description.pictures.push_back(picture);
    }
    ClipUnderTest under(fixtures::BuildTransportStream(description));
    ASSERT_TRUE(under.clip.OpenClip());
    ASSERT_TRUE(under.clip.SeekToFrame(0));
    EXPECT_FALSE(under.clip.MeasureBitrate());
    EXPECT_EQ(under.clip.record.bitrateText, L"");
    under.clip.EndRefresh();
}

TEST(AnXavcBitrateMeasurement, sumsTheVideoSamplesOfTheFramesGop)
{
    fixtures::XavcClipDescription description;
    description.frames = 30;
    description.videoSampleSize = [](int frame) { return 100000u + static_cast<std::uint32_t>(frame); };
    ClipUnderTest under(fixtures::BuildXavcClip(description));
    Clip& clip = under.clip;
    ASSERT_TRUE(clip.OpenClip());
    ASSERT_TRUE(clip.SeekToFrame(15));
    // Frames 12 to 23: 1 200 210 bytes in 480 ms.
    ASSERT_TRUE(clip.MeasureBitrate());
    EXPECT_EQ(clip.record.bitrateText, L"20'004kbps 12f/GOP  25.00fps");

    // The last GOP holds frames 24 to 29 only.
    ASSERT_TRUE(clip.SeekToFrame(29));
    ASSERT_TRUE(clip.MeasureBitrate());
    EXPECT_EQ(clip.record.bitrateText, L"20'005kbps 6f/GOP  25.00fps");

    // A GOP no camera writes, from a damaged sample table: no figure.
    clip.xavc.xavcSamplesPerChunk = 50000;
    EXPECT_FALSE(clip.MeasureBitrate());
    clip.xavc.xavcSamplesPerChunk = 12;

    clip.clipFrameRate = 0.0;
    EXPECT_FALSE(clip.MeasureBitrate());
    EXPECT_EQ(clip.record.bitrateText, L"");
    clip.clipFrameRate = 25.0;
    clip.xavc.xavcVideoSizeTable = clip.session.reader.Size() - 8;
    EXPECT_FALSE(clip.MeasureBitrate());
    clip.EndRefresh();
}

}  // namespace
}  // namespace lumetrak
