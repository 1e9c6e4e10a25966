#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/ClipSession.h"
#include "core/Limits.h"
#include "core/ClipSource.h"
#include "core/RecordingData.h"
#include "fixtures/ClipUnderTest.h"
#include "fixtures/TransportStreamBuilder.h"
#include "ts/PacketScanner.h"
#include "ts/TransportPacket.h"

namespace lumetrak {
namespace {

using fixtures::BuildClip;
using fixtures::BuiltClip;
using fixtures::CamcorderClip;
using fixtures::CamcorderClipOptions;
using fixtures::ClipDescription;
using fixtures::StreamUnderTest;
using fixtures::RecordingEntry;

using Bytes = std::vector<std::uint8_t>;
using Entries = std::vector<RecordingEntry>;

constexpr std::size_t kPacket = fixtures::kPacketSize;
// In a picture's first packet: transport header, PES header with PTS and DTS, delimiter.
constexpr std::size_t kBehindDelimiter = 4 + 19 + 6;
// 00 00 00 01 06 05, then the payload size.
constexpr std::size_t kSizeBehindSeiStart = 6;
// Bytes 188..191 of a block are the next packet's arrival header.
constexpr std::size_t kLastPayloadByte = 187;

constexpr std::size_t PaddingPuttingSizeAt(std::size_t index) { return index - kBehindDelimiter - kSizeBehindSeiStart; }

RecordingEntry Entry(std::uint8_t tag, std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4)
{
    return {tag, {d1, d2, d3, d4}};
}

// A short block without two zero bytes in a row: the stream holds it without emulation prevention,
// so its payload size tells exactly where it ends. The focus byte is its very last byte.
Entries ShortBlock()
{
    return {Entry(0x18, 0x02, 0x20, 0x14, 0x05), Entry(0x19, 0x03, 0x14, 0x22, 0x05),
            Entry(0x71, 0x01, 0x3F, 0x08, 0xFF), Entry(0x70, 0x0C, 0x01, 0x1F, 0x8A)};
}
constexpr std::size_t kShortBlockPayload = 16 + 5 + 4 * 5;
constexpr std::size_t kShortBlockEndingOnTheLastPayloadByte = kLastPayloadByte - kShortBlockPayload;

// Where the payload-size byte of a picture's recording SEI landed: the packet counted from the
// PES start, and the index in the block the reader holds for that packet.
struct BlockPosition {
    std::size_t packet = 0;
    std::size_t index = 0;

