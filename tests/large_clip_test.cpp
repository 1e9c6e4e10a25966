/*
 * Builds a transport stream larger than 4 GiB from two written stretches, the clip's first and
 * last 60 frames, with a hole between, then checks that seeks cross the 32-bit offset boundary in
 * both directions. Each frame's recording clock stands one second past the previous frame's, so
 * the decoded recording time tells which frame a seek reached. SetUp writes the file and TearDown
 * removes it; each seek reopens the stream and ends the refresh after decoding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "fixtures/ClipUnderTest.h"
#include "fixtures/TransportStreamBuilder.h"
#include "ts/TransportPacket.h"

namespace lumetrak {
namespace {

constexpr int kPacketsPerPicture = 650;  // a 24 Mbit/s camcorder at 25 frames/s
constexpr int kLeadingPackets = 2;
constexpr int kGop = 12;
constexpr int kFramesWritten = 60;  // at the start and at the end of the clip; a hole between
constexpr int kFrames = 36000;  // 24 minutes: 4.5 GB

// Two decimal digits per byte, e.g. 0x59 gives 5 * 10 + 9 = 59.
int Bcd(std::uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); }

int DecodedSecondOfDay(const RecordingData& record)
{
    const BcdDateTime recorded = record.camcorder.recorded.value_or(BcdDateTime{});
    return Bcd(recorded.hour) * 3600 + Bcd(recorded.minute) * 60 + Bcd(recorded.second);
}

// One stretch of the clip from firstFrame on, timestamps and recording times continuing the
// whole clip's: the recording clock advances one second per frame so the frame can be told.
std::vector<std::uint8_t> Stretch(int firstFrame, int leadingPackets)
{
    fixtures::CamcorderClipOptions options;
    options.frames = kFramesWritten;
    options.bPictures = 0;
    options.gopLength = kGop;
    options.packetsPerPicture = kPacketsPerPicture;
    options.iPictureSizeFactor = 1;
    // Timestamps continue from frame 0; the tail's first frame 35940 starts at 1.0 + 1437.6 =
    // 1438.6 s.
    options.baseTime = 1.0 + firstFrame / 25.0;
    options.entries = [firstFrame](int displayIndex) {
        fixtures::SonyLikeValues values;
        fixtures::AdvanceSeconds(values, firstFrame + displayIndex);
        return fixtures::SonyLikeEntries(values);
    };
    fixtures::ClipDescription description = fixtures::CamcorderClip(options);
    // Only the head carries the leading packets, so the tail's pictures land where PictureOffset
    // places them.
    description.leadingPackets = leadingPackets;
    return fixtures::BuildTransportStream(description);
}

std::int64_t PictureOffset(int frame)
{
    // Widened before multiplying: frame 35940 gives (2 + 35940 * 650) * 192 = 4,485,312,384, past
    // what 32 bits hold.
    return static_cast<std::int64_t>(kLeadingPackets + static_cast<std::int64_t>(frame) * kPacketsPerPicture) * 192;
}

class AClipLargerThanFourGigabytes : public testing::Test {
protected:
    void SetUp() override
    {
        path_ = std::filesystem::temp_directory_path() / ("lumetrak-large-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".m2ts");
        const std::vector<std::uint8_t> head = Stretch(0, kLeadingPackets);
        const std::vector<std::uint8_t> tail = Stretch(kFrames - kFramesWritten, 0);
        std::ofstream file(path_, std::ios::binary);
        file.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
        // The stretch between is left a hole: the seek must jump over it, never read it.
        file.seekp(PictureOffset(kFrames - kFramesWritten));
        file.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
        ASSERT_TRUE(file.good());
    }

    void TearDown() override { std::filesystem::remove(path_); }

    std::filesystem::path path_;
};

TEST_F(AClipLargerThanFourGigabytes, isSoughtToItsLastFramesAndBackToTheStart)
{
    ASSERT_GT(std::filesystem::file_size(path_), std::uintmax_t{1} << 32);
    fixtures::StreamUnderTest under(path_);
    ASSERT_TRUE(under.Detect());
    ASSERT_TRUE(under.OpenStream());
    EXPECT_EQ(under.session.reader.Size(), static_cast<std::int64_t>(std::filesystem::file_size(path_)));
    under.EndRefresh();

    const int baseSecond = 14 * 3600 + 22 * 60 + 5;
    // End, near the end, back to the start, then the end again, so seeks run both forwards and
    // backwards.
    for (int frame : {kFrames - 40, kFrames - 2, 30, kFrames - 25}) {
        ASSERT_TRUE(under.OpenStream());
        ASSERT_TRUE(under.stream.SeekToFrame(frame, under.clipFrameRate)) << frame;
        under.stream.DecodeRecordingMetadata(under.record);
        const int reached = DecodedSecondOfDay(under.record) - baseSecond;
        // 51725 + 35960 passes 86400, so the recording clock crosses midnight near the end;
        // comparing within one day keeps such frames comparable.
        const int reachedOfDay = ((reached % 86400) + 86400) % 86400;
        const int wantedOfDay = frame % 86400;
        EXPECT_LE(std::abs(reachedOfDay - wantedOfDay), std::lround(under.stream.SeekTolerance() * 25.0)) << frame;
        // Every frame above 1000 tested here lies beyond 4 GiB.
        EXPECT_GT(under.session.reader.Position(), frame > 1000 ? std::int64_t{1} << 32 : 0) << frame;
        under.EndRefresh();
    }
}

}  // namespace
}  // namespace lumetrak
