/*
 * Tests how a stream's picture clock is measured and how sequence parameter sets are parsed. Table
 * cases build decode-order timestamps from a generated clip, may pair them with a sequence and a
 * slice flag, and compare MeasureStreamClock's picture interval, field and interlace flags and the
 * frame and exposure intervals derived from them. Other tests find the first sequence parameter
 * set in built or sample streams with a byte scan, then feed ParseSequenceParameters whole,
 * cut-short and out-of-range sets. The last test reads a picture's field coding through the
 * scanner of a detected stream.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/ClipUnderTest.h"
#include "fixtures/TransportStreamBuilder.h"
#include "ts/RecordingSei.h"
#include "ts/SequenceParameters.h"
#include "ts/StreamClock.h"

namespace lumetrak {
namespace {

using fixtures::CamcorderClip;
using fixtures::CamcorderClipOptions;

// System-clock ticks per second; all timestamps below use this unit, so one 25p frame steps 3600
// ticks.
constexpr double kTicksPerSecond = 90000.0;

// The presentation timestamps of a clip's pictures in decoding order, as a muxer rounds them.
std::vector<std::int64_t> DecodeOrderTicks(double framesPerSecond, bool fieldPictures, int bPictures = 2)
{
    CamcorderClipOptions options;
    options.frames = 24;
    options.framesPerSecond = framesPerSecond;
    options.fieldCoded = fieldPictures;
    options.bPictures = bPictures;
    // Each picture's time is offset by one second and rounded to whole ticks, so at 59.94 frames a
    // second the steps alternate between 1501 and 1502 ticks instead of the exact 1501.5.
    std::vector<std::int64_t> ticks;
    for (const fixtures::Picture& picture : CamcorderClip(options).pictures)
        ticks.push_back(std::llround((1.0 + picture.time) * kTicksPerSecond));
    return ticks;
}

// The frame interval is stated by numUnitsInTick and timeScale; a sequence that is not frame-only
// is always given macroblock-adaptive frame/field coding here.
SequenceParameters Sequence(std::uint32_t numUnitsInTick, std::uint32_t timeScale, bool frameMbsOnly = true)
{
    SequenceParameters sequence;
    sequence.numUnitsInTick = numUnitsInTick;
    sequence.timeScale = timeScale;
    sequence.frameMbsOnly = frameMbsOnly;
    sequence.mbAdaptiveFrameField = !frameMbsOnly;
    return sequence;
}

struct ClockCase {
    std::string name;
    // Timestamps in decoding order, then an optional sequence paired with a flag that the cases
    // set when slices code fields.
    FirstGop gop;
    double pictureInterval;  // 0: no clock
    bool fieldPictures;
    bool interlaced;
};

// Where the sequence's rate disagrees with the timestamp step, as in the 12.5 and 29.97 rows, the
// expected interval is the one the timestamps give.
TEST(TheStreamClock, comesFromTheTimestampsAndTheSequenceWhereTheyAgree)
{
    // One 29.97 frame, 1001/30000 s, about 33.37 ms; a 59.94p picture steps half of it.
    const double ntsc = 1001.0 / 30000.0;
    const ClockCase cases[] = {
        {"25p IBBP, timestamps alone", {DecodeOrderTicks(25, false), {}}, 0.04, false, false},
        {"59.94p, timestamps alone: 1501 and 1502 ticks", {DecodeOrderTicks(60000.0 / 1001, false), {}}, ntsc / 2, false, false},
        {"59.94p with the sequence's clock: exact", {DecodeOrderTicks(60000.0 / 1001, false), {Sequence(1001, 120000), false}},
         ntsc / 2, false, false},
        {"23.976p with the sequence's clock", {DecodeOrderTicks(24000.0 / 1001, false), {Sequence(1001, 48000), false}},
         1001.0 / 24000, false, false},
        // Encoders are known to put a field's time where a frame's belongs: the timestamps decide.
        {"25p whose sequence states 12.5 frames a second", {DecodeOrderTicks(25, false), {Sequence(1, 25), false}}, 0.04, false, false},
        {"30p whose sequence states 29.97", {DecodeOrderTicks(30, false), {Sequence(1001, 60000), false}}, 1.0 / 30, false, false},
        {"50i field pictures, told by their slices", {DecodeOrderTicks(25, true), {Sequence(1, 50, false), true}}, 0.02, true, true},
        {"59.94i field pictures, told by their slices", {DecodeOrderTicks(30000.0 / 1001, true), {Sequence(1001, 60000, false), true}},
         ntsc / 2, true, true},
        // A frame's two fields in one PES: the pictures step a frame's time.
        {"50i fields sharing a PES", {DecodeOrderTicks(25, false), {Sequence(1, 50, false), true}}, 0.04, false, true},
        {"50i MBAFF frames", {DecodeOrderTicks(25, false), {Sequence(1, 50, false), false}}, 0.04, false, true},
        {"50i field pictures, timestamps alone", {DecodeOrderTicks(25, true), {}}, 0.02, true, true},
        // I and P pictures alone look the same progressive or field-coded: progressive.
        {"50p of I and P pictures, timestamps alone", {DecodeOrderTicks(50, false, 0), {}}, 0.02, false, false},
        {"one picture with the sequence's clock", {{90000}, {Sequence(1001, 60000), false}}, ntsc, false, false},
        {"one picture and no clock", {{90000}, {}}, 0.0, false, false},
        {"pictures of one timestamp and no clock", {{90000, 90000, 90000}, {}}, 0.0, false, false},
        {"a sequence stating a tick of no time", {{90000}, {Sequence(0, 50), false}}, 0.0, false, false},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty result is expected for one picture without a clock, repeated timestamps without
        // a clock, and a sequence whose tick is zero.
        const std::optional<StreamClock> clock = MeasureStreamClock(c.gop);
        if (c.pictureInterval == 0.0) {
            EXPECT_FALSE(clock.has_value());
            continue;
        }
        ASSERT_TRUE(clock.has_value());
        EXPECT_NEAR(clock->pictureInterval, c.pictureInterval, 1e-6);
        EXPECT_EQ(clock->fieldPictures, c.fieldPictures);
        EXPECT_EQ(clock->interlaced, c.interlaced);
        // A field picture holds one field, so a frame spans two pictures: 50i field pictures step
        // 0.02 s and their frame lasts 0.04 s.
        const double frameInterval = c.fieldPictures ? 2 * c.pictureInterval : c.pictureInterval;
        EXPECT_NEAR(clock->FrameInterval(), frameInterval, 1e-6);
        // An interlaced frame's two fields are exposed half a frame apart, so a 0.04 s 50i MBAFF
        // frame expects 0.02 s; progressive exposure equals the frame.
        EXPECT_NEAR(clock->ExposureInterval(), c.interlaced ? frameInterval / 2 : frameInterval, 1e-6);
    }
}

TEST(TheStreamClock, givesTheSequencesExactFigureNotTheRoundedSteps)
{
    // The rounded 1501/1502-tick steps only approach 59.94; an exact 60000/1001 can come only from
    // the sequence's 1001/120000.
    const FirstGop gop{DecodeOrderTicks(60000.0 / 1001, false), {Sequence(1001, 120000), false}};
    EXPECT_DOUBLE_EQ(MeasureStreamClock(gop)->FrameRate(), 60000.0 / 1001);
}

// --- Parameter sets ---------------------------------------------------------------------------

// The first sequence parameter set of a stream, behind its NAL header, emulation prevention
// removed; the set stands whole in the first packet of an encoder's first picture.
std::vector<std::uint8_t> FirstSequenceParameterSet(const std::vector<std::uint8_t>& stream)
{
    // Looks for a 00 00 01 start code whose NAL header has type 7 in its low five bits; i + 4 <
    // size keeps the header byte and at least one payload byte inside the stream.
    for (std::size_t i = 0; i + 4 < stream.size(); ++i) {
        if (stream[i] != 0 || stream[i + 1] != 0 || stream[i + 2] != 1 || (stream[i + 3] & 0x1F) != 7)
            continue;
        std::size_t end = i + 4;
        // The set's body ends at the next 00 00 00 or 00 00 01 run.
        while (end + 2 < stream.size() && !(stream[end] == 0 && stream[end + 1] == 0 && stream[end + 2] <= 1))
            ++end;
        return RemoveEmulationPrevention(std::span(stream).subspan(i + 4, end - i - 4));
    }
    // Empty means no set was found; callers assert against it.
    return {};
}

// Three frames suffice because only the first parameter set is read.
std::vector<std::uint8_t> BuiltStream(const fixtures::VideoCoding& coding)
{
    CamcorderClipOptions options;
    options.frames = 3;
    options.coding = coding;
    return fixtures::BuildTransportStream(CamcorderClip(options));
}

// The expected pairs state twice the frame rate: 25p carries 1/50 and 29.97p carries 1001/60000.
TEST(ASequenceParameterSet, tellsTheClockAndTheScanningOfRealAndBuiltStreams)
{
    const std::filesystem::path samples(LUMETRAK_SAMPLES_DIR);
    struct Case {
        std::string name;
        std::vector<std::uint8_t> stream;
        std::uint32_t numUnitsInTick;
        std::uint32_t timeScale;
        bool frameMbsOnly;
        bool mbaff;
    };
    fixtures::VideoCoding noClock = fixtures::CodingAt(25, fixtures::Scanning::Progressive);
    // A zero tick builds a set with no clock, so both clock fields expect 0.
    noClock.numUnitsInTick = 0;
    fixtures::VideoCoding scalingLists = fixtures::CodingAt(30000.0 / 1001, fixtures::Scanning::Progressive);
    // Scaling lists add variable-length data ahead of the timing fields, so the parser must step
    // over them.
    scalingLists.scalingLists = true;
    std::vector<Case> cases{
        {"built 25p", BuiltStream(fixtures::CodingAt(25, fixtures::Scanning::Progressive)), 1, 50, true, false},
        {"built 29.97p with a scaling list", BuiltStream(scalingLists), 1001, 60000, true, false},
        {"built 50i field pictures", BuiltStream(fixtures::CodingAt(25, fixtures::Scanning::FieldPictures)), 1, 50, false, false},
        {"built 59.94i MBAFF", BuiltStream(fixtures::CodingAt(30000.0 / 1001, fixtures::Scanning::Mbaff)), 1001, 60000, false, true},
        {"built without a clock", BuiltStream(noClock), 0, 0, true, false},
    };
    // Written by an independent encoder (x264).
    if (std::filesystem::is_directory(samples)) {
        // The recorded samples join only when their directory exists; the second states 1/100, 50
        // frames a second.
        cases.push_back({"the Sony sample", fixtures::ReadFile(samples / "sony_25p.m2ts"), 1, 50, true, false});
        cases.push_back({"the Panasonic sample", fixtures::ReadFile(samples / "panasonic_50p_ip.m2ts"), 1, 100, true, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> rbsp = FirstSequenceParameterSet(c.stream);
        ASSERT_FALSE(rbsp.empty());
        const std::optional<SequenceParameters> sequence = ParseSequenceParameters(rbsp);
        ASSERT_TRUE(sequence.has_value());
        EXPECT_EQ(sequence->numUnitsInTick, c.numUnitsInTick);
        EXPECT_EQ(sequence->timeScale, c.timeScale);
        EXPECT_EQ(sequence->frameMbsOnly, c.frameMbsOnly);
        EXPECT_EQ(sequence->mbAdaptiveFrameField, c.mbaff);
    }
}

// Cut anywhere, a set never reads beyond its bytes: before its scanning it is refused, in its
// usability information it keeps its scanning and loses its clock.
TEST(ASequenceParameterSet, cutShortIsRefusedOrLosesItsClock)
{
    const std::vector<std::uint8_t> whole =
        FirstSequenceParameterSet(BuiltStream(fixtures::CodingAt(25, fixtures::Scanning::Mbaff)));
    ASSERT_TRUE(ParseSequenceParameters(whole)->StatesFrameInterval());
    bool refusedEarly = false;
    // Every prefix shorter than the whole set is parsed: each must either be refused or still
    // report field-capable scanning, and at least one must be refused.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        const auto sequence = ParseSequenceParameters(std::span(whole).first(length));
        refusedEarly = refusedEarly || !sequence;
        if (sequence) {
            EXPECT_TRUE(sequence->MayCodeFields());
        }
    }
    EXPECT_TRUE(refusedEarly);
    // Dropping the last four bytes cuts into the clock: the set still parses but states no frame
    // interval.
    const std::vector<std::uint8_t> cutInTheClock(whole.begin(), whole.end() - 4);
    ASSERT_TRUE(ParseSequenceParameters(cutInTheClock).has_value());
    EXPECT_FALSE(ParseSequenceParameters(cutInTheClock)->StatesFrameInterval());
}

TEST(ASequenceParameterSet, withValuesNoEncoderWritesIsRefused)
{
    const std::vector<std::vector<std::uint8_t>> sets{
        // Baseline profile, set 0, then a frame-number length of 4 + 2^32 - 1: 32 zero bits.
        {0x42, 0x00, 0x1E, 0x80, 0x00, 0x00, 0x00, 0x00, 0x80},
        // High profile, set 0, a chroma format of 4 (ue 00101).
        {0x64, 0x00, 0x28, 0x94},
        // Baseline, set 0, frame numbers of 4 bits, order count type 1, offsets 0, and a cycle of
        // 300 pictures (ue of 17 bits).
        {0x42, 0x00, 0x1E, 0xD3, 0x00, 0x96, 0x80},
    };
    // Each set must be refused outright, not returned partly filled.
    for (const auto& set : sets)
        EXPECT_FALSE(ParseSequenceParameters(set).has_value());
}

// What a picture's first slice tells, read through the scanner from a built stream.
TEST(APicturesCoding, tellsFieldsFromFramesFromTheFirstSlice)
{
    struct Case {
        fixtures::Scanning scanning;
        bool field;
    };
    // Progressive and MBAFF slices both code frames; only field pictures set the field flag, while
    // MBAFF still counts as interlaced.
    for (const Case c : {Case{fixtures::Scanning::Progressive, false}, Case{fixtures::Scanning::Mbaff, false},
                         Case{fixtures::Scanning::FieldPictures, true}}) {
        SCOPED_TRACE(static_cast<int>(c.scanning));
        CamcorderClipOptions options;
        options.frames = 3;
        options.coding = fixtures::CodingAt(25, c.scanning);
        // Recording data in every picture, with default entries, gives detection something to find
        // in this three-frame clip.
        options.recordingDataAt = fixtures::RecordingDataAt::AllPictures;
        options.entries = [](int) { return fixtures::SonyLikeEntries({}); };
        fixtures::StreamUnderTest under(fixtures::BuildTransportStream(CamcorderClip(options)));
        ASSERT_TRUE(under.Detect());
        const std::optional<StreamClock>& clock = under.stream.OwnClock();
        ASSERT_TRUE(clock.has_value());
        EXPECT_EQ(clock->fieldPictures, c.field);
        EXPECT_EQ(clock->interlaced, c.scanning != fixtures::Scanning::Progressive);
        // At 25 frames a second the frame lasts 0.04 s whether it is coded as one frame or as two
        // 0.02 s field pictures.
        EXPECT_NEAR(clock->FrameInterval(), 0.04, 1e-9);
    }
}

}  // namespace
}  // namespace lumetrak