    bool operator==(const BlockPosition&) const = default;
};

void PrintTo(const BlockPosition& p, std::ostream* out) { *out << "packet " << p.packet << " index " << p.index; }

BlockPosition SizeBytePosition(const fixtures::PictureLayout& picture)
{
    const std::size_t offset = picture.recordingSizeOffset.value_or(0) - 4;
    return {offset / kPacket - picture.firstPacket, offset % kPacket};
}

CamcorderClipOptions ClipWith(Entries (*entries)())
{
    CamcorderClipOptions options;
    options.entries = [entries](int) { return entries(); };
    return options;
}

Entries SonyBlock() { return fixtures::SonyLikeEntries(fixtures::SonyLikeValues{}); }

struct SeiPlacement {
    std::string name;
    Entries (*entries)();
    std::size_t seiPadding;
    bool otherSeiFirst;
    BlockPosition sizeByte;
};

void PrintTo(const SeiPlacement& c, std::ostream* out) { *out << c.name; }

BuiltClip PlacedClip(Entries (*entries)(), std::size_t seiPadding, bool otherSeiFirst)
{
    ClipDescription description = CamcorderClip(ClipWith(entries));
    for (fixtures::Picture& picture : description.pictures) {
        picture.seiPadding = seiPadding;
        picture.otherSeiFirst = otherSeiFirst;
    }
    return BuildClip(description);
}

// Frame 0 shown from a clip: its decoded record.
RecordingData RecordOfFrame0(const Bytes& bytes)
{
    StreamUnderTest under(bytes);
    EXPECT_TRUE(under.ShowFrame(0));
    return under.record;
}

class ARecordingSei : public testing::TestWithParam<SeiPlacement> {};

TEST_P(ARecordingSei, decodesTheSameWhereverItSitsInThePicture)
{
    const SeiPlacement& c = GetParam();
    const BuiltClip placed = PlacedClip(c.entries, c.seiPadding, c.otherSeiFirst);
    ASSERT_EQ(SizeBytePosition(placed.pictures[0]), c.sizeByte);
    const RecordingData reference = RecordOfFrame0(PlacedClip(c.entries, 0, false).bytes);
    ASSERT_TRUE(reference.camcorder.recorded.has_value());
    ASSERT_EQ(reference.camcorder.recorded->year, 0x2014);

    EXPECT_EQ(RecordOfFrame0(placed.bytes).camcorder, reference.camcorder);
}

// The recording SEI starts kBehindDelimiter + padding (+ 40 bytes of the other SEI) into the packet.
INSTANTIATE_TEST_SUITE_P(Placements, ARecordingSei, testing::Values(
    SeiPlacement{"RightBehindTheDelimiter", SonyBlock, 0, false, {0, 35}},
    SeiPlacement{"BehindAnotherUserDataSei", SonyBlock, 0, true, {0, 75}},
    SeiPlacement{"WithItsUuidAcrossThePacketEnd", SonyBlock, 145, false, {0, 180}},
    SeiPlacement{"WithItsSizeOnTheLastPayloadByte", SonyBlock, 152, false, {0, 187}},
    SeiPlacement{"WithItsSizeInTheNextPacket", SonyBlock, 153, false, {1, 4}},
    SeiPlacement{"BehindAStartCodeSplitAfterTwoZeros", SonyBlock, 157, false, {1, 8}},
    SeiPlacement{"BehindAStartCodeSplitBeforeItsOne", SonyBlock, 156, false, {1, 7}},
    SeiPlacement{"BehindAnotherSeiRunningPastThePacketEnd", SonyBlock, 135, true, {1, 26}},
    SeiPlacement{"EndingOnTheLastPayloadByte", ShortBlock, PaddingPuttingSizeAt(kShortBlockEndingOnTheLastPayloadByte),
                 false, {0, kShortBlockEndingOnTheLastPayloadByte}},
    SeiPlacement{"EndingOneByteIntoTheNextPacket", ShortBlock,
                 PaddingPuttingSizeAt(kShortBlockEndingOnTheLastPayloadByte + 1), false,
                 {0, kShortBlockEndingOnTheLastPayloadByte + 1}}),
    [](const auto& info) { return info.param.name; });

TEST(ARecordingSei, withTheFullSonyBlockGivesItsKnownValues)
{
    const CamcorderRecording recording = RecordOfFrame0(PlacedClip(SonyBlock, 0, false).bytes).camcorder;
    EXPECT_EQ(recording.recorded, (BcdDateTime{0x2014, 0x05, 0x03, 0x14, 0x22, 0x05}));
    EXPECT_EQ(recording.utcOffsetMinutes, 60);
    EXPECT_TRUE(recording.cameraPack);
    EXPECT_EQ(recording.aperture.fNumberHundredths, 280u);
    EXPECT_EQ(recording.maker, CameraMaker::Sony);
    EXPECT_TRUE(recording.gpsFix);
    ASSERT_TRUE(recording.gps.has_value());
    EXPECT_NEAR(recording.gps->latitude.SignedDegrees().value_or(0), 35.0 + 39.0 / 60 + 30.89 / 3600, 1e-9);
    EXPECT_NEAR(recording.gps->longitude.SignedDegrees().value_or(0), 139.0 + 44.0 / 60 + 43.56 / 3600, 1e-9);
    ASSERT_TRUE(recording.gps->altitude.has_value());
    EXPECT_EQ(recording.gps->altitude->SignedMetres(), 25.0);
    EXPECT_EQ(recording.model, "HDR-CX550VE");
}

struct EntryCountCase {
    std::string name;
    std::uint8_t entryCount;
    bool metadataFound;
};

void PrintTo(const EntryCountCase& c, std::ostream* out) { *out << c.name; }

class ARecordingSeiWithFewEntries : public testing::TestWithParam<EntryCountCase> {};

TEST_P(ARecordingSeiWithFewEntries, endsTheSearchWithoutMetadataBelowTwo)
{
    const EntryCountCase& c = GetParam();
    ClipDescription description = CamcorderClip(ClipWith(ShortBlock));
    for (fixtures::Picture& picture : description.pictures)
        picture.entryCountOverride = c.entryCount;
    StreamUnderTest under(BuildClip(description).bytes);

    ASSERT_TRUE(under.ShowFrame(0));

    const MetadataSearch& search = under.stream.Search();
    const CamcorderRecording& recording = under.record.camcorder;
    EXPECT_EQ(search.metadataFoundAt, c.metadataFound ? 3 : 0);
    EXPECT_EQ(recording.recorded.has_value(), c.metadataFound);
    // Two entries are the date and the time: no camera pack is reached in any case.
    EXPECT_FALSE(recording.cameraPack);
    EXPECT_FALSE(recording.focalLengthMillimetres.has_value());
    EXPECT_EQ(recording.model, "");
}

INSTANTIATE_TEST_SUITE_P(Counts, ARecordingSeiWithFewEntries, testing::Values(
    EntryCountCase{"NoEntry", 0, false},
    EntryCountCase{"OneEntry", 1, false},
    EntryCountCase{"TwoEntries", 2, true}),
    [](const auto& info) { return info.param.name; });

// Data bytes 00 00 00 carry an emulation-prevention byte in the stream (00 00 03 00); the
// entries are read with it removed. A stream written without it is read as it stands.
struct StreamWalkCase {
    std::string name;
    Entries entries;
    bool emulationPrevention;
    double framesPerSecond;
    CameraMaker maker;
    std::uint32_t shutterDenominator;
    bool gpsFix;
};

void PrintTo(const StreamWalkCase& c, std::ostream* out) { *out << c.name; }

class AMetadataWalkOnAStream : public testing::TestWithParam<StreamWalkCase> {};

TEST_P(AMetadataWalkOnAStream, readsTheEntriesAsTheyStandInTheStream)
{
    const StreamWalkCase& c = GetParam();
    CamcorderClipOptions options;
    options.framesPerSecond = c.framesPerSecond;
    options.gopLength = 24;
    // Pictures large enough that detection meets two B pictures in a row and measures the frame interval.
    options.packetsPerPicture = 30;
    options.entries = [&c](int) { return c.entries; };
    ClipDescription description = CamcorderClip(options);
    description.emulationPrevention = c.emulationPrevention;
    StreamUnderTest under(BuildClip(description).bytes, c.framesPerSecond);

    ASSERT_TRUE(under.ShowFrame(0));
    ASSERT_NEAR(under.stream.Timing().pictureInterval, 1.0 / c.framesPerSecond, 1e-6);

    const CamcorderRecording& recording = under.record.camcorder;
    ASSERT_TRUE(recording.recorded.has_value());
    EXPECT_EQ(recording.recorded->year, 0x2014);
    EXPECT_EQ(recording.recorded->second, 0x05);
    EXPECT_EQ(recording.maker, c.maker);
    EXPECT_EQ(recording.exposureTime, (Rational{1, c.shutterDenominator}));
    EXPECT_EQ(recording.gpsFix, c.gpsFix);
}

Entries PanasonicLikeBlock(std::uint8_t utcSeconds)
{
    return {Entry(0x18, 0x02, 0x20, 0x14, 0x05), Entry(0x19, 0x03, 0x14, 0x22, 0x05),
            Entry(0x7F, 0xFF, 0xFF, 113, 0x00),  Entry(0xBC, 0x00, 0x1E, 0x00, 0x01),
            Entry(0xBD, 0x00, utcSeconds, 0x00, 0x01), Entry(0xBE, 'A', 0x00, 0x00, 0x00),
            Entry(0xBF, '3', 0x00, 0x00, 0x00),    Entry(0xE0, 0x01, 0x03, 0x03, 0x45)};
}

Entries ZeroEntryBeforeTheDate()
{
    return {Entry(0x14, 0x00, 0x00, 0x00, 0x00), Entry(0x18, 0x02, 0x20, 0x14, 0x05),
            Entry(0x19, 0x03, 0x14, 0x22, 0x05), Entry(0x7F, 0xFF, 0xFF, 113, 0x00), Entry(0xE0, 0x01, 0x08, 0x30, 0x01)};
}

INSTANTIATE_TEST_SUITE_P(Blocks, AMetadataWalkOnAStream, testing::Values(
    // Shutter code 113 is 1/498 s on the Sony table; the Panasonic camera's 113 at 50p is halved to
    // 56, 1/500 s on its own table.
    StreamWalkCase{"ZeroEntryBeforeTheDateWithEmulationPrevention", ZeroEntryBeforeTheDate(), true, 25.0, CameraMaker::Sony, 498, false},
    StreamWalkCase{"ZeroEntryBeforeTheDateWithoutEmulationPrevention", ZeroEntryBeforeTheDate(), false, 25.0, CameraMaker::Sony, 498,
                   false},
    // As in the Panasonic sample: UTC seconds 0 need an emulation-prevention byte before the maker.
    StreamWalkCase{"ZeroUtcSecondsBeforeTheMakerEntry", PanasonicLikeBlock(0), true, 50.0, CameraMaker::Panasonic, 500, true},
    StreamWalkCase{"NonzeroUtcSecondsBeforeTheMakerEntry", PanasonicLikeBlock(42), true, 50.0, CameraMaker::Panasonic, 500, true}),
    [](const auto& info) { return info.param.name; });

// panasonic_50p_ip.m2ts (x264 pictures with recording data inserted, see the samples' README).
// While the GPS clock (0xBD) stands at second 0, its data carry an emulation-prevention byte; one
// second later they do not, and the P pictures' SEI runs past the packet end. The maker entry
// behind it is read either way, on I and on P pictures.
TEST(ThePanasonicSampleMetadata, showsTheMakerWhateverBytesStandBeforeIt)
{
    const std::filesystem::path sample = std::filesystem::path(LUMETRAK_SAMPLES_DIR) / "panasonic_50p_ip.m2ts";
    const Bytes bytes = fixtures::ReadFile(sample);
    if (bytes.empty())
        GTEST_SKIP() << "no sample at " << sample;

    struct Frame {
        std::int32_t frame;
        std::uint8_t recordingSecond;  // moves on with the GPS clock
        std::uint8_t reachedType;
    };
    const Frame frames[] = {{0, 0x00, kIPicture}, {56, 0x01, kPPicture}};
    StreamUnderTest under(bytes, 50.0);
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.frame);
        ASSERT_TRUE(under.ShowFrame(f.frame));
        const CamcorderRecording& recording = under.record.camcorder;
        ASSERT_EQ(under.stream.Marks().lastPictureType, f.reachedType);
        ASSERT_TRUE(recording.recorded.has_value());
        EXPECT_EQ(recording.recorded->second, f.recordingSecond);
        EXPECT_EQ(recording.maker, CameraMaker::Panasonic);
        EXPECT_TRUE(recording.gpsFix);
        EXPECT_EQ(recording.exposureTime, (Rational{1, 500}));
    }
}

TEST(APictureWithoutMetadata, showsTheNearestPictureBeforeItThatHasSome)
{
    CamcorderClipOptions options;
    options.entries = [](int displayIndex) { return displayIndex == 0 ? SonyBlock() : Entries{}; };
    StreamUnderTest under(BuildClip(CamcorderClip(options)).bytes);
    ASSERT_TRUE(under.ShowFrame(30));
    EXPECT_EQ(under.stream.ReachedPictureTime(), 0.0);
    EXPECT_EQ(under.record.camcorder.model, "HDR-CX550VE");
    ASSERT_TRUE(under.record.camcorder.recorded.has_value());
    EXPECT_EQ(under.record.camcorder.recorded->second, 0x05);
}

}  // namespace
}  // namespace lumetrak
