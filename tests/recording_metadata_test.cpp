/*
 * Feeds camcorder metadata blocks through the same steps the transport-stream scanner leaves to
 * the decoder, and checks every field of the CamcorderRecording that results. Entries are built as
 * tag-plus-four-byte groups with E and Join; Block wraps them in a size byte, UUID, the MDPM
 * marker and a count; InPacket or EndingWith then places the block in a buffer. Decode strips
 * emulation-prevention bytes, cuts the payload to the size byte and calls DecodeRecordingEntries.
 * Describe turns both the decoded and the expected recording into text, so a single comparison
 * covers every field.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/RecordingData.h"
#include "ts/RecordingMetadata.h"
#include "ts/RecordingSei.h"

namespace lumetrak {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Sixteen identifier bytes that Block writes right after the size byte; the natural payload size
// below counts them.
constexpr std::array<std::uint8_t, 16> kRecordingUuid{0x17, 0xEE, 0x8C, 0x60, 0xF8, 0x4D, 0x11, 0xD9,
                                                      0x8C, 0xD6, 0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66};
// Behind the transport header, the PES header and the delimiter, where cameras put the SEI.
constexpr std::uint32_t kSizeByteInPacket = 40;
// InPacket never builds a buffer shorter than this.
constexpr std::size_t kPacket = 192;
// Seconds per frame at 25 and 50 frames per second (1/25 = 0.04, 1/50 = 0.02), handed to the
// decode as exposureInterval; the Panasonic halving cases depend on which of the two is given.
constexpr double kFrameInterval25p = 0.04;
constexpr double kFrameInterval50p = 0.02;

// One entry as the walk reads it: a tag byte and four data bytes. Entries that need an
// emulation-prevention byte in the stream are written as six-byte literals instead.
Bytes E(std::uint8_t tag, std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4)
{
    return {tag, d1, d2, d3, d4};
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Payload size, UUID, "MDPM", entry count and the entries as they stand in the stream.
Bytes Block(const Bytes& entries, std::uint8_t entryCount, std::optional<std::uint8_t> payloadSize = std::nullopt)
{
    // 16 UUID bytes, 4 marker letters and the count byte, plus the entries: two five-byte entries
    // give 16 + 5 + 10 = 31.
    const std::size_t natural = kRecordingUuid.size() + 5 + entries.size();
    // The size is a single byte, so a larger natural size is clamped to 255; passing payloadSize
    // lets a case claim a size that the bytes do not have.
    Bytes block{payloadSize.value_or(static_cast<std::uint8_t>(std::min<std::size_t>(natural, 0xFF)))};
    block.insert(block.end(), kRecordingUuid.begin(), kRecordingUuid.end());
    // The count follows the marker letters directly, so the entries start 21 bytes after the size
    // byte.
    block.insert(block.end(), {'M', 'D', 'P', 'M', entryCount});
    block.insert(block.end(), entries.begin(), entries.end());
    return block;
}

// What the scanner leaves for the decode: its buffer and the index of the block's size byte.
struct ScannedPacket {
    Bytes buffer;
    // InPacket leaves this at 40; EndingWith and the size-beyond-buffer case set other positions.
    std::uint32_t sizeByteAt = kSizeByteInPacket;
};

// A whole packet (longer when the block needs it) with 0xFF around the block.
ScannedPacket InPacket(const Bytes& entries, std::uint8_t entryCount)
{
    ScannedPacket packet;
    // Forty 0xFF bytes in front put the size byte at kSizeByteInPacket.
    packet.buffer.assign(kSizeByteInPacket, 0xFF);
    const Bytes block = Block(entries, entryCount);
    packet.buffer.insert(packet.buffer.end(), block.begin(), block.end());
    // The buffer is at least 192 bytes, and at least four 0xFF bytes follow even a long block. One
    // entry gives 40 + 1 + 21 + 5 = 67 bytes, which is padded up to 192.
    packet.buffer.resize(std::max(kPacket, packet.buffer.size() + 4), 0xFF);
    return packet;
}

// A buffer that ends right behind the given block bytes: any read past them is outside.
ScannedPacket EndingWith(const Bytes& block, std::uint32_t sizeByteAt = kSizeByteInPacket)
{
    ScannedPacket packet;
    // No padding follows the block, so the last byte of the buffer is the last byte of the block.
    packet.buffer.assign(sizeByteAt, 0xFF);
    packet.buffer.insert(packet.buffer.end(), block.begin(), block.end());
    // Asks for the capacity to match the size, so that a sanitizer can flag a read past the block.
    packet.buffer.shrink_to_fit();
    packet.sizeByteAt = sizeByteAt;
    return packet;
}

// Lower-case hexadecimal without a prefix, used both for case names and for the BCD date fields.
std::string Hex(unsigned value)
{
    std::array<char, 8> digits{};
    // .ptr marks the end of the written digits; the array holds no terminator, so the string is
    // built from that range.
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr;
    return std::string(digits.data(), end);
}

// The message as the scanner hands it over: the payload behind the size byte, its
// emulation-prevention bytes removed, as far as the size says and the buffer holds.
CamcorderRecording Decode(const ScannedPacket& packet, double exposureInterval)
{
    const std::span<const std::uint8_t> buffer(packet.buffer);
    CamcorderRecording recording;
    // A size byte at or past the end leaves nothing to read, so an empty recording is returned
    // before any index into the buffer; SizeByteBeyondTheBuffer depends on this.
    if (packet.sizeByteAt >= buffer.size())
        return recording;
    // The size counts stream bytes, but it is applied after removal: each emulation-prevention
    // byte taken out of the block lets one more trailing 0xFF padding byte into the payload.
    std::vector<std::uint8_t> payload = RemoveEmulationPrevention(buffer.subspan(packet.sizeByteAt + 1));
    payload.resize(std::min<std::size_t>(payload.size(), buffer[packet.sizeByteAt]));
    DecodeRecordingEntries(payload, exposureInterval, recording);
    return recording;
}

// An absent rational prints as '-', so a missing value and 0/1 give different text.
std::string Text(const std::optional<Rational>& r)
{
    return r ? std::to_string(r->numerator) + "/" + std::to_string(r->denominator) : "-";
}

std::string Text(const GpsAngle& a)
{
    // A zero reference character prints as '-'.
    return std::string(1, a.reference ? a.reference : '-') + " " + Text(a.degrees) + " " + Text(a.minutes) + " " + Text(a.seconds);
}

// Every value the decode may give, so that a comparison also shows a value set by mistake.
std::string Describe(const CamcorderRecording& r)
{
    // Hex prints the BCD date fields as their written digits, so 0x2014 gives 2014. Empty
    // optionals print '-', and the focus and GPS groups appear only when present, so a group set
    // by mistake changes the text.
    std::string text;
    auto field = [&text](const char* name, const std::string& value) { text += std::string(name) + "=" + value + " "; };
    auto number = [](long long value) { return std::to_string(value); };
    if (r.recorded)
        field("recorded", Hex(r.recorded->year) + "-" + Hex(r.recorded->month) + "-" + Hex(r.recorded->day) + " " +
                              Hex(r.recorded->hour) + ":" + Hex(r.recorded->minute) + ":" + Hex(r.recorded->second));
    field("utc", r.utcOffsetMinutes ? number(*r.utcOffsetMinutes) : "-");
    field("pack", number(r.cameraPack));
    field("fNumber", number(r.aperture.fNumberHundredths) + (r.aperture.irisClosed ? " closed" : ""));
    field("gain", number(r.gainDb));
    field("mode", number(r.exposureModeCode));
    field("whiteBalance", number(static_cast<int>(r.whiteBalance)));
    field("stabiliser", r.stabiliserOn ? number(*r.stabiliserOn) : "-");
    field("shift", number(r.exposureShift));
    field("exposure", Text(r.exposureTime));
    if (r.focus)
        field("focus", number(r.focus->manual) + " " + number(r.focus->beyondScale) + " " +
                           (r.focus->distanceMetres ? std::to_string(*r.focus->distanceMetres) : "-"));
    field("focal", r.focalLengthMillimetres ? number(*r.focalLengthMillimetres) : "-");
    field("maker", number(static_cast<int>(r.maker)));
    // Brackets make an empty model, or stray blanks around it, visible in the output.
    field("model", "[" + r.model + "]");
    if (r.gps) {
        field("latitude", Text(r.gps->latitude));
        field("longitude", Text(r.gps->longitude));
        if (r.gps->altitude)
            field("altitude", Text(r.gps->altitude->metres) + (r.gps->altitude->belowSeaLevel ? " below" : ""));
    }
    field("fix", number(r.gpsFix));
    return text;
}

struct WalkCase {
    std::string name;
    ScannedPacket packet;
    std::function<void(CamcorderRecording&)> changes;  // from a recording of nothing
    // Cases that do not say otherwise decode as 25p.
    double exposureInterval = kFrameInterval25p;
};

// Makes gtest report a failing parameter by its case name instead of a dump of its bytes.
void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

class ARecordingMetadataWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(ARecordingMetadataWalk, givesTheValuesTheEntriesStandFor)
{
    const WalkCase& c = GetParam();
    // The expected recording starts out default-constructed and receives only the case's changes,
    // so any field the decode sets beyond those fails the comparison.
    CamcorderRecording expected;
    c.changes(expected);
    EXPECT_EQ(Describe(Decode(c.packet, c.exposureInterval)), Describe(expected));
}

void DateOnly(CamcorderRecording& r)
{
    // The 18 entry's bytes 20 14 give the BCD year 0x2014, and zone byte 02 is two half-hours, 60
    // minutes; the 19 entry gives day, hour, minute and second.
    r.recorded = BcdDateTime{0x2014, 0x05, 0x03, 0x14, 0x22, 0x59};
    r.utcOffsetMinutes = 60;
}

void YearAndMonthOnly(CamcorderRecording& r)
{
    // Only the 18 entry is present in these cases, so day and time stay zero.
    r.recorded = BcdDateTime{0x2014, 0x05, 0, 0, 0, 0};
    r.utcOffsetMinutes = 60;
}

// Entries whose data hold 00 00 00 carry an emulation-prevention byte (03) in the stream.
std::vector<WalkCase> EntryCases()
{
    std::vector<WalkCase> cases{
        {"DateEntriesGiveTheRecordingDateTimeAndZone",
         InPacket(Join({E(0x18, 0x02, 0x20, 0x14, 0x05), E(0x19, 0x03, 0x14, 0x22, 0x59)}), 2), DateOnly},
        {"CameraPackGivesApertureGainModeAndWhiteBalance",
         InPacket(E(0x70, 0xCC, 0x35, 0x1F, 0x8A), 1),
         [](CamcorderRecording& r) {
             r.cameraPack = true;
             r.aperture.fNumberHundredths = 280;
             r.gainDb = 12;
             r.exposureModeCode = 3;
             r.whiteBalance = WhiteBalance::Auto;
         }},
        {"CameraPackWithGainCodeZeroGivesMinusThreeDecibels",
         InPacket(E(0x70, 0x03, 0xF0, 0x00, 0x7F), 1),
         [](CamcorderRecording& r) {
             r.cameraPack = true;
             r.aperture.fNumberHundredths = 130;  // 12.97 + 0.3 truncated: 13, not 12
             r.gainDb = -3;
             r.exposureModeCode = 7;
         }},
        {"SecondCameraPackGivesStabiliserAndZoom",
         InPacket(Join({E(0x71, 0x00, 0x3F, 0x08, 0xFF), E(0x71, 0x00, 0xBF, 0x2A, 0xFF)}), 2),
         [](CamcorderRecording& r) {
             r.cameraPack = true;
             r.stabiliserOn = false;
             r.focalLengthMillimetres = 179;  // zoom code 42
         }},
        // 0x138 is beyond the fast codes: 261 / 312, one second.
        {"ShutterEntryTakesSevenBitsOfItsLastByte",
         InPacket(E(0x7F, 0xFF, 0xFF, 0x38, 0x81), 1),
         [](CamcorderRecording& r) { r.exposureTime = Rational{1, 1}; }},
        {"ShutterCode56IsAThousandth",
         InPacket(E(0x7F, 0xFF, 0xFF, 56, 0x00), 1),
         [](CamcorderRecording& r) { r.exposureTime = Rational{1, 1000}; }},
        {"FNumberEntryAfterTheCameraPackWins",
         InPacket(Join({E(0x70, 0x0C, 0x01, 0x1F, 0x8A), E(0xA1, 0x01, 0x5E, 0x00, 0x64)}), 2),
         [](CamcorderRecording& r) {
             // The A1 entry comes second, and its 0x015E = 350 replaces the camera pack's 280: the
             // entry decoded last wins.
             r.cameraPack = true;
             r.aperture.fNumberHundredths = 350;
             r.whiteBalance = WhiteBalance::Auto;
         }},
        {"CameraPackAfterTheFNumberEntryWins",
         InPacket(Join({E(0xA1, 0x01, 0x5E, 0x00, 0x64), E(0x70, 0x0C, 0x01, 0x1F, 0x8A)}), 2),
         [](CamcorderRecording& r) {
             // The same two entries swapped: now the camera pack's 280 is decoded last and kept.
             r.cameraPack = true;
             r.aperture.fNumberHundredths = 280;
             r.whiteBalance = WhiteBalance::Auto;
         }},
        {"FNumberAboveFF00IsTheIrisClosed",
         InPacket(E(0xA1, 0xFF, 0x10, 0x00, 0x64), 1),
         [](CamcorderRecording& r) { r.aperture = Aperture{0xFF10, true}; }},
        {"ExposureShiftInThirdsIsHalvedTowardZero",
         InPacket(Join({E(0xA4, 0xFF, 0xFD, 0x00, 0x0A), E(0xA9, 0x00, 0x23, 0x00, 0x01)}), 2),
         [](CamcorderRecording& r) {
             // 0xFFFD is -3 thirds, halved toward zero to -1; the A9 entry gives 0x0023 over 1, 35
             // mm. In the case below, 0x0005 halves to 2.
             r.exposureShift = -1;
             r.focalLengthMillimetres = 35;
         }},
        {"PositiveExposureShiftIsHalvedTowardZero",
         InPacket(E(0xA4, 0x00, 0x05, 0x00, 0x0A), 1),
         [](CamcorderRecording& r) { r.exposureShift = 2; }},
        {"ExposureShiftWithoutItsMarkerIsIgnored",
         InPacket(E(0xA4, 0x00, 0x05, 0x00, 0x0B), 1),
         [](CamcorderRecording&) {}},
        {"FocalLengthInMillimetresReplacesTheZoom",
         InPacket(Join({E(0x71, 0x00, 0x3F, 0x28, 0xFF), E(0xA9, 0x01, 0x2C, 0x00, 0x01)}), 2),
         [](CamcorderRecording& r) {
             // The A9 entry's 0x012C = 300 mm, decoded after the 71 entry, replaces the length its
             // zoom code gives.
             r.cameraPack = true;
             r.stabiliserOn = true;
             r.focalLengthMillimetres = 300;
         }},
        {"FocusEntryAloneShowsNoFocus",
         InPacket(Join({E(0x70, 0x0C, 0x01, 0x1F, 0x8A), E(0x73, 0x01, 0x02, 0x03, 0x04)}), 2),
         [](CamcorderRecording& r) {
             // A camera pack and a focus entry, but no maker entry: no focus is produced.
             r.cameraPack = true;
             r.aperture.fNumberHundredths = 280;
             r.whiteBalance = WhiteBalance::Auto;
         }},
        {"FocusEntryWithTheMakerShowsTheCameraPacksFocus",
         InPacket(Join({E(0x70, 0x0C, 0x01, 0x1F, 0x8A), E(0x73, 0x01, 0x02, 0x03, 0x04), E(0xE0, 0x11, 0x04, 0x00, 0x01)}), 3),
         [](CamcorderRecording& r) {
             // Adding the JVC maker code 0x1104 makes the focus appear: manual, at 2.5 m.
             r.cameraPack = true;
             r.aperture.fNumberHundredths = 280;
             r.whiteBalance = WhiteBalance::Auto;
             r.maker = CameraMaker::Jvc;
             r.focus = Focus{true, false, 2.5};
         }},
        {"FocusBeyondTheScaleHasNoDistance",
         InPacket(Join({E(0x70, 0x0C, 0x01, 0x1F, 0x7F), E(0x73, 0x01, 0x02, 0x03, 0x04), E(0xE0, 0x11, 0x04, 0x00, 0x01)}), 3),
         [](CamcorderRecording& r) {
             // Only the camera pack's last byte differs from the case above (0x7F for 0x8A), and
             // the focus becomes beyond-scale with no distance.
             r.cameraPack = true;
             r.aperture.fNumberHundredths = 280;
             r.whiteBalance = WhiteBalance::Auto;
             r.maker = CameraMaker::Jvc;
             r.focus = Focus{false, true, std::nullopt};
         }},
        // A camera with a real shutter: a Sony model with an X at its sixth place.
        {"RealShutterHidesTheFocusAndRoundsTheShutter",
         InPacket(Join({E(0x70, 0x0C, 0x01, 0x1F, 0x8A), E(0x73, 0x01, 0x02, 0x03, 0x04), E(0x7F, 0xFF, 0xFF, 113, 0x00),
                        E(0xE0, 0x01, 0x08, 0x30, 0x01), E(0xE4, 'P', 'X', 'W', '-'), E(0xE5, 'Z', 'X', '9', '0')}),
                  6),
         [](CamcorderRecording& r) {
             // The model is PXW- joined with ZX90, whose sixth character is X, so the focus is
             // hidden and shutter code 113 becomes 1/500.
             r.cameraPack = true;
             r.aperture.fNumberHundredths = 280;
             r.whiteBalance = WhiteBalance::Auto;
             r.maker = CameraMaker::Sony;
             r.model = "PXW-ZX90";
             r.exposureTime = Rational{1, 500};  // 498 to the shutter's steps
         }},
        {"GpsSecondsAreKeptAsTheirFraction",
         InPacket(E(0xB4, 0x04, 0xD2, 0x00, 0x64), 1),
         [](CamcorderRecording& r) {
             // 0x04D2 over 0x0064 is 1234/100, kept as read and not reduced.
             r.gps.emplace();
             r.gps->latitude.seconds = Rational{1234, 100};
         }},
        {"GpsEntriesGiveLatitudeLongitudeAndAltitude",
         InPacket(Join({{0xB1, 'N', 0x00, 0x00, 0x03, 0x00},
                        E(0xB2, 0x00, 0x23, 0x00, 0x01),
                        E(0xB3, 0x00, 0x27, 0x00, 0x01),
                        E(0xB4, 0x0C, 0x11, 0x00, 0x64),
                        {0xB5, 'E', 0x00, 0x00, 0x03, 0x00},
                        E(0xB6, 0x00, 0x8B, 0x00, 0x01),
                        E(0xB7, 0x00, 0x2C, 0x00, 0x01),
                        E(0xB8, 0x11, 0x04, 0x00, 0x64),
                        {0xB9, 0x00, 0x00, 0x03, 0x00, 0x00},
                        E(0xBA, 0x00, 0x19, 0x00, 0x01),
                        {0xBE, 'A', 0x00, 0x00, 0x03, 0x00},
                        {0xBF, '3', 0x00, 0x00, 0x03, 0x00}}),
                  12),
         [](CamcorderRecording& r) {
             // Each angle is three numerator/denominator pairs, so 0x0C11 over 0x0064 is 3089/100.
             // Status A sets gpsFix, and mode 3 lets the BA altitude of 25 m stand, above sea
             // level since the B9 byte is 00.
             r.gps = GpsPosition{GpsAngle{'N', Rational{35, 1}, Rational{39, 1}, Rational{3089, 100}},
                                 GpsAngle{'E', Rational{139, 1}, Rational{44, 1}, Rational{4356, 100}},
                                 GpsAltitude{Rational{25, 1}, false}, std::nullopt, 0, {}, std::nullopt};
             r.gpsFix = true;
         }},
        {"AltitudeBelowSeaLevel",
         InPacket(Join({{0xB9, 0x01, 0x00, 0x00, 0x03, 0x00},
                        E(0xBA, 0x00, 0x07, 0x00, 0x01),
                        {0xBF, '3', 0x00, 0x00, 0x03, 0x00}}),
                  3),
         [](CamcorderRecording& r) {
             // A B9 data byte of 01 marks the altitude as below sea level; 0x07 over 1 gives 7 m.
             r.gps.emplace();
             r.gps->altitude = GpsAltitude{Rational{7, 1}, true};
         }},
        {"AltitudeIsLeftOutWithoutAThreeDimensionalFix",
         InPacket(Join({E(0xBA, 0x00, 0x07, 0x00, 0x01), {0xBF, '2', 0x00, 0x00, 0x03, 0x00}}), 2),
         [](CamcorderRecording&) {}},
        {"GpsRationalsWithZeroDenominatorAreKept",
         InPacket(Join({{0xB1, 'S', 0x00, 0x00, 0x03, 0x00},
                        E(0xB2, 0x00, 0x23, 0x00, 0x00),
                        E(0xB3, 0x00, 0x27, 0x00, 0x00),
                        E(0xB4, 0x0C, 0x11, 0x00, 0x00)}),
                  4),
         [](CamcorderRecording& r) {
             // Zero denominators come through unchanged, neither rejected nor replaced.
             r.gps.emplace();
             r.gps->latitude = GpsAngle{'S', Rational{35, 0}, Rational{39, 0}, Rational{3089, 0}};
         }},
        {"GpsStatusOtherThanAIsNoFix",
         InPacket(Join({{0xBE, 'A', 0x00, 0x00, 0x03, 0x00}, {0xBE, 'V', 0x00, 0x00, 0x03, 0x00}}), 2),
         [](CamcorderRecording&) {}},
        // What the camera recorded stays, whoever made it.
        {"UnknownMakerKeepsWhatTheCameraRecorded",
         InPacket(Join({E(0xA9, 0x00, 0x23, 0x00, 0x01),
                        {0xBE, 'A', 0x00, 0x00, 0x03, 0x00},
                        E(0x73, 0x01, 0x02, 0x03, 0x04),
                        E(0xE0, 0x12, 0x34, 0x03, 0x45)}),
                  4),
         [](CamcorderRecording& r) {
             // With an unknown maker code the values read stay: 35 mm, gpsFix without any
             // position, and a focus that is not manual and not beyond the scale, at 0 m.
             r.focalLengthMillimetres = 35;
             r.gpsFix = true;
             r.focus = Focus{false, false, 0.0};
         }},
        {"ModelIsReadForSony",
         InPacket(Join({E(0xE0, 0x01, 0x08, 0x30, 0x01),
                        E(0xE1, 0x01, 0x00, 0x06, 0x70),
                        E(0xE2, 0x01, 0x05, 0x06, 0x07),
                        E(0xE4, 'H', 'D', 'R', '-'),
                        E(0xE5, 'C', 'X', '5', '5'),
                        E(0xE6, '0', 'V', 'E', 0x00)}),
                  6),
         [](CamcorderRecording& r) {
             // The model is the E4, E5 and E6 characters joined up to the zero byte: HDR-, CX55
             // and 0VE.
             r.maker = CameraMaker::Sony;
             r.model = "HDR-CX550VE";
         }},
        {"ModelIsNotReadForOtherMakers",
         InPacket(Join({E(0xE0, 0x10, 0x11, 0x00, 0x01), E(0xE4, 'H', 'F', '1', '0'), E(0xE5, 'A', 0x01, 0x02, 0x03)}),
                  3),
         [](CamcorderRecording& r) {
             // The model entries are not read for Canon; with no 7F entry at all, the recording
             // still gets 1/8000.
             r.maker = CameraMaker::Canon;
             r.exposureTime = Rational{1, 8000};  // code 0 on the Canon table
         }},
        {"ModelStartingWithAZeroByteStaysEmpty",
         InPacket(Join({E(0xE0, 0x01, 0x08, 0x30, 0x01), E(0xE4, 0x00, 'D', 'R', '-'), E(0xE5, 'C', 'X', '5', '5')}), 3),
         [](CamcorderRecording& r) { r.maker = CameraMaker::Sony; }},
        {"EndOfDataEntryStopsTheWalk",
         InPacket(Join({E(0xE7, 0x01, 0x02, 0x03, 0x04), E(0x18, 0x02, 0x20, 0x14, 0x05)}), 2),
         [](CamcorderRecording&) {}},
        {"StopBitStopsTheWalk",
         InPacket(Join({E(0x80, 0x01, 0x02, 0x03, 0x04), E(0x18, 0x02, 0x20, 0x14, 0x05)}), 2),
         [](CamcorderRecording&) {}},
        {"UnknownTagIsPassedOver",
         InPacket(Join({E(0x55, 0x01, 0x02, 0x03, 0x04), E(0x18, 0x02, 0x20, 0x14, 0x05)}), 2), YearAndMonthOnly},
        // The stream holds 14 00 00 03 00 00 18: the date entry stands one byte later there.
        {"DateBehindAnEmulationPreventionByteIsRead",
         InPacket(Join({{0x14, 0x00, 0x00, 0x03, 0x00, 0x00}, E(0x18, 0x02, 0x20, 0x14, 0x05)}), 2), YearAndMonthOnly},
        // BD 00 00 03 00 01: a walk over the bytes as they stand would land on 01 and miss the maker.
        {"MakerBehindAnEmulationPreventionByteIsRead",
         InPacket(Join({{0xBD, 0x00, 0x00, 0x03, 0x00, 0x01}, E(0xE0, 0x01, 0x08, 0x30, 0x01)}), 2),
         [](CamcorderRecording& r) { r.maker = CameraMaker::Sony; }},
        {"EntryCountZeroDecodesNothing",
         InPacket(E(0x18, 0x02, 0x20, 0x14, 0x05), 0),
         [](CamcorderRecording&) {}},
    };

    // Time zones: half-hours in bits 0 to 4, bit 5 west of Greenwich, as ExifTool reads them.
    const std::array<std::pair<std::uint8_t, int>, 5> zones{{{0x00, 0}, {0x13, 570}, {0x26, -180}, {0x3F, -930}, {0x42, 60}}};
    // 0x13 is 19 half-hours east, 570 minutes; 0x26 has bit 5 set and 6 half-hours, -180; 0x3F is
    // 31 half-hours west, -930; 0x42 is 60, so bit 6 plays no part.
    for (const auto& [code, minutes] : zones) {
        // Names such as TimeZoneCode13IsEast570Minutes stay unique and use only letters and
        // digits, as gtest requires of parameter names.
        cases.push_back({"TimeZoneCode" + Hex(code) + (minutes < 0 ? "IsWest" : "IsEast") + std::to_string(std::abs(minutes)) + "Minutes",
                         InPacket(E(0x18, code, 0x20, 0x14, 0x05), 1), [minutes](CamcorderRecording& r) {
                             YearAndMonthOnly(r);
                             r.utcOffsetMinutes = minutes;
                         }});
    }

    const std::array<std::pair<std::uint16_t, CameraMaker>, 4> makers{
        {{0x0108, CameraMaker::Sony}, {0x0103, CameraMaker::Panasonic}, {0x1011, CameraMaker::Canon}, {0x1104, CameraMaker::Jvc}}};
    // Each code goes into the E0 entry's first two data bytes, high byte first.
    for (const auto& [code, maker] : makers) {
        cases.push_back({"MakerCode" + Hex(code),
                         InPacket(E(0xE0, static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code), 0x00, 0x01), 1),
                         [maker](CamcorderRecording& r) {
                             r.maker = maker;
                             // Shutter code 0 is the fastest on the Panasonic and Canon tables.
                             if (maker == CameraMaker::Panasonic || maker == CameraMaker::Canon)
                                 r.exposureTime = Rational{1, 8000};
                         }});
    }

    const std::array<std::pair<std::uint8_t, WhiteBalance>, 9> whiteBalances{
        {{0x1F, WhiteBalance::Auto}, {0x64, WhiteBalance::Outdoor}, {0x65, WhiteBalance::Cloudy}, {0x61, WhiteBalance::Indoor},
         {0x66, WhiteBalance::IndoorSecond}, {0x3F, WhiteBalance::Manual}, {0x46, WhiteBalance::Manual},
         {0x00, WhiteBalance::Unknown}, {0x62, WhiteBalance::Unknown}}};
    // Two codes map to Manual and two to Unknown, so the mapping is not one-to-one.
    for (const auto& [code, whiteBalance] : whiteBalances) {
        cases.push_back({"WhiteBalanceCode" + Hex(code), InPacket(E(0x70, 0x08, 0x01, code, 0x00), 1),
                         [whiteBalance](CamcorderRecording& r) {
                             r.cameraPack = true;
                             // The other pack bytes stay fixed, so only the white balance varies;
                             // they give 200 hundredths in every case.
                             r.aperture.fNumberHundredths = 200;
                             r.whiteBalance = whiteBalance;
                         }});
    }

    // Panasonic's 50p and 50i clips of model code 0x0341 or above store twice the shutter code:
    // 113 is 1/250 s, 56 is 1/500 s, on its table.
    struct Halving {
        std::string name;
        // Puts the 7F entry before the maker entry, checking that the halving applies in either
        // order.
        bool shutterFirst;
        std::uint16_t modelCode;
        double exposureInterval;
        std::uint32_t shutterDenominator;
    };
    // 0x0341 at 50p halves code 113 to the 1/500 step, while 0x0340, just below it, and 25p both
    // keep 1/250.
    const std::vector<Halving> halvings{
        {"ShutterIsHalvedAt50pForModelCode0341", true, 0x0341, kFrameInterval50p, 500},
        {"ShutterIsKeptForModelCode0340", true, 0x0340, kFrameInterval50p, 250},
        {"ShutterIsKeptAt25p", true, 0x0345, kFrameInterval25p, 250},
        {"ShutterDecodedAfterTheMakerIsHalvedToo", false, 0x0345, kFrameInterval50p, 500},
    };
    for (const Halving& h : halvings) {
        const Bytes shutter = E(0x7F, 0xFF, 0xFF, 113, 0x00);
        // Maker 0x0103 is Panasonic; the model code fills the E0 entry's last two bytes, high byte
        // first.
        const Bytes maker = E(0xE0, 0x01, 0x03, static_cast<std::uint8_t>(h.modelCode >> 8), static_cast<std::uint8_t>(h.modelCode));
        cases.push_back({h.name, InPacket(h.shutterFirst ? Join({shutter, maker}) : Join({maker, shutter}), 2),
                         [denominator = h.shutterDenominator](CamcorderRecording& r) {
                             r.maker = CameraMaker::Panasonic;
                             r.exposureTime = Rational{1, denominator};
                         },
                         h.exposureInterval});
    }
    return cases;
}

// gtest names each instance after its case's name, which must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Entries, ARecordingMetadataWalk, testing::ValuesIn(EntryCases()),
                         [](const auto& info) { return info.param.name; });

// Blocks cut short by the end of the buffer: whatever the count, the size or the offsets say,
// the walk reads nothing outside the buffer (the sanitizer would tell).
std::vector<WalkCase> BufferEndCases()
{
    const Bytes date = Join({E(0x18, 0x02, 0x20, 0x14, 0x05), E(0x19, 0x03, 0x14, 0x22, 0x59)});
    // Setting sizeByteAt to the buffer length puts the size byte one past the end.
    ScannedPacket sizeBeyondBuffer = EndingWith(Block(date, 2));
    sizeBeyondBuffer.sizeByteAt = static_cast<std::uint32_t>(sizeBeyondBuffer.buffer.size());
    const Bytes block = Block({}, 2);
    // Bytes 0 to 20 are the size byte, the UUID and MDPM, stopping just before the count.
    const Bytes uuidWithoutCount(block.begin(), block.begin() + 21);
    // A count of 255 with two entries, a size of 255 at offset 150, a third entry cut to three
    // bytes, and a 00 00 00 run without 03 at the end must each still give the dates that lie
    // inside the buffer.
    return {
        {"EntryCountBeyondTheEntries", EndingWith(Block(date, 255)), DateOnly},
        {"PayloadSizeBeyondTheBuffer", EndingWith(Block(date, 2, 0xFF), 150), DateOnly},
        {"LastEntryCutByTheBufferEnd", EndingWith(Join({Block(date, 3), Bytes{0x70, 0x0C, 0x01}})), DateOnly},
        {"ZeroEntryEndingTheBuffer",
         EndingWith(Block(Join({E(0x18, 0x02, 0x20, 0x14, 0x05), E(0x14, 0x00, 0x00, 0x00, 0x01)}), 3)), YearAndMonthOnly},
        {"EntryCountByteBeyondTheBuffer", EndingWith(uuidWithoutCount), [](CamcorderRecording&) {}},
        {"SizeByteBeyondTheBuffer", sizeBeyondBuffer, [](CamcorderRecording&) {}},
    };
}

// Reuses the same comparison as the Entries suite; only the buffers differ.
INSTANTIATE_TEST_SUITE_P(BufferEnds, ARecordingMetadataWalk, testing::ValuesIn(BufferEndCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumetrak
