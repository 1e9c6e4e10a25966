// Recording data read exactly as the camera wrote it, for the exact frame: the recording-data
// message found wherever it stands among the SEI messages and NAL units of a picture, its
// emulation-prevention bytes removed before its entries are walked, and each frame shown with
// the picture displayed at its time, whatever was read before and however the clip is built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "core/ClipKind.h"
#include "core/RecordingData.h"
#include "fixtures/ClipUnderTest.h"
#include "fixtures/ScratchFolder.h"
#include "fixtures/TransportStreamBuilder.h"
#include "present/DisplayComposer.h"
#include "present/DisplayLines.h"
#include "reading/Clip.h"
#include "ts/RecordingMetadata.h"
#include "ts/RecordingSei.h"

namespace lumetrak {
namespace {

namespace fs = std::filesystem;
using fixtures::BuildTransportStream;
using fixtures::CamcorderClip;
using fixtures::CamcorderClipOptions;
using fixtures::ClipDescription;
using fixtures::ClipUnderTest;
using fixtures::PictureType;
using fixtures::RecordingDataAt;
using fixtures::RecordingEntry;
using fixtures::SeiMessage;
using fixtures::SonyLikeGps;
using fixtures::SonyLikeValues;

using Bytes = std::vector<std::uint8_t>;
using Entries = std::vector<RecordingEntry>;
using Outcome = RecordingSeiSearch::Outcome;

// 2^33 ticks of the 90 kHz clock: the timestamps start again from 0 there.
constexpr double kTimestampWrapSeconds = 8589934592.0 / 90000.0;

RecordingEntry Entry(std::uint8_t tag, std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4)
{
    return {tag, {d1, d2, d3, d4}};
}

std::string Hex(unsigned value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Entries SonyEntries(const SonyLikeValues& values = {}) { return fixtures::SonyLikeEntries(values); }

// The built clips' picture interval (25p): only a 50/60p clip of some makers reads its shutter
// code otherwise.
constexpr double kFrameInterval = 1.0 / 25.0;

// The lines the composer makes of one picture's entries: what a frame showing that picture shows.
DisplayLines LinesOfEntries(const Entries& entries)
{
    RecordingData record;
    DecodeRecordingEntries(fixtures::RecordingDataMessage(entries).payload, kFrameInterval, record.camcorder);
    DisplayLines lines;
    ComposeDisplay(record, ClipKind::TransportStream, lines);
    return lines;
}

// The camera line carries the bitrate behind the model when it was asked for: the rest is the same.
void ExpectLines(const DisplayLines& shown, const DisplayLines& expected, bool withBitrate = false)
{
    EXPECT_EQ(shown.date, expected.date);
    EXPECT_EQ(shown.settings, expected.settings);
    EXPECT_EQ(shown.exposure, expected.exposure);
    EXPECT_EQ(shown.gps, expected.gps);
    EXPECT_EQ(shown.gpsShown, expected.gpsShown);
    if (withBitrate)
        EXPECT_EQ(shown.camera.substr(0, expected.camera.size()), expected.camera);
    else
        EXPECT_EQ(shown.camera, expected.camera);
}

// The lines of a frame of a clip opened as the dialog opens it; empty lines when it is refused
// or the frame not shown.
DisplayLines ShownLines(Clip& clip, std::int32_t frame, bool withBitrate = false)
{
    const FrameLines shown = clip.LinesOfFrame(frame, withBitrate);
    EXPECT_EQ(shown.outcome, FrameLines::Outcome::Shown) << "frame " << frame;
    return shown.outcome == FrameLines::Outcome::Shown ? shown.lines : DisplayLines{};
}

// ---------------------------------------------------------------------------------------------
// The search for the recording-data message in a picture's NAL units, on byte strings.

const Bytes& kDelimiter = fixtures::kAccessUnitDelimiter;
const Bytes& kSlice = fixtures::kIdrSliceStart;
const Bytes kParameterSets{0x00, 0x00, 0x00, 0x01, 0x67, 0x64, 0x00, 0x28, 0xAD, 0x00, 0xEC,
                           0x00, 0x00, 0x00, 0x01, 0x68, 0xEE, 0x3C, 0xB0};

// Entries without two zero bytes in a row: their message stands in the stream as written.
Entries PlainEntries()
{
    return {Entry(0x18, 0x02, 0x20, 0x14, 0x05), Entry(0x19, 0x03, 0x14, 0x22, 0x05), Entry(0x70, 0x0C, 0x01, 0x1F, 0x8A)};
}

// Entries whose bytes hold 00 00 00, 00 00 01 and 00 00 03: their message needs emulation prevention.
Entries EntriesNeedingEmulationPrevention()
{
    return {Entry(0x14, 0x00, 0x00, 0x00, 0x00), Entry(0x18, 0x02, 0x20, 0x14, 0x01), Entry(0x19, 0x01, 0x00, 0x00, 0x00),
            Entry(0xBA, 0x00, 0x00, 0x00, 0x01), Entry(0xBB, 0x00, 0x00, 0x03, 0x01)};
}

// Entries enough for a payload of 256 bytes and more: its size is written FF 01 or more.
Entries EntriesWithALongPayload()
{
    Entries entries = SonyEntries();
    for (std::uint8_t tag = 0xD0; entries.size() < 47; ++tag)
        entries.insert(entries.end() - 5, Entry(tag, 0x01, 0x02, 0x03, 0x04));
    return entries;
}

Bytes Sei(std::initializer_list<SeiMessage> messages)
{
    const std::vector<SeiMessage> list(messages);
    return fixtures::SeiNalUnit(list);
}

SeiMessage Recording(const Entries& entries) { return fixtures::RecordingDataMessage(entries); }

Bytes FirstBytes(const Bytes& bytes, std::size_t count) { return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)); }

struct SearchCase {
    std::string name;
    Bytes stream;
    bool complete;
    Outcome outcome;
    Bytes payload;  // the message found, emulation prevention removed
};

void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

std::vector<SearchCase> SearchCases()
{
    const Bytes plain = Recording(PlainEntries()).payload;
    const Bytes sei = Sei({Recording(PlainEntries())});
    // A decoy of another payload type carrying the recording UUID and entries that differ.
    const Entries decoyEntries{Entry(0x18, 0x02, 0x19, 0x99, 0x12), Entry(0x19, 0x31, 0x23, 0x59, 0x59)};
    const SeiMessage decoyOfType260{260, Recording(decoyEntries).payload};
    const SeiMessage decoyOfType4{4, Recording(decoyEntries).payload};
    // 00 00 00 01 06, the payload type and size stand before the message's payload.
    constexpr std::size_t kPayloadInNal = 7;
    const std::size_t cutInUuid = kPayloadInNal + 4;
    // Behind the UUID, "MDPM", the count and two entries.
    const std::size_t cutBehindTwoEntries = kPayloadInNal + 16 + 5 + 2 * 5;
    return {
        {"AloneInItsNal", Join({kDelimiter, sei, kSlice}), false, Outcome::Found, plain},
        {"BehindABufferingPeriodMessage",
         Join({kDelimiter, Sei({fixtures::BufferingPeriodMessage(), Recording(PlainEntries())}), kSlice}), false,
         Outcome::Found, plain},
        {"BehindBufferingPeriodAndPictureTimingMessages",
         Join({kDelimiter,
               Sei({fixtures::BufferingPeriodMessage(), fixtures::PictureTimingMessage(), Recording(PlainEntries())}),
               kSlice}),
         false, Outcome::Found, plain},
        {"BehindAnotherUuid", Join({kDelimiter, Sei({fixtures::OtherUserDataMessage(), Recording(PlainEntries())}), kSlice}),
         false, Outcome::Found, plain},
        {"BehindAMessageOf255BytesSizedFF00",
         Join({kDelimiter, Sei({fixtures::OtherUserDataMessage(255), Recording(PlainEntries())}), kSlice}), false,
         Outcome::Found, plain},
        {"BehindAMessageOf300BytesSizedFF2D",
         Join({kDelimiter, Sei({fixtures::OtherUserDataMessage(300), Recording(PlainEntries())}), kSlice}), false,
         Outcome::Found, plain},
        {"WithItsOwnSizeTakingAnExtensionByte", Join({kDelimiter, Sei({Recording(EntriesWithALongPayload())}), kSlice}),
         false, Outcome::Found, Recording(EntriesWithALongPayload()).payload},
        {"BehindTheUuidInAMessageOfType260", Join({kDelimiter, Sei({decoyOfType260, Recording(PlainEntries())}), kSlice}),
         false, Outcome::Found, plain},
        {"BehindTheUuidInAMessageOfType4", Join({kDelimiter, Sei({decoyOfType4, Recording(PlainEntries())}), kSlice}),
         false, Outcome::Found, plain},
        {"InASecondSeiNal", Join({kDelimiter, Sei({fixtures::BufferingPeriodMessage()}), sei, kSlice}), false,
         Outcome::Found, plain},
        {"BehindParameterSets", Join({kDelimiter, kParameterSets, sei, kSlice}), false, Outcome::Found, plain},
        {"WithItsEmulationPreventionBytesRemoved",
         Join({kDelimiter, Sei({Recording(EntriesNeedingEmulationPrevention())}), kSlice}), false, Outcome::Found,
         Recording(EntriesNeedingEmulationPrevention()).payload},
        {"EndingTheBytesWhenTheyAreAll", Join({kDelimiter, sei}), true, Outcome::Found, plain},
        {"CutToTheBytesThereAreWhenTheyAreAll", Join({kDelimiter, FirstBytes(sei, cutBehindTwoEntries)}), true,
         Outcome::Found, FirstBytes(plain, cutBehindTwoEntries - kPayloadInNal)},
        {"AbsentWhenASliceComesFirst", Join({kDelimiter, kSlice, sei}), false, Outcome::Absent, {}},
        {"AbsentWhenItsOnlyCopyHasAnotherPayloadType", Join({kDelimiter, Sei({decoyOfType260}), kSlice}), false,
         Outcome::Absent, {}},
        {"AbsentWhenTheSeiHoldsOtherMessagesOnly",
         Join({kDelimiter, Sei({fixtures::BufferingPeriodMessage(), fixtures::OtherUserDataMessage()}), kSlice}), false,
         Outcome::Absent, {}},
        {"AbsentWhenTheBytesEndWithoutOne", kDelimiter, true, Outcome::Absent, {}},
        {"NeededMoreWhenTheBytesEndInsideItsUuid", Join({kDelimiter, FirstBytes(sei, cutInUuid)}), false,
         Outcome::NeedMore, {}},
        {"NeededMoreWhenTheBytesEndInsideItsEntries", Join({kDelimiter, FirstBytes(sei, cutBehindTwoEntries)}), false,
         Outcome::NeedMore, {}},
        {"NeededMoreWhenTheBytesEndBehindAnotherSei", Join({kDelimiter, Sei({fixtures::BufferingPeriodMessage()})}),
         false, Outcome::NeedMore, {}},
        {"NeededMoreWhenTheBytesEndOnAStartCode", Join({kDelimiter, Bytes{0x00, 0x00, 0x00, 0x01}}), false,
         Outcome::NeedMore, {}},
        {"NeededMoreWhenTheBytesEndInsideAStartCode", Join({kDelimiter, Bytes{0x00, 0x00}}), false, Outcome::NeedMore, {}},
        {"NeededMoreOfNoBytes", {}, false, Outcome::NeedMore, {}},
    };
}

class ARecordingSeiSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(ARecordingSeiSearch, findsTheRecordingMessageWhereverItStandsBeforeTheSlices)
{
    const SearchCase& c = GetParam();
    const RecordingSeiSearch found = FindRecordingSei(c.stream, c.complete);
    EXPECT_EQ(found.outcome, c.outcome);
    EXPECT_EQ(found.payload, c.payload);
}

INSTANTIATE_TEST_SUITE_P(Streams, ARecordingSeiSearch, testing::ValuesIn(SearchCases()),
                         [](const auto& info) { return info.param.name; });

struct UnescapeCase {
    std::string name;
    Bytes escaped;
    Bytes unescaped;
};

void PrintTo(const UnescapeCase& c, std::ostream* out) { *out << c.name; }

class EmulationPreventionRemoval : public testing::TestWithParam<UnescapeCase> {};

TEST_P(EmulationPreventionRemoval, takesOutTheThreeAfterTwoZeros)
{
    EXPECT_EQ(RemoveEmulationPrevention(GetParam().escaped), GetParam().unescaped);
}

INSTANTIATE_TEST_SUITE_P(Bytes, EmulationPreventionRemoval, testing::Values(
    UnescapeCase{"BeforeAZero", {0x14, 0x00, 0x00, 0x03, 0x00, 0x18}, {0x14, 0x00, 0x00, 0x00, 0x18}},
    UnescapeCase{"BeforeAOne", {0x00, 0x00, 0x03, 0x01}, {0x00, 0x00, 0x01}},
    UnescapeCase{"BeforeATwo", {0x00, 0x00, 0x03, 0x02}, {0x00, 0x00, 0x02}},
    UnescapeCase{"BeforeAThreeThatIsData", {0x00, 0x00, 0x03, 0x03}, {0x00, 0x00, 0x03}},
    UnescapeCase{"TwiceInARunOfZeros", {0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x00, 0x01}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x01}},
    UnescapeCase{"AtTheEnd", {0x80, 0x00, 0x00, 0x03}, {0x80, 0x00, 0x00}},
    UnescapeCase{"NotAfterOneZero", {0x00, 0x03, 0x00, 0x03}, {0x00, 0x03, 0x00, 0x03}},
    UnescapeCase{"NotWithoutAThree", {0x00, 0x00, 0x04, 0x00, 0x00}, {0x00, 0x00, 0x04, 0x00, 0x00}}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Built clips read through the reading interface: the entries every picture carries, however
// they stand in the stream, give the lines of every frame.

void ForEachPicture(ClipDescription& clip, const std::function<void(fixtures::Picture&)>& change)
{
    for (fixtures::Picture& picture : clip.pictures)
        change(picture);
}

struct CarriageCase {
    std::string name;
    Entries entries;  // of every picture
    std::function<void(ClipDescription&)> dress = [](ClipDescription&) {};
};

void PrintTo(const CarriageCase& c, std::ostream* out) { *out << c.name; }

// The Sony block without GPS, with the entry and an altitude behind it in front of the maker
// entry: a walk that loses its step at the entry loses the maker and the model.
Entries WithEntryBeforeTheMaker(const RecordingEntry& entry)
{
    SonyLikeValues values;
    values.gps.reset();
    Entries entries = SonyEntries(values);
    const Entries inserted{entry, Entry(0xBA, 0x00, 0x0C, 0x00, 0x01), Entry(0xBF, '3', 0x20, 0x20, 0x20)};
    entries.insert(entries.end() - 5, inserted.begin(), inserted.end());
    return entries;
}

std::function<void(ClipDescription&)> MessagesFirst(std::vector<SeiMessage> messages)
{
    return [messages](ClipDescription& clip) {
        ForEachPicture(clip, [&](fixtures::Picture& picture) { picture.messagesBeforeRecording = messages; });
    };
}

std::vector<CarriageCase> CarriageCases()
{
    std::vector<CarriageCase> cases{
        {"EntriesWithEmulationPreventionBytes", SonyEntries()},
        {"ABufferingPeriodMessageFirst", SonyEntries(), MessagesFirst({fixtures::BufferingPeriodMessage()})},
        {"BufferingPeriodAndPictureTimingMessagesFirst", SonyEntries(),
         MessagesFirst({fixtures::BufferingPeriodMessage(), fixtures::PictureTimingMessage()})},
        {"AnotherUuidFirstInTheSameNal", SonyEntries(), MessagesFirst({fixtures::OtherUserDataMessage()})},
        {"AnotherUuidFirstInANalOfItsOwn", SonyEntries(),
         [](ClipDescription& clip) { ForEachPicture(clip, [](fixtures::Picture& p) { p.otherSeiFirst = true; }); }},
        {"AMessageOf300BytesFirst", SonyEntries(), MessagesFirst({fixtures::OtherUserDataMessage(300)})},
        {"APayloadSizeWithAnExtensionByte", EntriesWithALongPayload()},
        {"APayloadContinuedBehindPacketsOfOtherPids", SonyEntries(),
         [](ClipDescription& clip) {
             ForEachPicture(clip, [](fixtures::Picture& p) {
                 p.seiPadding = 140;
                 p.otherPidPacketsBetween = 2;
             });
         }},
        // Five packets of other PIDs are the most the search reads past for a continuation.
        {"ALongPayloadContinuedBehindFivePacketsOfOtherPidsEach", EntriesWithALongPayload(),
         [](ClipDescription& clip) {
             ForEachPicture(clip, [](fixtures::Picture& p) {
                 p.messagesBeforeRecording = {fixtures::BufferingPeriodMessage(), fixtures::OtherUserDataMessage(300)};
                 p.otherPidPacketsBetween = 5;
             });
         }},
        {"PcrAdaptationFieldsAndABufferingPeriodFirst", SonyEntries(),
         [](ClipDescription& clip) {
             clip.adaptationField = true;
             MessagesFirst({fixtures::BufferingPeriodMessage()})(clip);
         }},
    };
    // The entries the walk over the escaped bytes used to step over by 6 bytes, with data that
    // need an emulation-prevention byte and with data that do not.
    const std::vector<std::pair<std::uint8_t, char>> letterEntries{
        {0xB1, 'S'}, {0xB5, 'W'}, {0xB9, '\x01'}, {0xBE, 'A'}, {0xBF, '3'}, {0xC1, 'K'}, {0xC3, 'T'}, {0xC5, 'M'}};
    for (const auto& [tag, letter] : letterEntries) {
        const auto code = static_cast<std::uint8_t>(letter);
        const std::string name = "Entry" + Hex(tag);
        cases.push_back({name + "WithZeroData", WithEntryBeforeTheMaker(Entry(tag, code, 0x00, 0x00, 0x00))});
        cases.push_back({name + "WithBlankData", WithEntryBeforeTheMaker(Entry(tag, code, 0x20, 0x20, 0x20))});
    }
    return cases;
}

class APictureCarryingRecordingData : public testing::TestWithParam<CarriageCase> {};

TEST_P(APictureCarryingRecordingData, showsTheLinesOfItsEntriesHoweverTheyStandInTheStream)
{
    const CarriageCase& c = GetParam();
    CamcorderClipOptions options;
    options.frames = 24;
    options.entries = [&c](int) { return c.entries; };
    ClipDescription description = CamcorderClip(options);
    c.dress(description);
    fixtures::BuiltClip built = fixtures::BuildClip(description);
    // The message stands where the builder says: its size byte (the first of an extended size).
    const std::size_t payloadSize = fixtures::RecordingDataMessage(c.entries).payload.size();
    ASSERT_EQ(built.bytes.at(built.pictures.front().recordingSizeOffset.value()), std::min<std::size_t>(payloadSize, 0xFF));
    ClipUnderTest under(std::move(built.bytes));
    ASSERT_TRUE(under.clip) << "refused: " << static_cast<int>(under.refusal);

    const DisplayLines expected = LinesOfEntries(c.entries);
    ASSERT_EQ(expected.camera, L"HDR-CX550VE    ");
    for (const std::int32_t frame : {0, 7, 23}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        ExpectLines(ShownLines(*under.clip, frame), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Carriages, APictureCarryingRecordingData, testing::ValuesIn(CarriageCases()),
                         [](const auto& info) { return info.param.name; });

// A clip recorded across New Year's midnight: 2014-01-01 00:00:00 is written 19 01 00 00 00, its
// timecode 13 00 00 00 00, both with emulation-prevention bytes; every entry behind them is read.
TEST(AClipRecordedAcrossNewYearsMidnight, showsTheNewDateOnTheFramesAfterMidnight)
{
    const SonyLikeValues start{.yearBcd = 0x2013, .monthBcd = 0x12, .dayBcd = 0x31, .hourBcd = 0x23, .minuteBcd = 0x59, .secondBcd = 0x58};
    auto entriesAt = [start](int displayIndex) {
        SonyLikeValues values = start;
        fixtures::AdvanceSeconds(values, displayIndex / 25);
        return SonyEntries(values);
    };
    CamcorderClipOptions options;
    options.entries = entriesAt;
    options.recordingDataAt = RecordingDataAt::AllPictures;
    ClipUnderTest under(BuildTransportStream(CamcorderClip(options)));
    ASSERT_TRUE(under.clip);

    struct Moment {
        std::int32_t frame;
        const wchar_t* date;
    };
    const Moment moments[] = {{0, L"2013-12-31  Tue 23:59:58 "},  {49, L"2013-12-31  Tue 23:59:59 "},
                              {50, L"2014-01-01  Wed 00:00:00 "}, {62, L"2014-01-01  Wed 00:00:00 "},
                              {74, L"2014-01-01  Wed 00:00:00 "}, {75, L"2014-01-01  Wed 00:00:01 "}};
    for (const Moment& m : moments) {
        SCOPED_TRACE("frame " + std::to_string(m.frame));
        const DisplayLines shown = ShownLines(*under.clip, m.frame);
        EXPECT_EQ(shown.date, m.date);
        ExpectLines(shown, LinesOfEntries(entriesAt(m.frame)));
    }
}

struct GpsCase {
    std::string name;
    SonyLikeGps gps;
    std::wstring text;
};

void PrintTo(const GpsCase& c, std::ostream* out) { *out << c.name; }

SonyLikeGps Position(fixtures::GpsCoordinate latitude, fixtures::GpsCoordinate longitude, bool below, std::uint16_t metres)
{
    SonyLikeGps gps;
    gps.latitude = latitude;
    gps.longitude = longitude;
    gps.belowSeaLevel = below;
    gps.altitudeMetres = metres;
    return gps;
}

class AGpsPosition : public testing::TestWithParam<GpsCase> {};

// Zero degrees, minutes, seconds or metres are written 00 00 00 01 or 00 00 00 64, with an
// emulation-prevention byte: the entries behind them are read all the same.
TEST_P(AGpsPosition, isShownWithItsSecondsLongitudeAndAltitude)
{
    const GpsCase& c = GetParam();
    SonyLikeValues values;
    values.gps = c.gps;
    CamcorderClipOptions options;
    options.frames = 12;
    options.entries = [&values](int) { return SonyEntries(values); };
    ClipUnderTest under(BuildTransportStream(CamcorderClip(options)));
    ASSERT_TRUE(under.clip);

    const DisplayLines shown = ShownLines(*under.clip, 0);
    EXPECT_EQ(shown.gps, c.text);
    EXPECT_TRUE(shown.gpsShown);
    EXPECT_EQ(shown.camera, L"HDR-CX550VE    ");
}

INSTANTIATE_TEST_SUITE_P(Positions, AGpsPosition, testing::Values(
    GpsCase{"OnTheEquatorAndThePrimeMeridianBelowSeaLevel", Position({'N', 0, 0, 0}, {'E', 0, 0, 0}, true, 12),
            L"N0\u00B0 0' 0.00\", E0\u00B0 0' 0.00\"  -12m"},
    GpsCase{"OnTheEquatorWithSeconds", Position({'S', 0, 0, 1200}, {'W', 78, 27, 3000}, false, 2850),
            L"S0\u00B0 0' 12.00\", W78\u00B0 27' 30.00\"  +2850m"},
    GpsCase{"OnThePrimeMeridianAtSeaLevel", Position({'N', 51, 28, 4000}, {'W', 0, 0, 0}, false, 0),
            L"N51\u00B0 28' 40.00\", W0\u00B0 0' 0.00\"  +0m"},
    GpsCase{"AtWholeDegreesBelowSeaLevel", Position({'N', 52, 0, 0}, {'E', 4, 0, 0}, true, 12),
            L"N52\u00B0 0' 0.00\", E4\u00B0 0' 0.00\"  -12m"}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Frames sought: each shows the picture displayed at its time, or the nearest picture with
// recording data before it, or after it where none is before.

// Entries that tell every picture apart on every line: the clock one second on per picture,
// aperture and gain codes and the latitude's seconds cycling.
Entries EntriesOfPicture(int displayIndex)
{
    SonyLikeValues values;
    fixtures::AdvanceSeconds(values, displayIndex);
    values.apertureCode = static_cast<std::uint8_t>(8 + displayIndex % 20);
    values.gainCode = static_cast<std::uint8_t>(1 + displayIndex % 6);
    values.fNumberX100.reset();
    values.gps->latitude.secondsX100 = static_cast<std::uint16_t>(100 * (displayIndex % 60));
    return SonyEntries(values);
}

// A clip of IBBP GOPs of 12 whose every picture carries entries of its own.
CamcorderClipOptions ClipOfDistinctPictures(int frames, int packetsPerPicture)
{
    CamcorderClipOptions options;
    options.frames = frames;
    options.packetsPerPicture = packetsPerPicture;
    options.recordingDataAt = RecordingDataAt::AllPictures;
    options.entries = EntriesOfPicture;
    return options;
}

// Within this, a picture is displayed at the frame's time (timestamps are whole ticks).
constexpr double kSameInstant = 1e-6;

// The picture whose lines the frame at the time must show.
const fixtures::Picture* PictureOfFrame(const ClipDescription& clip, double frameTime)
{
    const fixtures::Picture* before = nullptr;
    const fixtures::Picture* after = nullptr;
    for (const fixtures::Picture& picture : clip.pictures) {
        if (picture.recording.empty())
            continue;
        if (picture.time <= frameTime + kSameInstant) {
            if (!before || picture.time > before->time)
                before = &picture;
        } else if (!after || picture.time < after->time) {
            after = &picture;
        }
    }
    return before ? before : after;
}

// A built clip opened through the reading interface, with the lines each frame must show.
class FramesUnderTest {
public:
    explicit FramesUnderTest(ClipDescription description, const HostFacts& facts = {})
        : description_(std::move(description)), under_(BuildTransportStream(description_), facts)
    {
    }

    // The clip; null when it was refused.
    Clip* Opened() { return under_.clip.get(); }
    ClipRefusal Refusal() const { return under_.refusal; }

    DisplayLines Expected(std::int32_t frame) const
    {
        const fixtures::Picture* picture = PictureOfFrame(description_, frame / under_.clip->FrameRate());
        return picture ? LinesOfEntries(picture->recording) : DisplayLines{};
    }

    void ExpectFrame(std::int32_t frame, bool withBitrate = false)
    {
        SCOPED_TRACE("frame " + std::to_string(frame) + (withBitrate ? " with the bitrate" : ""));
        ExpectLines(ShownLines(*under_.clip, frame, withBitrate), Expected(frame), withBitrate);
    }

private:
    ClipDescription description_;
    ClipUnderTest under_;
};

struct LowBitrateCase {
    std::string name;
    int packetsPerPicture;
    int frames;
    RecordingDataAt at;
};

void PrintTo(const LowBitrateCase& c, std::ostream* out) { *out << c.name; }

class ALowBitrateClip : public testing::TestWithParam<LowBitrateCase> {};

// The scans' skips after pictures they pass over must stay within a picture of 10 to 20 packets.
TEST_P(ALowBitrateClip, showsThePictureAtTheTimeOfItsFirstMiddleAndLastFrames)
{
    const LowBitrateCase& c = GetParam();
    CamcorderClipOptions options = ClipOfDistinctPictures(c.frames, c.packetsPerPicture);
    options.recordingDataAt = c.at;
    const std::int32_t last = c.frames - 1;
    for (const std::int32_t frame : {0, last / 2, last}) {
        FramesUnderTest clip(CamcorderClip(options));
        ASSERT_TRUE(clip.Opened());
        ASSERT_EQ(clip.Opened()->LastFrame(), last);
        clip.ExpectFrame(frame);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, ALowBitrateClip, testing::Values(
    LowBitrateCase{"TenPacketsAPicture", 10, 250, RecordingDataAt::AllPictures},
    LowBitrateCase{"FifteenPacketsAPicture", 15, 250, RecordingDataAt::AllPictures},
    LowBitrateCase{"TwentyPacketsAPicture", 20, 250, RecordingDataAt::AllPictures},
    LowBitrateCase{"TenPacketsAPictureWithDataAtIAndP", 10, 250, RecordingDataAt::IAndPPictures},
    LowBitrateCase{"TwelvePacketsAPictureForAMinute", 12, 1500, RecordingDataAt::AllPictures}),
    [](const auto& info) { return info.param.name; });

struct IntraCase {
    std::string name;
    ClipDescription description;
    HostFacts facts;
    std::int32_t lastFrame;
    std::vector<std::int32_t> frames;  // in the order they are read
};

void PrintTo(const IntraCase& c, std::ostream* out) { *out << c.name; }

ClipDescription OneIPicture()
{
    ClipDescription clip;
    fixtures::Picture picture;
    picture.type = PictureType::I;
    picture.recording = EntriesOfPicture(0);
    picture.messagesBeforeRecording = {fixtures::BufferingPeriodMessage()};
    clip.pictures.push_back(picture);
    return clip;
}

ClipDescription IntraOnly(int frames, int packetsPerPicture, std::function<Entries(int)> entries)
{
    CamcorderClipOptions options;
    options.frames = frames;
    options.gopLength = 1;
    options.packetsPerPicture = packetsPerPicture;
    options.iPictureSizeFactor = 1;
    options.recordingDataAt = RecordingDataAt::IPictures;
    options.entries = std::move(entries);
    return CamcorderClip(options);
}

Entries EntriesOfEvenPictures(int displayIndex) { return displayIndex % 2 == 0 ? EntriesOfPicture(displayIndex) : Entries{}; }

Entries EntriesAfterTheFirstPicture(int displayIndex) { return displayIndex > 0 ? EntriesOfPicture(displayIndex) : Entries{}; }

class AClipWithoutPPictures : public testing::TestWithParam<IntraCase> {};

// Nothing but I pictures, or a single one: the clip is recognised by the recording data of its
// I pictures, its frames sought among them.
TEST_P(AClipWithoutPPictures, isRecognisedAndShowsThePictureAtEachFramesTime)
{
    const IntraCase& c = GetParam();
    FramesUnderTest clip(c.description, c.facts);
    ASSERT_TRUE(clip.Opened()) << "refused: " << static_cast<int>(clip.Refusal());
    EXPECT_EQ(clip.Opened()->LastFrame(), c.lastFrame);
    for (const std::int32_t frame : c.frames)
        clip.ExpectFrame(frame);
}

INSTANTIATE_TEST_SUITE_P(Clips, AClipWithoutPPictures, testing::Values(
    IntraCase{"OneIPicture", OneIPicture(), {}, 0, {0}},
    IntraCase{"OneIPictureAtTheHostsRate", OneIPicture(), HostFacts{50.0, {}, true}, 0, {0}},
    IntraCase{"ThreeIPictures", IntraOnly(3, 8, EntriesOfPicture), {}, 2, {2, 0, 1}},
    IntraCase{"FiftyIPictures", IntraOnly(50, 30, EntriesOfPicture), {}, 49, {0, 25, 49, 1, 48, 17, 0}},
    IntraCase{"FiftyIPicturesAtTenPacketsEach", IntraOnly(50, 10, EntriesOfPicture), {}, 49, {0, 25, 49, 1, 48, 17, 0}},
    IntraCase{"FiftyIPicturesEveryOtherWithData", IntraOnly(50, 30, EntriesOfEvenPictures), {}, 49, {0, 1, 25, 49, 17, 48}},
    IntraCase{"TenIPicturesWithDataFromTheSecondOn", IntraOnly(10, 8, EntriesAfterTheFirstPicture), {}, 9, {0, 1, 5, 9}}),
    [](const auto& info) { return info.param.name; });

struct EveryFrameCase {
    std::string name;
    CamcorderClipOptions options;
};

void PrintTo(const EveryFrameCase& c, std::ostream* out) { *out << c.name; }

std::vector<EveryFrameCase> EveryFrameCases()
{
    std::vector<EveryFrameCase> cases;
    auto add = [&](std::string name, auto adjust) {
        CamcorderClipOptions options = ClipOfDistinctPictures(60, 30);
        adjust(options);
        cases.push_back({std::move(name), options});
    };
    add("DataInEveryPicture", [](CamcorderClipOptions&) {});
    add("DataAtIAndPPictures", [](CamcorderClipOptions& o) { o.recordingDataAt = RecordingDataAt::IAndPPictures; });
    add("DataAtPPicturesOnly", [](CamcorderClipOptions& o) { o.recordingDataAt = RecordingDataAt::PPictures; });
    add("DataAtIPicturesOnly", [](CamcorderClipOptions& o) { o.recordingDataAt = RecordingDataAt::IPictures; });
    add("IAndPPicturesOnly", [](CamcorderClipOptions& o) { o.bPictures = 0; });
    add("FieldCoded", [](CamcorderClipOptions& o) {
        o.fieldCoded = true;
        o.frames = 36;
    });
    add("FieldCodedDataAtIPicturesOnly", [](CamcorderClipOptions& o) {
        o.fieldCoded = true;
        o.frames = 36;
        o.recordingDataAt = RecordingDataAt::IPictures;
    });
    add("TwelvePacketsAPicture", [](CamcorderClipOptions& o) { o.packetsPerPicture = 12; });
    add("TenPacketsAPictureAndLargeIPictures", [](CamcorderClipOptions& o) {
        o.packetsPerPicture = 10;
        o.iPictureSizeFactor = 6;
    });
    // Pictures far smaller than the clip's average, beside large I pictures (a still scene):
    // no skip after a picture may pass the next one.
    add("PicturesOfTwentyPacketsBesideIPicturesOfEightHundred", [](CamcorderClipOptions& o) {
        o.frames = 24;
        o.packetsPerPicture = 20;
        o.iPictureSizeFactor = 40;
    });
    add("PicturesOfTwoPacketsBesideIPicturesOfThirty", [](CamcorderClipOptions& o) {
        o.frames = 24;
        o.packetsPerPicture = 2;
        o.iPictureSizeFactor = 15;
    });
    add("TwelvePacketsAPictureForTenSeconds", [](CamcorderClipOptions& o) {
        o.frames = 250;
        o.packetsPerPicture = 12;
    });
    add("TenSecondsWithTimestampsWrappingTwoSecondsIn", [](CamcorderClipOptions& o) {
        o.frames = 250;
        o.baseTime = kTimestampWrapSeconds - 2.0;
    });
    return cases;
}

class EveryFrameOfAClip : public testing::TestWithParam<EveryFrameCase> {
protected:
    void SetUp() override
    {
        clip_.emplace(CamcorderClip(GetParam().options));
        ASSERT_TRUE(clip_->Opened()) << "refused: " << static_cast<int>(clip_->Refusal());
        const std::optional<std::int32_t> last = clip_->Opened()->LastFrame();
        ASSERT_EQ(last, GetParam().options.frames - 1);
        frames_.resize(static_cast<std::size_t>(*last) + 1);
        std::iota(frames_.begin(), frames_.end(), 0);
    }

    std::vector<std::int32_t> Shuffled() const
    {
        std::vector<std::int32_t> frames = frames_;
        std::shuffle(frames.begin(), frames.end(), std::mt19937(20140101));
        return frames;
    }

    std::optional<FramesUnderTest> clip_;
    std::vector<std::int32_t> frames_;
};

// The first frame that shows another picture is reported; the frames after it tell no more.
TEST_P(EveryFrameOfAClip, showsThePictureDisplayedAtItsTimeReadInOrder)
{
    for (const std::int32_t frame : frames_) {
        clip_->ExpectFrame(frame);
        if (HasFailure())
            return;
    }
}

TEST_P(EveryFrameOfAClip, showsThePictureDisplayedAtItsTimeReadInRandomOrder)
{
    for (const std::int32_t frame : Shuffled()) {
        clip_->ExpectFrame(frame);
        if (HasFailure())
            return;
    }
}

// The bitrate measurement reads a GOP and corrects the packets-per-picture figure: what the next
// frame shows must not depend on it.
TEST_P(EveryFrameOfAClip, showsTheSameLinesWhenTheBitrateWasMeasuredBefore)
{
    std::vector<std::pair<std::int32_t, bool>> readings;
    for (const std::int32_t frame : frames_)
        readings.emplace_back(frame, true);
    for (const std::int32_t frame : Shuffled())
        readings.emplace_back(frame, readings.size() % 2 == 0);
    for (const auto& [frame, withBitrate] : readings) {
        clip_->ExpectFrame(frame, withBitrate);
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, EveryFrameOfAClip, testing::ValuesIn(EveryFrameCases()),
                         [](const auto& info) { return info.param.name; });

// Every refresh corrects the seek's packets-per-picture figure and keeps it for the next one:
// what a frame shows must not change with the times it was read.
TEST(AFrameReadAgainAndAgain, showsThePictureDisplayedAtItsTimeEveryTime)
{
    FramesUnderTest clip(CamcorderClip(ClipOfDistinctPictures(250, 12)));
    ASSERT_TRUE(clip.Opened());
    for (int reading = 1; reading <= 12; ++reading) {
        SCOPED_TRACE("reading " + std::to_string(reading));
        clip.ExpectFrame(50);
    }
}

// ---------------------------------------------------------------------------------------------
// Timestamps that wrap: 33-bit presentation timestamps start again from 0 inside the clip.

struct WrapCase {
    std::string name;
    double wrapAfter;  // seconds from the first picture's display to the wrap
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }

constexpr int kWrapClipFrames = 250;

// The clip's timestamps start at the base time: without a wrap at 1 s, as cameras start.
ClipDescription WrappingClip(double wrapAfter, bool wraps = true)
{
    CamcorderClipOptions options = ClipOfDistinctPictures(kWrapClipFrames, 12);
    options.baseTime = wraps ? kTimestampWrapSeconds - wrapAfter : 1.0;
    return CamcorderClip(options);
}

// The command run on a clip file: what it printed on both outputs, and its exit status.
struct CommandRun {
    int status = -1;
    std::string output;
};

CommandRun RunCommand(const std::string& options, const Bytes& clip)
{
    const fixtures::ScratchFolder folder;
    const fs::path file = folder / "clip.m2ts";
    fixtures::WriteFile(file, clip);
    CommandRun run;
    const std::string command = std::string(LUMETRAK_CLI) + " " + options + " '" + file.string() + "' 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            run.output.append(buffer, n);
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

std::size_t Count(const std::string& text, const std::string& word)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

class AClipWhoseTimestampsWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(AClipWhoseTimestampsWrap, endsWithItsTrueLastFrameAndShowsThePicturesAroundTheWrap)
{
    FramesUnderTest clip(WrappingClip(GetParam().wrapAfter));
    ASSERT_TRUE(clip.Opened());
    EXPECT_EQ(clip.Opened()->LastFrame(), kWrapClipFrames - 1);
    const auto wrapFrame = static_cast<std::int32_t>(std::ceil(GetParam().wrapAfter * 25.0));
    for (const std::int32_t frame : {0, wrapFrame - 1, wrapFrame, wrapFrame + 1, kWrapClipFrames / 2, kWrapClipFrames - 1}) {
        if (frame >= 0 && frame < kWrapClipFrames)
            clip.ExpectFrame(frame);
    }
}

TEST_P(AClipWhoseTimestampsWrap, refusesAFrameBeyondItsEndNamingItsLastFrame)
{
    const Bytes bytes = BuildTransportStream(WrappingClip(GetParam().wrapAfter));
    const std::string last = std::to_string(kWrapClipFrames - 1);
    for (const std::string& frame : {std::to_string(kWrapClipFrames), std::string("2147483647")}) {
        const CommandRun run = RunCommand("--frame " + frame, bytes);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("frame " + frame + " is beyond the end of the clip (its last frame is " + last + ")"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(Count(run.output, "Date:"), 0u) << run.output;
    }
    // A range running off the end ends with the clip's last frame.
    const CommandRun range = RunCommand("--frames " + std::to_string(kWrapClipFrames - 3) + ":2147483647", bytes);
    EXPECT_EQ(Count(range.output, "Date:"), 3u) << range.output;
}

// The bitrate measurement reckons the GOP's duration from the gaps between its timestamps.
TEST_P(AClipWhoseTimestampsWrap, measuresTheBitrateOfEachGopAsWithoutTheWrap)
{
    FramesUnderTest wrapping(WrappingClip(GetParam().wrapAfter));
    FramesUnderTest plain(WrappingClip(GetParam().wrapAfter, false));
    ASSERT_TRUE(wrapping.Opened());
    ASSERT_TRUE(plain.Opened());
    const auto wrapFrame = static_cast<std::int32_t>(std::ceil(GetParam().wrapAfter * 25.0));
    for (const std::int32_t frame : {0, 12, 13, 24, wrapFrame, wrapFrame + 1, kWrapClipFrames - 1}) {
        if (frame < 0 || frame >= kWrapClipFrames)
            continue;
        const DisplayLines expected = ShownLines(*plain.Opened(), frame, true);
        ASSERT_NE(expected.camera, L"HDR-CX550VE    ");
        EXPECT_EQ(ShownLines(*wrapping.Opened(), frame, true).camera, expected.camera) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Wraps, AClipWhoseTimestampsWrap, testing::Values(
    WrapCase{"TwoSecondsIn", 2.0},
    WrapCase{"JustBeforeTheSecondGop", 0.46},
    WrapCase{"AtTheSecondGop", 0.48},
    WrapCase{"BetweenTheFirstTwoPictures", 0.02},
    WrapCase{"AtTheLastPicture", 9.96 - 0.02},
    WrapCase{"BetweenTheFirstPicturesDecodingAndDisplay", -0.02}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// sony_25p.m2ts (x264 pictures with recording data inserted, see the samples' README): recording
// data in every picture, the clock one second on every 25 pictures from 14:22:05.

TEST(TheSonySample, showsEveryFramesOwnPictureWhateverWasReadBefore)
{
    const fs::path sample = fs::path(LUMETRAK_SAMPLES_DIR) / "sony_25p.m2ts";
    Bytes bytes = fixtures::ReadFile(sample);
    if (bytes.empty())
        GTEST_SKIP() << "no sample at " << sample;
    ClipUnderTest under(std::move(bytes));
    ASSERT_TRUE(under.clip);
    ASSERT_EQ(under.clip->LastFrame(), 99);

    std::vector<DisplayLines> inOrder;
    for (std::int32_t frame = 0; frame <= 99; ++frame) {
        inOrder.push_back(ShownLines(*under.clip, frame, true));
        const std::wstring second = std::to_wstring(5 + frame / 25);
        EXPECT_EQ(inOrder.back().date, L"2014-05-03  Sat 14:22:0" + second + L" ") << "frame " << frame;
    }
    std::vector<std::int32_t> frames(100);
    std::iota(frames.begin(), frames.end(), 0);
    std::shuffle(frames.begin(), frames.end(), std::mt19937(17));
    for (const std::int32_t frame : frames) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        DisplayLines expected = inOrder[static_cast<std::size_t>(frame)];
        expected.camera = L"HDR-CX550VE    ";
        ExpectLines(ShownLines(*under.clip, frame), expected);
    }
}

}  // namespace
}  // namespace lumetrak
