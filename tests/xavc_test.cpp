/*
 * Exercises the XAVC path. BuildXavcClip writes an ISO base media clip whose metadata track holds
 * one camcorder record per video frame, and the tests open it through ClipUnderTest, XavcUnderTest
 * or Clip::Open over a ClipSource. Records are checked frame by frame across chunk boundaries,
 * field by field, and as composed display lines. Malformed files must be refused as NotXavc
 * without any transport-stream read. Boxes built by hand pin down where the frame rate comes from,
 * and sources that log every read check that the recording-data scan reads only what it needs and
 * agrees with per-frame refreshes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <variant>

#include "core/BufferedClipSource.h"
#include "fixtures/ClipUnderTest.h"
#include "fixtures/XavcBuilder.h"
#include "mp4/TrackTiming.h"
#include "mp4/XavcFrameRecord.h"
#include "present/DisplayComposer.h"

namespace lumetrak {
namespace {

using fixtures::BuildXavcClip;
using fixtures::ClipUnderTest;
using fixtures::XavcUnderTest;
using fixtures::XavcClipDescription;
using fixtures::XavcRecordValues;

// Packs two decimal digits into one byte, so 59 becomes 5 × 16 + 9 = 0x59. It fits values 0 to 99
// only.
std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>((value / 10) * 16 + value % 10); }

// Every frame's record differs, so that a record read from the wrong frame shows.
XavcRecordValues RecordOfFrame(std::uint8_t layoutByte, std::uint8_t byte7, int frame)
{
    XavcRecordValues values;
    values.layoutByte = layoutByte;
    values.byte7 = byte7;
    // The shutter is 1/(50 + frame), the gain frame % 7 dB written in hundredths, and the
    // stabiliser byte alternates. The date's seconds are frame % 60 in BCD.
    values.shutterDenominator = static_cast<std::uint16_t>(50 + frame);
    values.gainX100 = static_cast<std::uint16_t>(100 * (frame % 7));
    values.stabiliser = static_cast<std::uint8_t>(frame % 2);
    values.dateTime[6] = Bcd(frame % 60);
    return values;
}

// One record layout. The layout byte and byte 7 go into every record, and pictureProfile is
// whether the decoded recording must report a picture profile.
struct LayoutCase {
    std::string name;
    std::uint8_t layoutByte;
    std::uint8_t byte7;
    bool pictureProfile;
};

// Lets gtest print the parameter by its name.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class AnXavcClipOfLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(AnXavcClipOfLayout, isReadFrameByFrameAcrossItsChunks)
{
    const LayoutCase& c = GetParam();
    XavcClipDescription description;
    description.frames = 30;
    description.gopLength = 12;
    // The lambda captures c by reference, which stays valid while BuildXavcClip calls it.
    description.record = [&c](int frame) { return RecordOfFrame(c.layoutByte, c.byte7, frame); };
    const std::vector<std::uint8_t> bytes = BuildXavcClip(description);
    const ClipUnderTest opened(bytes);
    ASSERT_TRUE(opened.clip);
    EXPECT_EQ(opened.clip->Kind(), ClipKind::Xavc);
    // The 30 frames are numbered 0 to 29.
    EXPECT_EQ(opened.clip->LastFrame(), 29);
    XavcUnderTest under(bytes);
    ASSERT_TRUE(under.ReadTables());
    EXPECT_EQ(under.xavc.Tables().xavcFrameCount, 30u);
    // These frames lie on both sides of each 12-frame chunk boundary, plus the last frame, in a
    // clip whose chunks hold 12, 12 and 6 records.
    for (int frame : {0, 1, 11, 12, 13, 23, 24, 29}) {
        ASSERT_TRUE(under.ShowFrame(frame)) << frame;
        const CamcorderRecording& recording = under.record.camcorder;
        const std::uint32_t shutter = static_cast<std::uint32_t>(50 + frame);
        // The decoded exposure time is 1 over the shutter denominator written for this very frame.
        EXPECT_EQ(recording.exposureTime, (Rational{1, shutter})) << frame;
        EXPECT_EQ(recording.gainDb, frame % 7) << frame;
        // A stabiliser byte of 0, written on even frames, reads as on.
        EXPECT_EQ(recording.stabiliserOn, frame % 2 == 0) << frame;
        ASSERT_TRUE(recording.recorded.has_value());
        EXPECT_EQ(recording.recorded->second, Bcd(frame % 60)) << frame;
        // Year, month, aperture f/2.0, white balance and the camera pack come from the record's
        // defaults, the same in every frame.
        EXPECT_EQ(recording.recorded->year, 0x2026) << frame;
        EXPECT_EQ(recording.recorded->month, 0x12) << frame;
        EXPECT_EQ(recording.aperture.fNumberHundredths, 200u) << frame;
        EXPECT_EQ(recording.whiteBalance, WhiteBalance::Auto) << frame;
        EXPECT_TRUE(recording.cameraPack) << frame;
        EXPECT_EQ(recording.pictureProfile, c.pictureProfile) << frame;
    }
    // Frame 30 lies past the last frame, so ShowFrame fails.
    EXPECT_FALSE(under.ShowFrame(30));
}

// Only layout 0xC9 is expected to report a picture profile. 0xAD is tried with and without byte 7,
// and 0x42 is a layout byte not among the others.
INSTANTIATE_TEST_SUITE_P(Layouts, AnXavcClipOfLayout,
                         testing::Values(LayoutCase{"A7", 0xA7, 0, false}, LayoutCase{"ADWithVariant", 0xAD, 0x37, false},
                                         LayoutCase{"ADWithoutVariant", 0xAD, 0x00, false},
                                         LayoutCase{"B5", 0xB5, 0, false}, LayoutCase{"BB", 0xBB, 0, false},
                                         LayoutCase{"C9", 0xC9, 0, true}, LayoutCase{"CF", 0xCF, 0, false},
                                         LayoutCase{"Other", 0x42, 0, false}),
                         [](const auto& info) { return info.param.name; });

// One decoded field: the record to write, and the aperture, gain, white balance and exposure mode
// expected from it.
struct FieldCase {
    std::string name;
    XavcRecordValues values;
    std::uint32_t fNumberHundredths;
    std::int32_t gainDb;
    WhiteBalance whiteBalance;
    ExposureMode exposureMode;
};

void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

// adjust is any callable taking the record. It changes only what a case tests, and everything else
// stays at defaults that decode as f/2.0, 6 dB, auto white balance and auto exposure.
FieldCase Field(std::string name, auto adjust, std::uint32_t fNumber, std::int32_t gain, WhiteBalance whiteBalance,
                ExposureMode exposure)
{
    XavcRecordValues values;
    adjust(values);
    return {std::move(name), values, fNumber, gain, whiteBalance, exposure};
}

std::vector<FieldCase> FieldCases()
{
    // A gain of 50 hundredths decodes to 0 dB. An exposure byte of 9 falls back to Auto, and a
    // white-balance pair of (0, 9) gives Unknown.
    return {
        Field("ApertureSixteen", [](auto& v) { v.apertureValue = 0x8000; }, 1600, 6, WhiteBalance::Auto, ExposureMode::Auto),
        Field("ApertureTwo", [](auto& v) { v.apertureValue = 0xE000; }, 200, 6, WhiteBalance::Auto, ExposureMode::Auto),
        Field("GainBelowOneDecibel", [](auto& v) { v.gainX100 = 50; }, 200, 0, WhiteBalance::Auto, ExposureMode::Auto),
        Field("WhiteBalanceManual", [](auto& v) { v.whiteBalanceFirst = 3; }, 200, 6, WhiteBalance::Manual, ExposureMode::Auto),
        Field("WhiteBalanceIndoor", [](auto& v) { v.whiteBalanceFirst = 0; v.whiteBalanceSecond = 1; }, 200, 6,
              WhiteBalance::Indoor, ExposureMode::Auto),
        Field("WhiteBalanceOutdoor", [](auto& v) { v.whiteBalanceFirst = 0; v.whiteBalanceSecond = 4; }, 200, 6,
              WhiteBalance::Outdoor, ExposureMode::Auto),
        Field("WhiteBalanceKelvin", [](auto& v) { v.whiteBalanceFirst = 2; v.whiteBalanceSecond = 6; }, 200, 6,
              WhiteBalance::ColourTemperature, ExposureMode::Auto),
        Field("WhiteBalanceUnknown", [](auto& v) { v.whiteBalanceFirst = 0; v.whiteBalanceSecond = 9; }, 200, 6,
              WhiteBalance::Unknown, ExposureMode::Auto),
        Field("ExposureManual", [](auto& v) { v.exposureByte = 1; }, 200, 6, WhiteBalance::Auto, ExposureMode::Manual),
        Field("ExposureAperturePriority", [](auto& v) { v.exposureByte = 4; }, 200, 6, WhiteBalance::Auto,
              ExposureMode::AperturePriority),
        Field("ExposureShutterPriority", [](auto& v) { v.exposureByte = 5; }, 200, 6, WhiteBalance::Auto,
              ExposureMode::ShutterPriority),
        Field("ExposureOther", [](auto& v) { v.exposureByte = 9; }, 200, 6, WhiteBalance::Auto, ExposureMode::Auto),
    };
}

class AnXavcRecord : public testing::TestWithParam<FieldCase> {};

TEST_P(AnXavcRecord, decodesItsFields)
{
    const FieldCase& c = GetParam();
    XavcClipDescription description;
    // Every frame gets the same record, so frame 5 shows it whichever chunk it lies in.
    description.record = [&c](int) { return c.values; };
    XavcUnderTest under(BuildXavcClip(description));
    ASSERT_TRUE(under.ReadTables());
    ASSERT_TRUE(under.ShowFrame(5));
    const CamcorderRecording& recording = under.record.camcorder;
    EXPECT_EQ(recording.aperture.fNumberHundredths, c.fNumberHundredths);
    EXPECT_EQ(recording.gainDb, c.gainDb);
    EXPECT_EQ(recording.whiteBalance, c.whiteBalance);
    // The exposure mode is compared as its raw code, the enum's value.
    EXPECT_EQ(recording.exposureModeCode, static_cast<std::uint8_t>(c.exposureMode));
}

INSTANTIATE_TEST_SUITE_P(Fields, AnXavcRecord, testing::ValuesIn(FieldCases()),
                         [](const auto& info) { return info.param.name; });

TEST(AnXavcFrame, isComposedWithItsOwnWhiteBalanceAndShutter)
{
    XavcClipDescription description;
    // The white-balance pair (0, 6), exposure byte 5 and layout 0xC9 show up below as WBkelv,
    // ShutPrio and PPactiv.
    description.record = [](int) {
        XavcRecordValues values;
        values.layoutByte = 0xC9;
        values.whiteBalanceFirst = 0;
        values.whiteBalanceSecond = 6;
        values.exposureByte = 5;
        return values;
    };
    ClipUnderTest under(BuildXavcClip(description));
    ASSERT_TRUE(under.clip);
    const FrameLines shown = under.clip->LinesOfFrame(0, false);
    ASSERT_EQ(shown.outcome, FrameLines::Outcome::Shown);
    const DisplayLines& lines = shown.lines;
    // The strings are exact, trailing spaces included, built from the record's default date,
    // shutter 1/50, f/2.0 and +6 dB.
    EXPECT_EQ(lines.date, L"2026-12-12  Sat 10:30:00 ");
    EXPECT_EQ(lines.settings, L"StyOn  WBkelv  ShutPrio");
    EXPECT_EQ(lines.exposure, L"1/50 F2.0 +6dB PPactiv");
    EXPECT_EQ(lines.camera, L"PXW-Z90    ");
}

struct RefusalCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

std::vector<RefusalCase> RefusalCases()
{
    auto with = [](auto adjust) {
        XavcClipDescription description;
        adjust(description);
        return BuildXavcClip(description);
    };
    // The default clip cut by 900 bytes from its end, which the case name places inside the movie
    // box.
    std::vector<std::uint8_t> cutInMovie = BuildXavcClip({});
    cutInMovie.resize(cutInMovie.size() - 900);
    // Each case builds a clip that must be refused: a plain mdat size, user data ahead of the
    // first track, per-sample sizes in the metadata track, a movie cut short, or only the first 28
    // bytes.
    return {
        {"PlainMdatSize", with([](auto& d) { d.mdatLargeSize = false; })},
        {"UserDataBeforeTheFirstTrack", with([](auto& d) { d.userDataBeforeFirstTrack = true; })},
        {"PerSampleSizesInTheMetadataTrack", with([](auto& d) { d.metadataPerSampleSizes = true; })},
        {"CutOffInTheMovie", cutInMovie},
        {"OnlyItsFileType", std::vector<std::uint8_t>(cutInMovie.begin(), cutInMovie.begin() + 28)},
    };
}

class ARefusedXavcClip : public testing::TestWithParam<RefusalCase> {};

// The clip's bytes, noting every read of a block where a transport stream's first packet lies.
class PacketReadingSource final : public ClipSource {
public:
    explicit PacketReadingSource(std::vector<std::uint8_t> bytes) : memory_(std::move(bytes)) {}
    bool Open() override { return memory_.Open(); }
    void Close() override { memory_.Close(); }
    bool IsOpen() const override { return memory_.IsOpen(); }
    std::int64_t Size() const override { return memory_.Size(); }
    std::size_t ReadAt(std::int64_t offset, std::uint8_t* destination, std::size_t count) override
    {
        // A read at offset 4 of 192 bytes is the block a transport-stream reader takes for the
        // first packet: its 188 bytes and the next packet's 4-byte prefix.
        packetsRead += offset == 4 && count == 192 ? 1 : 0;
        return memory_.ReadAt(offset, destination, count);
    }

    int packetsRead = 0;

private:
    MemoryClipSource memory_;
};

TEST_P(ARefusedXavcClip, isNeitherReadNorTriedAsATransportStream)
{
    PacketReadingSource source(GetParam().bytes);
    const auto opened = Clip::Open(source, HostFacts{});
    // Clip::Open returns either a clip or a ClipRefusal; here it must be the refusal, NotXavc.
    ASSERT_TRUE(std::holds_alternative<ClipRefusal>(opened));
    EXPECT_EQ(std::get<ClipRefusal>(opened), ClipRefusal::NotXavc);
    // No transport-stream packet was read, so the clip was not tried as a transport stream after
    // the refusal.
    EXPECT_EQ(source.packetsRead, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, ARefusedXavcClip, testing::ValuesIn(RefusalCases()),
                         [](const auto& info) { return info.param.name; });

struct ModelNameCase {
    std::string name;
    std::string trailer;
    std::string model;
};

TEST(AnXavcModelName, isTakenFromTheClosingTextByItsRules)
{
    // The device text has 150 spaces ahead of it. keyFirst is exactly 144 characters, the
    // 19-character key followed by 125 spaces, so its key sits at the trailer's very first byte.
    const std::string padding(150, ' ');
    const std::string keyFirst = "modelName=\"PXW-Z90\"" + std::string(144 - 19, ' ');
    // A model is taken only in the first case: five characters between both quotes after the
    // modelName key. Four characters, a missing closing quote, another key, or the key at the very
    // start all give an empty model.
    const std::vector<ModelNameCase> cases{
        {"FiveCharacters", padding + "<Device modelName=\"ILCE7\"/>\n", "ILCE7"},
        {"FourCharacters", padding + "<Device modelName=\"FX30\"/>\n", ""},
        {"NoClosingQuote", padding + "<Device modelName=\"PXW-Z90", ""},
        {"NoKey", padding + "<Device name=\"PXW-Z90\"/>\n", ""},
        {"KeyAtTheVeryStart", keyFirst, ""},
    };
    for (const ModelNameCase& c : cases) {
        XavcClipDescription description;
        description.trailer = c.trailer;
        XavcUnderTest under(BuildXavcClip(description));
        // The tables read in every case; only the model differs.
        ASSERT_TRUE(under.ReadTables()) << c.name;
        EXPECT_EQ(under.xavc.Model(), c.model) << c.name;
    }
}

TEST(AnXavcClip, whoseTablesPointOutsideTheFileDecodesNothing)
{
    XavcUnderTest under(BuildXavcClip(XavcClipDescription{}));
    ASSERT_TRUE(under.ReadTables());
    ASSERT_TRUE(under.reader.Open());
    XavcTables tables = under.xavc.Tables();
    // Pointing the chunk offset table 2 bytes before the end makes its entries lie past the file.
    tables.xavcChunkOffsetTable = under.reader.Size() - 2;
    // Positioning frame 0 still succeeds; the decode that follows yields no camera pack.
    ASSERT_TRUE(tables.PositionFrame(0));
    CamcorderRecording recording;
    DecodeXavcFrameRecord(under.reader, tables, recording);
    EXPECT_FALSE(recording.cameraPack);
    // With zero samples per chunk no frame can be placed, so PositionFrame fails.
    tables.xavcSamplesPerChunk = 0;
    EXPECT_FALSE(tables.PositionFrame(0));
    // Closes the reader opened above.
    under.reader.Close();
}

TEST(AnXavcClip, showsTheFrameRateOfItsVideoTrack)
{
    // 25000/1000 gives 25 frame/s, and 60000/1001 gives about 59.94.
    for (auto [timescale, delta, rate] : {std::tuple{25000u, 1000u, 25.0}, std::tuple{60000u, 1001u, 60000.0 / 1001.0}}) {
        XavcClipDescription description;
        description.timescale = timescale;
        description.sampleDelta = delta;
        const std::vector<std::uint8_t> bytes = BuildXavcClip(description);
        MemoryClipSource source(bytes);
        ByteReader stream(source);
        ASSERT_TRUE(stream.Open());
        // The expected rate is the first track's timescale over its sample duration.
        EXPECT_DOUBLE_EQ(FirstTrackFrameRate(stream, static_cast<std::int64_t>(bytes.size())), rate);
    }
}

// 32-bit words, and a box of the type around the content, for tracks built by hand.
std::vector<std::uint8_t> WordsOf(std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t word : words) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
    return bytes;
}

std::vector<std::uint8_t> BoxOf(const std::string& type, const std::vector<std::uint8_t>& content)
{
    // The box size counts its own 8-byte header, so an 'stts' with 16 content bytes is 24 bytes
    // long.
    std::vector<std::uint8_t> box = WordsOf({static_cast<std::uint32_t>(8 + content.size())});
    for (const char c : type)
        box.push_back(static_cast<std::uint8_t>(c));
    for (const std::uint8_t b : content)
        box.push_back(b);
    return box;
}

std::vector<std::uint8_t> Joined(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A track's media header or time-to-sample table cut short: what would stand in its missing
// fields belongs to the box behind it (a 'hdlr' of 25008 bytes, a 'vmhd' of 1000), which must
// not be read as a timescale or a sample's duration.
TEST(AnXavcClip, readsItsFrameRateOnlyFromFieldsItsBoxesHold)
{
    // A version-0 'mdhd': version and flags, creation and modification times, then the timescale
    // 25000 at content byte 12.
    const std::vector<std::uint8_t> wholeHeader = BoxOf("mdhd", WordsOf({0, 0, 0, 25000, 0, 0}));
    // Cut after three words, just before the timescale, so the next box's size, 8 + 25000 = 25008,
    // sits where the timescale would be.
    const std::vector<std::uint8_t> shortHeader = BoxOf("mdhd", WordsOf({0, 0, 0}));
    // Version 1 uses 64-bit times, which puts the timescale at content byte 20; the five words
    // stop right before it.
    const std::vector<std::uint8_t> longHeaderCut = BoxOf("mdhd", WordsOf({0x01000000, 0, 0, 0, 0}));
    // One 'stts' entry: 36 samples of duration 1000, so 25000 / 1000 = 25 frame/s.
    const std::vector<std::uint8_t> wholeTable = BoxOf("stts", WordsOf({0, 1, 36, 1000}));
    // Cut before the duration. The 'vmhd' behind it is 8 + 992 = 1000 bytes long, and reading that
    // size as a duration would give a plausible 25 frame/s.
    const std::vector<std::uint8_t> shortTable = BoxOf("stts", WordsOf({0, 1, 36}));
    struct Case {
        std::string name;
        std::vector<std::uint8_t> header;
        std::vector<std::uint8_t> table;
        double rate;
    };
    // A rate of 0 is expected whenever a field the rate needs is missing from its box.
    const Case cases[] = {
        {"whole boxes", wholeHeader, wholeTable, 25.0},
        {"media header without its timescale", shortHeader, wholeTable, 0.0},
        {"64-bit media header cut before its timescale", longHeaderCut, wholeTable, 0.0},
        {"time-to-sample table without its first duration", wholeHeader, shortTable, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto handler = BoxOf("hdlr", std::vector<std::uint8_t>(25000, 0));
        const auto mediaInfo = BoxOf("vmhd", std::vector<std::uint8_t>(992, 0));
        // The 'vmhd' follows the table directly, so its size lies where a cut table's duration
        // would be.
        const auto sampleTable = BoxOf("stbl", Joined({c.table, mediaInfo}));
        // The 'hdlr' follows the media header directly for the same reason.
        const auto media = BoxOf("mdia", Joined({c.header, handler, BoxOf("minf", sampleTable)}));
        const auto bytes = BoxOf("moov", BoxOf("trak", media));
        MemoryClipSource source(bytes);
        ByteReader stream(source);
        ASSERT_TRUE(stream.Open());
        EXPECT_DOUBLE_EQ(FirstTrackFrameRate(stream, static_cast<std::int64_t>(bytes.size())), c.rate);
    }
}

// --- The scan ----------------------------------------------------------------------------------

// A clip's bytes, noting every read asked of them: where, how many bytes asked and given. The
// bytes may change while the clip is open, as a file on a share does.
class NotingSource final : public ClipSource {
public:
    // One logged read: where it started, how many bytes were asked and how many were given.
    struct Read {
        std::int64_t offset = 0;
        std::size_t asked = 0;
        std::size_t given = 0;
    };

    explicit NotingSource(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)) {}
    bool Open() override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes.size()); }
    std::size_t ReadAt(std::int64_t offset, std::uint8_t* destination, std::size_t count) override
    {
        // given comes from BytesHeld over the current size, and is 0 while the source is closed;
        // only that many bytes are copied.
        const std::size_t given = open_ ? BytesHeld(Size(), offset, count) : 0;
        if (given > 0)
            std::memcpy(destination, bytes.data() + offset, given);
        // Every read is logged, including those that give nothing.
        reads.push_back({offset, count, given});
        return given;
    }

    // Counts the reads that got fewer bytes than they asked for, that is, the reads reaching past
    // the data.
    std::size_t ReadsPastTheData() const
    {
        return static_cast<std::size_t>(
            std::count_if(reads.begin(), reads.end(), [](const Read& read) { return read.given < read.asked; }));
    }

    // Public, so a test can change the file while the clip is open; Size follows the change.
    std::vector<std::uint8_t> bytes;
    std::vector<Read> reads;

private:
    bool open_ = false;
};

std::unique_ptr<Clip> OpenedClip(ClipSource& source)
{
    // A refused open gives nullptr instead of the refusal.
    auto opened = Clip::Open(source, HostFacts{});
    auto* clip = std::get_if<std::unique_ptr<Clip>>(&opened);
    return clip ? std::move(*clip) : nullptr;
}

std::vector<ScannedLines> Scan(Clip& clip)
{
    std::vector<ScannedLines> scanned;
    ClipRefusal refusal = ClipRefusal::None;
    // Each scanned picture is copied in callback order. Only the call's result is checked, not the
    // refusal it writes.
    EXPECT_TRUE(clip.ScanRecordingData([&](const ScannedLines& picture) { scanned.push_back(picture); }, refusal));
    return scanned;
}

// Where the field lies that stands `offset` bytes behind the type of the metadata track's box of
// this type: the last box of the type in the clip, as that track follows the video track's.
std::size_t MetadataField(const std::vector<std::uint8_t>& bytes, const std::string& type, std::size_t offset)
{
    // find_end takes the last match. The metadata track's boxes follow the video track's, so the
    // last occurrence belongs to the metadata track. A match anywhere in the bytes counts, not
    // only a box type.
    const auto at = std::find_end(bytes.begin(), bytes.end(), type.begin(), type.end());
    if (at == bytes.end())
        throw std::invalid_argument("no " + type + " box");
    // The offset counts from the type's first byte; for 'stco', +4 is version and flags and +8 the
    // chunk count.
    return static_cast<std::size_t>(at - bytes.begin()) + offset;
}

std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    // Reads four bytes big-endian, the inverse of PutWord.
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) |
           bytes[at + 3];
}

void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t word)
{
    // Writes the word most significant byte first.
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(word >> (24 - 8 * i));
}

// The fields of the metadata track the scan reads: behind each box's type its version and flags,
// then the chunk count and offsets ('stco'), the record size ('stsz'), the entry count and the
// first entry's first chunk and records per chunk ('stsc').
constexpr std::size_t kChunkCount = 8;
// Chunk k's offset lies 12 + 4k bytes behind 'stco'.
constexpr std::size_t kFirstChunkOffset = 12;
// The single record size that 'stsz' gives for every record.
constexpr std::size_t kRecordSize = 8;
// The first 'stsc' entry's records per chunk sit at 16, behind the entry count at 8 and the first
// chunk at 12.
constexpr std::size_t kRecordsPerChunk = 16;

std::vector<std::uint32_t> ChunkOffsetsIn(const std::vector<std::uint8_t>& bytes)
{
    // Reads as many offsets as the stored count names.
    const std::size_t count = WordAt(bytes, MetadataField(bytes, "stco", kChunkCount));
    std::vector<std::uint32_t> offsets;
    for (std::size_t chunk = 0; chunk < count; ++chunk)
        offsets.push_back(WordAt(bytes, MetadataField(bytes, "stco", kFirstChunkOffset + 4 * chunk)));
    return offsets;
}

void SetChunkOffset(std::vector<std::uint8_t>& bytes, std::size_t chunk, std::uint32_t offset)
{
    // Overwrites one entry of the metadata track's 'stco' table in place.
    PutWord(bytes, MetadataField(bytes, "stco", kFirstChunkOffset + 4 * chunk), offset);
}

// A clip of GOPs whose video lies more than a block of the buffered source apart, the last GOP
// cut short, as a camera's clip ends: each chunk's records must be read where they are.
TEST(AScanOfAnXavcClip, readsEachChunksRecordsInOneReadOfTheirOwnInOrder)
{
    XavcClipDescription description;
    // 235 frames in GOPs of 12 make 19 whole chunks and a last chunk of 7 records.
    description.frames = 20 * 12 - 5;
    description.gopLength = 12;
    description.videoInMdat = true;
    // Video samples of 8000 bytes in mdat put 12 × 8000 = 96000 bytes of video between consecutive
    // chunks.
    description.videoSampleSize = [](int) { return 8000u; };
    NotingSource file(BuildXavcClip(description));
    // Reads go through the buffered source, so file logs the blocks the buffer fetches.
    BufferedClipSource buffered(file);
    const std::unique_ptr<Clip> clip = OpenedClip(buffered);
    ASSERT_TRUE(clip);
    // Drops the reads made while opening, so only the scan's reads are counted.
    file.reads.clear();

    // The scan lists one picture per frame.
    EXPECT_EQ(Scan(*clip).size(), 235u);

    const std::vector<std::uint32_t> chunkOffsets = ChunkOffsetsIn(file.bytes);
    ASSERT_EQ(chunkOffsets.size(), 20u);
    std::vector<NotingSource::Read> recordReads;
    std::uint64_t bytesRead = 0;
    for (const NotingSource::Read& read : file.reads) {
        bytesRead += read.given;
        // A read counts as a record read when it starts exactly at a chunk's offset.
        if (std::find(chunkOffsets.begin(), chunkOffsets.end(), read.offset) != chunkOffsets.end())
            recordReads.push_back(read);
    }
    ASSERT_EQ(recordReads.size(), chunkOffsets.size());
    for (std::size_t chunk = 0; chunk < chunkOffsets.size(); ++chunk) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(recordReads[chunk].offset, chunkOffsets[chunk]);
        // Each chunk's records come in one read: 12 × 240 = 2880 bytes, and 7 × 240 = 1680 for the
        // last chunk.
        EXPECT_EQ(recordReads[chunk].given, (chunk == 19 ? 7u : 12u) * 240u);
    }
    // Beside them only the blocks that hold the table of chunk offsets.
    constexpr std::uint64_t kRecordBytes = 235 * 240;
    // At most two reads besides the 20 record reads.
    EXPECT_LE(file.reads.size(), chunkOffsets.size() + 2);
    // 235 × 240 = 56400 record bytes, plus at most two blocks for the offset table.
    EXPECT_LE(bytesRead, kRecordBytes + 2 * BufferedClipSource::kBlockSize);
    EXPECT_EQ(file.ReadsPastTheData(), 0u);
}

// describe shapes the clip before it is built, and framesScanned is how many frames the scan must
// list.
struct ScanCase {
    std::string name;
    std::function<void(XavcClipDescription&)> describe;
    // The file as the clip is opened, and as the scan and the refreshes then find it.
    std::function<void(std::vector<std::uint8_t>&)> damage;
    std::function<void(std::vector<std::uint8_t>&)> changeAfterOpening;
    std::size_t framesScanned;
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

// No-op edits, for cases that keep the bytes or the description as built.
const auto kAsBuilt = [](std::vector<std::uint8_t>&) {};
const auto kCamerasClip = [](XavcClipDescription&) {};

std::vector<ScanCase> ScanCases()
{
    // Two chunks of 12 records reach only 24 frames, and zero records per chunk places no frame at
    // all. The 700-frame case has a chunk of 600 records. Damaged offsets, record sizes and
    // counts, and a file cut or grown after opening, still list all 30 frames, each as its refresh
    // shows it.
    return {
        {"AsTheCameraWritesIt", kCamerasClip, kAsBuilt, kAsBuilt, 30},
        {"ARecordPerChunk", [](auto& d) { d.gopLength = 1; }, kAsBuilt, kAsBuilt, 30},
        {"RecordsOf512Bytes", [](auto& d) { d.recordSize = 512; }, kAsBuilt, kAsBuilt, 30},
        {"RecordsShorterThanTheBytesDecoded", [](auto& d) { d.recordSize = 200; }, kAsBuilt, kAsBuilt, 30},
        {"AChunkOfMoreRecordsThanOneRead", [](auto& d) { d.frames = 700; d.gopLength = 600; }, kAsBuilt, kAsBuilt, 700},
        {"AChunkOffsetBeyondTheFile", kCamerasClip, [](auto& b) { SetChunkOffset(b, 1, 0xFFFFFFF0); }, kAsBuilt, 30},
        {"AChunkCutByTheFilesEnd", kCamerasClip,
         [](auto& b) { SetChunkOffset(b, 1, static_cast<std::uint32_t>(b.size() - 500)); }, kAsBuilt, 30},
        {"FewerChunksThanTheFramesNeed", kCamerasClip,
         [](auto& b) { PutWord(b, MetadataField(b, "stco", kChunkCount), 2); }, kAsBuilt, 24},
        {"MoreChunksCountedThanTheTableHolds", kCamerasClip,
         [](auto& b) { PutWord(b, MetadataField(b, "stco", kChunkCount), 1000); }, kAsBuilt, 30},
        {"NoRecordsPerChunk", kCamerasClip, [](auto& b) { PutWord(b, MetadataField(b, "stsc", kRecordsPerChunk), 0); },
         kAsBuilt, 0},
        {"ARecordSizeNoCameraWrites", kCamerasClip,
         [](auto& b) { PutWord(b, MetadataField(b, "stsz", kRecordSize), 0x7FFFFFFF); }, kAsBuilt, 30},
        {"ARecordSizeOfNothing", kCamerasClip, [](auto& b) { PutWord(b, MetadataField(b, "stsz", kRecordSize), 0); },
         kAsBuilt, 30},
        {"CutInItsRecordsAfterOpening", kCamerasClip, kAsBuilt,
         [](auto& b) { b.resize(ChunkOffsetsIn(b).at(1) + 1000); }, 30},
        {"GrownAfterOpening", kCamerasClip, kAsBuilt, [](auto& b) { b.resize(b.size() + 5000, 0x55); }, 30},
    };
}

class AnXavcClipScanned : public testing::TestWithParam<ScanCase> {};

// What the scan lists of each frame is what a refresh at the frame shows, however the tables
// are damaged; the scan reads nothing the file does not hold and ends where the refreshes do.
TEST_P(AnXavcClipScanned, listsEveryFrameAsItsRefreshShowsIt)
{
    const ScanCase& c = GetParam();
    XavcClipDescription description;
    description.frames = 30;
    // Each frame gets its own record, so a record taken from another frame would show.
    description.record = [](int frame) { return RecordOfFrame(0xB5, 0, frame); };
    c.describe(description);
    std::vector<std::uint8_t> bytes = BuildXavcClip(description);
    // damage edits the bytes before opening; changeAfterOpening edits file.bytes, which the opened
    // clip reads from.
    c.damage(bytes);
    NotingSource file(bytes);
    const std::unique_ptr<Clip> clip = OpenedClip(file);
    ASSERT_TRUE(clip);
    c.changeAfterOpening(file.bytes);
    file.reads.clear();

    const std::vector<ScannedLines> scanned = Scan(*clip);

    // No read may ask for bytes beyond the file as it now is, whether cut or grown.
    EXPECT_EQ(file.ReadsPastTheData(), 0u);
    ASSERT_EQ(scanned.size(), c.framesScanned);
    for (std::size_t frame = 0; frame < scanned.size(); ++frame) {
        SCOPED_TRACE(frame);
        // A refresh of the same frame must give the same lines and values as the scan.
        const FrameLines refreshed = clip->LinesOfFrame(static_cast<std::int32_t>(frame), false);
        ASSERT_EQ(refreshed.outcome, FrameLines::Outcome::Shown);
        EXPECT_EQ(scanned[frame].lines, refreshed.lines);
        EXPECT_EQ(scanned[frame].values, refreshed.values);
        // The scan time is frame / FrameRate, so frame 25 at 25 frame/s is 1.0 s.
        EXPECT_DOUBLE_EQ(scanned[frame].time, static_cast<double>(frame) / clip->FrameRate());
    }
    if (scanned.size() < static_cast<std::size_t>(description.frames)) {
        const auto beyond = static_cast<std::int32_t>(scanned.size());
        // The first frame the scan did not list must not be reached by a refresh either.
        EXPECT_EQ(clip->LinesOfFrame(beyond, false).outcome, FrameLines::Outcome::NotReached);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, AnXavcClipScanned, testing::ValuesIn(ScanCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumetrak
