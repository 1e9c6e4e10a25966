/*
 * Checks how a GOP's video bitrate is measured and written as a line such as "22'080kbps 12f/GOP
 * 25.00fps". It tests the formatter alone first, then transport streams built by the fixtures,
 * then XAVC clips. Stream tests go through MeasureAt, which opens the stream, seeks to a frame,
 * decodes its recording data and measures, reading every result before EndRefresh. Other tests
 * check that measuring leaves the reader where it was and gives the same figure when repeated.
 * They also check that no figure comes from a GOP without duration or from damaged XAVC tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixtures/ClipUnderTest.h"
#include "fixtures/TransportStreamBuilder.h"
#include "fixtures/XavcBuilder.h"
#include "mp4/XavcBitrate.h"
#include "present/DisplayComposer.h"
#include "ts/TransportPacket.h"

namespace lumetrak {
namespace {

using fixtures::RecordingDataAt;
using fixtures::StreamUnderTest;
using fixtures::XavcUnderTest;

TEST(ABitrateText, groupsThousandsOnceAndNamesTheGop)
{
    // Kilobits are rounded to whole numbers and only the last three digits get an apostrophe, so
    // 1234567 reads 1234'567. The rate keeps two decimals, so 29.97002997 gives 29.97.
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
    // The figure follows from 184 video bytes a packet: 12 × 600 × 184 × 8 bits over 0.48 s is 22
    // 080 000 bit/s.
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

Measured MeasureAt(StreamUnderTest& under, std::int32_t frame)
{
    // These are EXPECT rather than ASSERT because gtest's fatal assertions only compile in
    // functions returning void.
    EXPECT_TRUE(under.OpenStream());
    EXPECT_TRUE(under.stream.SeekToFrame(frame, under.clipFrameRate));
    under.stream.DecodeRecordingMetadata(under.record);
    const std::optional<BitrateMeasurement> gop = under.stream.MeasureBitrate(under.clipFrameRate);
    // Everything is captured before EndRefresh, so the figures are those of this refresh.
    Measured measured{gop.has_value(), BitrateLine(gop), under.stream.Timing().packetsPerPicture};
    under.EndRefresh();
    return measured;
}

TEST(ABitrateMeasurement, countsTheVideoPacketsOfTheGopFromOneIPictureToTheNext)
{
    StreamUnderTest under(fixtures::BuildTransportStream(fixtures::CamcorderClip(SteadyGops(36))));
    const Measured measured = MeasureAt(under, 0);
    EXPECT_TRUE(measured.made);
    EXPECT_EQ(measured.text, L"22'080kbps 12f/GOP  25.00fps");
    EXPECT_EQ(measured.packetsPerPicture, 600u);
    EXPECT_EQ(under.stream.LastGop().gopPictureCount, 12);
    EXPECT_DOUBLE_EQ(under.stream.LastGop().gopDurationMs, 480.0);
}

TEST(ABitrateMeasurement, measuresAPartialLastGopToTheEndOfTheFile)
{
    // Twenty frames leave a last GOP of frames 12 to 19, so at frame 16 the measurement runs to
    // the end of the file: 8 pictures in 320 ms, the same 22080 kbit/s.
    StreamUnderTest under(fixtures::BuildTransportStream(fixtures::CamcorderClip(SteadyGops(20))));
    const Measured measured = MeasureAt(under, 16);
    EXPECT_EQ(measured.text, L"22'080kbps 8f/GOP  25.00fps");
}

TEST(ABitrateMeasurement, hasNoApostropheBelowAThousandKilobits)
{
    fixtures::CamcorderClipOptions options = SteadyGops(36);
    // 12 × 20 × 184 × 8 bits over 0.48 s is 736 000 bit/s, below a thousand kilobits and so
    // without a separator.
    options.packetsPerPicture = 20;
    StreamUnderTest under(fixtures::BuildTransportStream(fixtures::CamcorderClip(options)));
    EXPECT_EQ(MeasureAt(under, 0).text, L"736kbps 12f/GOP  25.00fps");
}

TEST(ABitrateMeasurement, atAPPictureCoversTheGopThatPictureBelongsTo)
{
    // The middle GOP has pictures half the size of the others': 11040 kbit/s against 22080.
    fixtures::ClipDescription description = fixtures::CamcorderClip(SteadyGops(36, RecordingDataAt::PPictures));
    for (std::size_t i = 12; i < 24; ++i)
        description.pictures[i].packets = 300;
    const fixtures::BuiltClip built = fixtures::BuildClip(description);
    StreamUnderTest under(built.bytes);
    // A frame whose seek stops at a P picture of the middle GOP (the seek tolerance is loose).
    auto stopsInTheMiddleGop = [&](std::int32_t frame) {
        under.EndRefresh();
        const bool reached = under.OpenStream() && under.stream.SeekToFrame(frame, under.clipFrameRate);
        // pPacketIndex is where the seek's last P picture starts; it must lie strictly between the
        // first packets of pictures 12 and 24 to belong to the middle GOP.
        const auto pPicture = static_cast<std::size_t>(under.stream.Marks().pPacketIndex);
        return reached && under.stream.Marks().lastPictureType == kPPicture &&
               pPicture > built.pictures[12].firstPacket && pPicture < built.pictures[24].firstPacket;
    };
    // Frames are tried upward from 12 until one stops there; ASSERT_LT fails the test if none of
    // frames 12 to 35 does.
    std::int32_t frame = 12;
    while (frame < 36 && !stopsInTheMiddleGop(frame))
        ++frame;
    ASSERT_LT(frame, 36);

    // The first measurement as every later one: what was measured before does not move it.
    const std::optional<BitrateMeasurement> first = under.stream.MeasureBitrate(25.0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->gopPictureCount, 12);
    EXPECT_NEAR(first->videoBitrateKbps, 11040.0, 0.5);
    EXPECT_EQ(BitrateLine(first), L"11'040kbps 12f/GOP  25.00fps");
    EXPECT_EQ(under.stream.MeasureBitrate(25.0), first);
    under.EndRefresh();
}

TEST(ABitrateMeasurement, leavesTheStreamWhereItWasAndTheSeekOnTheMeasuredEstimate)
{
    StreamUnderTest under(fixtures::BuildTransportStream(fixtures::CamcorderClip(SteadyGops(36))));
    ASSERT_TRUE(under.OpenStream());
    ASSERT_TRUE(under.stream.SeekToFrame(0, under.clipFrameRate));
    // This is the reader's position before measuring. MeasureBitrate must return the stream to it
    // and leave packetsPerPicture at the measured 600 for the next seek.
    const std::int64_t position = under.session.reader.Position();
    ASSERT_TRUE(under.stream.MeasureBitrate(under.clipFrameRate).has_value());
    EXPECT_EQ(under.session.reader.Position(), position);
    EXPECT_EQ(under.stream.Timing().packetsPerPicture, 600u);
    under.EndRefresh();
    // The next seek, reckoned with the measured estimate, reaches its frame.
    ASSERT_TRUE(under.ShowFrame(25));
    EXPECT_LE(std::fabs(under.stream.TargetTime() - under.stream.ReachedPictureTime()), under.stream.SeekTolerance());
}

TEST(ABitrateMeasurement, ofPicturesSharingOneTimestampGivesNoLine)
{
    // Six pictures, I P P P I P of 120 packets each, built with no timing of their own. A GOP of
    // no duration yields no bitrate, while the frame itself is still shown.
    fixtures::ClipDescription description;
    for (auto type : {fixtures::PictureType::I, fixtures::PictureType::P, fixtures::PictureType::P,
                      fixtures::PictureType::P, fixtures::PictureType::I, fixtures::PictureType::P}) {
        fixtures::Picture picture;
        picture.type = type;
        picture.packets = 120;
        picture.recording = fixtures::SonyLikeEntries({});
        description.pictures.push_back(picture);
    }
    StreamUnderTest under(fixtures::BuildTransportStream(description));
    ASSERT_TRUE(under.ShowFrameWithBitrate(0));
    EXPECT_FALSE(under.record.bitrate.has_value());
}

TEST(AnXavcBitrateMeasurement, sumsTheVideoSamplesOfTheFramesGop)
{
    fixtures::XavcClipDescription description;
    description.frames = 30;
    // Each frame's sample is 100000 bytes plus its index, so a GOP's size depends on which frames
    // it holds.
    description.videoSampleSize = [](int frame) { return 100000u + static_cast<std::uint32_t>(frame); };
    XavcUnderTest under(fixtures::BuildXavcClip(description));
    ASSERT_TRUE(under.ReadTables());
    // Frames 12 to 23: 1 200 210 bytes in 480 ms.
    ASSERT_TRUE(under.ShowFrame(15, true));
    ASSERT_TRUE(under.record.bitrate.has_value());
    EXPECT_NEAR(under.record.bitrate->videoBitrateKbps, 1200210.0 * 8 / 480, 1e-6);
    // 1 200 210 × 8 / 480 is exactly 20003.5, which rounds up to 20'004.
    EXPECT_EQ(BitrateLine(under.record.bitrate), L"20'004kbps 12f/GOP  25.00fps");

    // The last GOP holds frames 24 to 29 only.
    ASSERT_TRUE(under.ShowFrame(29, true));
    // Frames 24 to 29 hold 600 159 bytes in 240 ms: 20005.3 kbit/s.
    EXPECT_EQ(BitrateLine(under.record.bitrate), L"20'005kbps 6f/GOP  25.00fps");

    // Tables a damaged file may hold, and a clip without a frame rate: no figure.
    ASSERT_TRUE(under.reader.Open());
    struct Damage {
        const char* what;
        void (*apply)(XavcTables& tables, std::int64_t fileSize);
        double clipFrameRate;
    };
    const Damage damages[] = {
        {"a GOP no camera writes", [](XavcTables& t, std::int64_t) { t.xavcSamplesPerChunk = 50000; }, 25.0},
        {"no frame rate", [](XavcTables&, std::int64_t) {}, 0.0},
        {"sizes beyond the file", [](XavcTables& t, std::int64_t size) { t.xavcVideoSizeTable = size - 8; }, 25.0},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // A fresh copy of the tables is made each time, so one damage does not carry into the next
        // case.
        XavcTables tables = under.xavc.Tables();
        damage.apply(tables, under.reader.Size());
        EXPECT_FALSE(MeasureXavcBitrate(under.reader, tables, damage.clipFrameRate).has_value());
    }
    under.reader.Close();
}

}  // namespace
}  // namespace lumetrak
