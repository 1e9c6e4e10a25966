#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "fixtures/ClipUnderTest.h"
#include "fixtures/TransportStreamBuilder.h"
#include "ts/PacketScanner.h"

namespace lumetrak {
namespace {

using fixtures::CamcorderClip;
using fixtures::CamcorderClipOptions;
using fixtures::ClipUnderTest;
using fixtures::StreamUnderTest;
using fixtures::RecordingDataAt;

std::vector<fixtures::RecordingEntry> SonyEntriesFor(int displayIndex)
{
    fixtures::SonyLikeValues values;
    fixtures::AdvanceSeconds(values, displayIndex);
    return fixtures::SonyLikeEntries(values);
}

CamcorderClipOptions SonyClip()
{
    CamcorderClipOptions options;
    options.entries = SonyEntriesFor;
    return options;
}

struct DetectionCase {
    std::string name;
    CamcorderClipOptions options;
    bool fieldCoded;
    std::int32_t metadataFoundAt;
};

void PrintTo(const DetectionCase& c, std::ostream* out) { *out << c.name; }

std::vector<DetectionCase> DetectionCases()
{
    std::vector<DetectionCase> cases;
    auto add = [&](std::string name, auto adjust, bool fieldCoded, std::int32_t foundAt) {
        CamcorderClipOptions options = SonyClip();
        adjust(options);
        cases.push_back({std::move(name), options, fieldCoded, foundAt});
    };
    add("FrameCodedWithBPicturesMetadataAtIAndP", [](auto&) {}, false, 3);
    add("FrameCodedMetadataAtIOnly", [](auto& o) { o.recordingDataAt = RecordingDataAt::IPictures; }, false, 1);
    add("FrameCodedMetadataAtPOnly", [](auto& o) { o.recordingDataAt = RecordingDataAt::PPictures; }, false, 2);
    add("FrameCodedWithoutBPictures", [](auto& o) { o.bPictures = 0; }, false, 3);
    // Field-coded detection never searches the P picture's metadata.
    // Fields big enough that the 100 packets skipped after the I field stay inside it, as in
    // any real recording.
    add("FieldCoded", [](auto& o) { o.fieldCoded = true; o.bPictures = 0; o.packetsPerPicture = 60; }, true, 3);
    return cases;
}

class ATransportStreamDetection : public testing::TestWithParam<DetectionCase> {};

TEST_P(ATransportStreamDetection, recognisesTheCodingAndWhereMetadataSits)
{
    const DetectionCase& c = GetParam();
    StreamUnderTest under(fixtures::BuildTransportStream(CamcorderClip(c.options)));
    ASSERT_TRUE(under.Detect());
    EXPECT_TRUE(under.session.formatRecognised);
    const StreamTiming& timing = under.stream.Timing();
    EXPECT_EQ(timing.FieldCoded(), c.fieldCoded);
    EXPECT_EQ(under.stream.Search().metadataFoundAt, c.metadataFoundAt);
    EXPECT_GT(timing.packetsPerPicture, 0u);
    EXPECT_NEAR(timing.clipStartTime, c.options.baseTime, 1e-6);
    if (c.fieldCoded)
        EXPECT_NEAR(timing.pictureInterval, 0.02, 1e-6);
    else
        EXPECT_GE(timing.pictureInterval, 0.04 - 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Clips, ATransportStreamDetection, testing::ValuesIn(DetectionCases()),
                         [](const auto& info) { return info.param.name; });

// Each case's file is written when its test runs: the table is made in every test process.
struct RefusalCase {
    std::string name;
    std::function<std::vector<std::uint8_t>()> bytes;
    ClipRefusal refusal;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::uint8_t> WithMagic(std::vector<std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic)
{
    std::copy(magic.begin(), magic.end(), bytes.begin());
    return bytes;
}

// A field-coded stream whose packets lose their sync behind its first frame, where detection's
// third scan measures the pictures' packets: refused at opening, not opened to fail at every
// refresh.
std::vector<std::uint8_t> FieldCodedLosingSyncAfterItsFirstFrame()
{
    CamcorderClipOptions options = SonyClip();
    options.fieldCoded = true;
    options.bPictures = 0;
    options.packetsPerPicture = 60;
    fixtures::BuiltClip built = fixtures::BuildClip(CamcorderClip(options));
    constexpr std::size_t kSyncAt = 4;  // behind the arrival header
    for (std::size_t at = built.pictures.at(2).firstPacket * fixtures::kPacketSize + kSyncAt; at < built.bytes.size();
         at += fixtures::kPacketSize)
        built.bytes[at] = 0x00;
    return built.bytes;
}

// One I picture is a clip only when it carries recording data.
std::vector<std::uint8_t> OneIPictureWithoutRecordingData()
{
    CamcorderClipOptions onlyI = SonyClip();
    onlyI.frames = 1;
    onlyI.entries = nullptr;
    return fixtures::BuildTransportStream(CamcorderClip(onlyI));
}

std::vector<std::uint8_t> PesStartsWithPtsOnly()
{
    fixtures::ClipDescription ptsOnly = CamcorderClip(SonyClip());
    for (auto& picture : ptsOnly.pictures)
        picture.withDts = false;
    return fixtures::BuildTransportStream(ptsOnly);
}

std::vector<std::uint8_t> TextFile()
{
    const std::string text = "This is a text file, not a clip.\nIt has a few lines.\n";
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> XavcBrandWithoutItsBoxes()
{
    std::vector<std::uint8_t> xavcHeader(400, 0);
    const std::uint8_t ftyp[] = {0, 0, 0, 0x1C, 'f', 't', 'y', 'p', 'X', 'A', 'V', 'C'};
    std::copy(std::begin(ftyp), std::end(ftyp), xavcHeader.begin());
    return xavcHeader;
}

std::vector<RefusalCase> RefusalCases()
{
    return {
        {"EmptyFile", [] { return std::vector<std::uint8_t>{}; }, ClipRefusal::Empty},
        {"TextFile", TextFile, ClipRefusal::NoSyncByte},
        {"ThreeBytes", [] { return std::vector<std::uint8_t>{0x47, 0x40, 0x00}; }, ClipRefusal::TooShort},
        {"OnlyOneIPictureWithoutRecordingData", OneIPictureWithoutRecordingData, ClipRefusal::NoPPicture},
        {"FieldCodedLosingSyncAfterItsFirstFrame", FieldCodedLosingSyncAfterItsFirstFrame, ClipRefusal::NoSyncByte},
        {"PesStartsWithPtsOnly", PesStartsWithPtsOnly, ClipRefusal::NoIPicture},
        // A JPEG signature the still reader refuses goes on to the transport-stream attempt.
        {"JpegSignatureOnAStream",
         [] { return WithMagic(fixtures::BuildTransportStream(CamcorderClip(SonyClip())), {0xFF, 0xD8, 0xFF, 0xE1}); },
         ClipRefusal::None},
        // The XAVC brand is never tried as a transport stream.
        {"XavcBrandWithoutItsBoxes", XavcBrandWithoutItsBoxes, ClipRefusal::NotXavc},
    };
}

class ARefusedClip : public testing::TestWithParam<RefusalCase> {};

TEST_P(ARefusedClip, isNotRecognisedAndSaysWhy)
{
    const RefusalCase& c = GetParam();
    const std::vector<std::uint8_t> bytes = c.bytes();
    ClipUnderTest under(bytes);
    if (c.refusal == ClipRefusal::None) {
        // The arrival header is not part of the transport packets: the stream is still read.
        EXPECT_TRUE(under.clip);
        return;
    }
    EXPECT_FALSE(under.clip);
    EXPECT_EQ(under.refusal, c.refusal);
    // Not recognised: the next opening detects again from the start, with the same answer.
    ClipUnderTest again(bytes);
    EXPECT_EQ(again.refusal, c.refusal);
}

INSTANTIATE_TEST_SUITE_P(Files, ARefusedClip, testing::ValuesIn(RefusalCases()),
                         [](const auto& info) { return info.param.name; });

TEST(ATransportStream, isDetectedWhateverItsFirstArrivalHeaderLooksLike)
{
    for (std::uint32_t seed : {0x18u, 0x1Cu, 0xFFD8FFE0u}) {
        fixtures::ClipDescription description = CamcorderClip(SonyClip());
        description.arrivalHeaderSeed = seed;
        ClipUnderTest under(fixtures::BuildTransportStream(description));
        EXPECT_TRUE(under.clip) << std::hex << seed;
    }
}

TEST(ATransportStream, isReadAcrossAudioOtherPidsAndAdaptationFields)
{
    fixtures::ClipDescription description = CamcorderClip(SonyClip());
    description.audioAfterPictures = true;
    description.otherPidPackets = 2;
    description.adaptationField = true;
    StreamUnderTest under(fixtures::BuildTransportStream(description));
    ASSERT_TRUE(under.ShowFrame(0));
    ASSERT_TRUE(under.record.camcorder.recorded.has_value());
    EXPECT_EQ(under.record.camcorder.recorded->year, 0x2014);
    EXPECT_EQ(under.record.camcorder.model, "HDR-CX550VE");
}

}  // namespace
}  // namespace lumetrak
