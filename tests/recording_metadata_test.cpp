#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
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

constexpr std::array<std::uint8_t, 16> kRecordingUuid{0x17, 0xEE, 0x8C, 0x60, 0xF8, 0x4D, 0x11, 0xD9,
                                                      0x8C, 0xD6, 0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66};
// Behind the transport header, the PES header and the delimiter, where cameras put the SEI.
constexpr std::uint32_t kSizeByteInPacket = 40;
constexpr std::size_t kPacket = 192;
constexpr double kFrameInterval25p = 0.04;
constexpr double kFrameInterval50p = 0.02;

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
    const std::size_t natural = kRecordingUuid.size() + 5 + entries.size();
    Bytes block{payloadSize.value_or(static_cast<std::uint8_t>(std::min<std::size_t>(natural, 0xFF)))};
    block.insert(block.end(), kRecordingUuid.begin(), kRecordingUuid.end());
    block.insert(block.end(), {'M', 'D', 'P', 'M', entryCount});
    block.insert(block.end(), entries.begin(), entries.end());
    return block;
}

// What the scanner leaves for the decode: its buffer and the index of the block's size byte.
struct ScannedPacket {
    Bytes buffer;
    std::uint32_t sizeByteAt = kSizeByteInPacket;
};

// A whole packet (longer when the block needs it) with 0xFF around the block.
ScannedPacket InPacket(const Bytes& entries, std::uint8_t entryCount)
{
    ScannedPacket packet;
    packet.buffer.assign(kSizeByteInPacket, 0xFF);
    const Bytes block = Block(entries, entryCount);
    packet.buffer.insert(packet.buffer.end(), block.begin(), block.end());
    packet.buffer.resize(std::max(kPacket, packet.buffer.size() + 4), 0xFF);
    return packet;
}

// A buffer that ends right behind the given block bytes: any read past them is outside.
ScannedPacket EndingWith(const Bytes& block, std::uint32_t sizeByteAt = kSizeByteInPacket)
{
    ScannedPacket packet;
    packet.buffer.assign(sizeByteAt, 0xFF);
    packet.buffer.insert(packet.buffer.end(), block.begin(), block.end());
    packet.buffer.shrink_to_fit();
    packet.sizeByteAt = sizeByteAt;
    return packet;
}

// The message as the scanner hands it over: the payload behind the size byte, its
// emulation-prevention bytes removed, as far as the size says and the buffer holds.
RecordingData Decode(const ScannedPacket& packet, double pictureInterval)
{
    const std::span<const std::uint8_t> buffer(packet.buffer);
    RecordingData record;
    if (packet.sizeByteAt >= buffer.size())
        return record;
    std::vector<std::uint8_t> payload = RemoveEmulationPrevention(buffer.subspan(packet.sizeByteAt + 1));
    payload.resize(std::min<std::size_t>(payload.size(), buffer[packet.sizeByteAt]));
    DecodeRecordingEntries(payload, pictureInterval, record);
    return record;
}

// Every member the decode may write, so that a comparison also catches a member set by mistake.
std::wstring Describe(const RecordingData& r)
{
    auto field = [](const wchar_t* name, long long value) { return std::wstring(name) + L"=" + std::to_wstring(value) + L" "; };
    return field(L"packs", r.cameraPackCount) + field(L"year", r.recYear) + field(L"month", r.recMonth) +
           field(L"day", r.recDay) + field(L"hour", r.recHour) + field(L"minute", r.recMinute) +
           field(L"second", r.recSecond) + field(L"fNumber", r.fNumberX100) + field(L"gain", r.gainDb) +
           field(L"exposureMode", r.exposureMode) + field(L"whiteBalance", r.whiteBalanceMode) +
           field(L"focus", r.focusInfo) + field(L"sty", r.stySwitch) + field(L"focal", r.focalCode) +
           field(L"shutter", r.shutterCode) + field(L"bias", r.exposureBias) + field(L"flags", r.cameraFlags) +
           L"model=[" + r.modelText + L"] gps=[" + r.gpsText + L"] bitrate=[" + r.bitrateText + L"]";
}

std::string Hex(unsigned value)
{
    std::array<char, 8> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr;
    return std::string(digits.data(), end);
}

struct WalkCase {
    std::string name;
    ScannedPacket packet;
    std::function<void(RecordingData&)> changes;  // from a freshly reset record
    double pictureInterval = kFrameInterval25p;
};

void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

class ARecordingMetadataWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(ARecordingMetadataWalk, fillsTheRecordAsTheEntriesSay)
{
    const WalkCase& c = GetParam();
    const RecordingData record = Decode(c.packet, c.pictureInterval);

    RecordingData expected;
    c.changes(expected);
    EXPECT_EQ(Describe(record), Describe(expected));
}

// Entries whose data hold 00 00 00 carry an emulation-prevention byte (03) in the stream.
std::vector<WalkCase> EntryCases()
{
    std::vector<WalkCase> cases{
        {"DateEntriesGiveTheRecordingDateAndTime",
         InPacket(Join({E(0x18, 0x02, 0x20, 0x14, 0x05), E(0x19, 0x03, 0x14, 0x22, 0x59)}), 2),
         [](RecordingData& r) {
             r.recYear = 0x2014;
             r.recMonth = 0x05;
             r.recDay = 0x03;
             r.recHour = 0x14;
             r.recMinute = 0x22;
             r.recSecond = 0x59;
         }},
        {"CameraPackGivesApertureGainModeWhiteBalanceAndFocus",
         InPacket(E(0x70, 0xCC, 0x35, 0x1F, 0x8A), 1),
         [](RecordingData& r) {
             r.cameraPackCount = 1;
             r.fNumberX100 = 280;
             r.gainDb = 12;
             r.exposureMode = 3;
             r.whiteBalanceMode = 1;
             r.focusInfo = 0x8A;
         }},
        {"CameraPackWithGainCodeZeroGivesMinusThreeDecibels",
         InPacket(E(0x70, 0x03, 0xF0, 0x00, 0x7F), 1),
         [](RecordingData& r) {
             r.cameraPackCount = 1;
             r.fNumberX100 = 130;  // 12.97 + 0.3 truncated: 13, not 12
             r.gainDb = -3;
             r.exposureMode = 7;
             r.focusInfo = 0x7F;
         }},
        {"SecondCameraPackGivesStabiliserAndZoomCode",
         InPacket(Join({E(0x71, 0x00, 0x3F, 0x08, 0xFF), E(0x71, 0x00, 0xBF, 0x2A, 0xFF)}), 2),
         [](RecordingData& r) {
             r.cameraPackCount = 2;
             r.stySwitch = 1;
             r.focalCode = 0x2A;
         }},
        {"ShutterEntryTakesSevenBitsOfItsLastByte",
         InPacket(E(0x7F, 0xFF, 0xFF, 0x38, 0x81), 1),
         [](RecordingData& r) { r.shutterCode = 0x0138; }},
        {"FNumberEntryAfterTheCameraPackWins",
         InPacket(Join({E(0x70, 0x0C, 0x01, 0x1F, 0x8A), E(0xA1, 0x01, 0x5E, 0x00, 0x64)}), 2),
         [](RecordingData& r) {
             r.cameraPackCount = 1;
             r.fNumberX100 = 350;
             r.whiteBalanceMode = 1;
             r.focusInfo = 0x8A;
         }},
        {"CameraPackAfterTheFNumberEntryWins",
         InPacket(Join({E(0xA1, 0x01, 0x5E, 0x00, 0x64), E(0x70, 0x0C, 0x01, 0x1F, 0x8A)}), 2),
         [](RecordingData& r) {
             r.cameraPackCount = 1;
             r.fNumberX100 = 280;
             r.whiteBalanceMode = 1;
             r.focusInfo = 0x8A;
         }},
        {"ExposureShiftInThirdsIsHalvedTowardZero",
         InPacket(Join({E(0xA4, 0xFF, 0xFD, 0x00, 0x0A), E(0xA9, 0x00, 0x23, 0x00, 0x01)}), 2),
         [](RecordingData& r) {
             r.exposureBias = -1;
             r.focalCode = 35;
             r.cameraFlags = camera_flag::kFocalInMillimetres;
         }},
        {"PositiveExposureShiftIsHalvedTowardZero",
         InPacket(E(0xA4, 0x00, 0x05, 0x00, 0x0A), 1),
         [](RecordingData& r) { r.exposureBias = 2; }},
        {"ExposureShiftWithoutItsMarkerIsIgnored",
         InPacket(E(0xA4, 0x00, 0x05, 0x00, 0x0B), 1),
         [](RecordingData&) {}},
        {"FocalLengthInMillimetresReplacesTheZoomCode",
         InPacket(Join({E(0x71, 0x00, 0x3F, 0x28, 0xFF), E(0xA9, 0x01, 0x2C, 0x00, 0x01)}), 2),
         [](RecordingData& r) {
             r.cameraPackCount = 1;
             r.focalCode = 300;
             r.cameraFlags = camera_flag::kFocalInMillimetres;
         }},
        {"FocusEntryMarksItsPresence",
         InPacket(E(0x73, 0x01, 0x02, 0x03, 0x04), 1),
         [](RecordingData& r) { r.cameraFlags = camera_flag::kFocusPresent; }},
        {"GpsSecondsAreRoundedBeforeTheirTwoDecimals",
         InPacket(E(0xB4, 0x04, 0xD2, 0x00, 0x64), 1),
         [](RecordingData& r) { r.gpsText = L"12.00\", "; }},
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
         [](RecordingData& r) {
             r.gpsText = L"N35\u00B0 39' 31.00\", E139\u00B0 44' 44.00\"  +25m";
             r.cameraFlags = camera_flag::kGpsValid;
         }},
        {"AltitudeBelowSeaLevelIsShownWithAMinus",
         InPacket(Join({{0xB9, 0x01, 0x00, 0x00, 0x03, 0x00},
                        E(0xBA, 0x00, 0x07, 0x00, 0x01),
                        {0xBF, '3', 0x00, 0x00, 0x03, 0x00}}),
                  3),
         [](RecordingData& r) { r.gpsText = L"  -7m"; }},
        {"AltitudeIsLeftOutWithoutAThreeDimensionalFix",
         InPacket(Join({E(0xBA, 0x00, 0x07, 0x00, 0x01), {0xBF, '2', 0x00, 0x00, 0x03, 0x00}}), 2),
         [](RecordingData&) {}},
        {"GpsRationalsWithZeroDenominatorShowZero",
         InPacket(Join({{0xB1, 'S', 0x00, 0x00, 0x03, 0x00},
                        E(0xB2, 0x00, 0x23, 0x00, 0x00),
                        E(0xB3, 0x00, 0x27, 0x00, 0x00),
                        E(0xB4, 0x0C, 0x11, 0x00, 0x00),
                        {0xB9, 0x00, 0x00, 0x03, 0x00, 0x00},
                        E(0xBA, 0x00, 0x19, 0x00, 0x00),
                        {0xBF, '3', 0x00, 0x00, 0x03, 0x00}}),
                  7),
         [](RecordingData& r) { r.gpsText = L"S0\u00B0 0' 0.00\", " L"  +0m"; }},
        {"GpsStatusOtherThanAClearsTheValidMark",
         InPacket(Join({{0xBE, 'A', 0x00, 0x00, 0x03, 0x00}, {0xBE, 'V', 0x00, 0x00, 0x03, 0x00}}), 2),
         [](RecordingData&) {}},
        {"UnknownMakerClearsEveryMarkSetBeforeIt",
         InPacket(Join({E(0xA9, 0x00, 0x23, 0x00, 0x01),
                        {0xBE, 'A', 0x00, 0x00, 0x03, 0x00},
                        E(0x73, 0x01, 0x02, 0x03, 0x04),
                        E(0xE0, 0x12, 0x34, 0x03, 0x45)}),
                  4),
         [](RecordingData& r) { r.focalCode = 35; }},
        {"ModelIsReadForMakerFamilyOne",
         InPacket(Join({E(0xE0, 0x01, 0x08, 0x30, 0x01),
                        E(0xE1, 0x01, 0x00, 0x06, 0x70),
                        E(0xE2, 0x01, 0x05, 0x06, 0x07),
                        E(0xE4, 'H', 'D', 'R', '-'),
                        E(0xE5, 'C', 'X', '5', '5'),
                        E(0xE6, '0', 'V', 'E', 0x00)}),
                  6),
         [](RecordingData& r) {
             r.cameraFlags = 1 | camera_flag::kVariant;
             r.modelText = L"HDR-CX550VE";
         }},
        {"ModelIsNotReadForOtherMakerFamilies",
         InPacket(Join({E(0xE0, 0x10, 0x11, 0x00, 0x01), E(0xE4, 'H', 'F', '1', '0'), E(0xE5, 'A', 0x01, 0x02, 0x03)}),
                  3),
         [](RecordingData& r) { r.cameraFlags = 3; }},
        {"ModelStartingWithAZeroByteStaysEmpty",
         InPacket(Join({E(0xE0, 0x01, 0x08, 0x30, 0x01), E(0xE4, 0x00, 'D', 'R', '-'), E(0xE5, 'C', 'X', '5', '5')}), 3),
         [](RecordingData& r) { r.cameraFlags = 1; }},
        {"EndOfDataEntryStopsTheWalk",
         InPacket(Join({E(0xE7, 0x01, 0x02, 0x03, 0x04), E(0x18, 0x02, 0x20, 0x14, 0x05)}), 2),
         [](RecordingData&) {}},
        {"StopBitStopsTheWalk",
         InPacket(Join({E(0x80, 0x01, 0x02, 0x03, 0x04), E(0x18, 0x02, 0x20, 0x14, 0x05)}), 2),
         [](RecordingData&) {}},
        {"UnknownTagIsPassedOver",
         InPacket(Join({E(0x55, 0x01, 0x02, 0x03, 0x04), E(0x18, 0x02, 0x20, 0x14, 0x05)}), 2),
         [](RecordingData& r) {
             r.recYear = 0x2014;
             r.recMonth = 0x05;
         }},
        // The stream holds 14 00 00 03 00 00 18: the date entry stands one byte later there.
        {"DateBehindAnEmulationPreventionByteIsRead",
         InPacket(Join({{0x14, 0x00, 0x00, 0x03, 0x00, 0x00}, E(0x18, 0x02, 0x20, 0x14, 0x05)}), 2),
         [](RecordingData& r) {
             r.recYear = 0x2014;
             r.recMonth = 0x05;
         }},
        // BD 00 00 03 00 01: a walk over the bytes as they stand would land on 01 and miss the maker.
        {"MakerBehindAnEmulationPreventionByteIsRead",
         InPacket(Join({{0xBD, 0x00, 0x00, 0x03, 0x00, 0x01}, E(0xE0, 0x01, 0x08, 0x30, 0x01)}), 2),
         [](RecordingData& r) { r.cameraFlags = 1; }},
        {"EntryCountZeroDecodesNothing",
         InPacket(E(0x18, 0x02, 0x20, 0x14, 0x05), 0),
         [](RecordingData&) {}},
    };

    const std::array<std::pair<std::uint16_t, std::int32_t>, 4> makers{
        {{0x0108, 1}, {0x0103, 2}, {0x1011, 3}, {0x1104, 4}}};
    for (const auto& [code, family] : makers) {
        cases.push_back({"MakerCode" + Hex(code) + "GivesFamily" + std::to_string(family),
                         InPacket(E(0xE0, static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code), 0x00, 0x01), 1),
                         [family](RecordingData& r) { r.cameraFlags = family; }});
    }

    const std::array<std::pair<std::uint8_t, std::int32_t>, 9> whiteBalances{
        {{0x1F, 1}, {0x64, 2}, {0x65, 3}, {0x61, 4}, {0x66, 5}, {0x3F, 6}, {0x46, 6}, {0x00, 0}, {0x62, 0}}};
    for (const auto& [code, row] : whiteBalances) {
        cases.push_back({"WhiteBalanceCode" + Hex(code) + "GivesRow" + std::to_string(row),
                         InPacket(E(0x70, 0x08, 0x01, code, 0x00), 1), [row](RecordingData& r) {
                             r.cameraPackCount = 1;
                             r.fNumberX100 = 200;
                             r.whiteBalanceMode = row;
                         }});
    }

    // 50p clips of maker 0x0103 with model code 0x0341 or above store twice the shutter code.
    struct Halving {
        std::string name;
        bool shutterFirst;
        std::uint16_t modelCode;
        double pictureInterval;
        std::int32_t shutterCode;
    };
    const std::vector<Halving> halvings{
        {"ShutterIsHalvedAt50pForModelCode0341", true, 0x0341, kFrameInterval50p, 56},
        {"ShutterIsKeptForModelCode0340", true, 0x0340, kFrameInterval50p, 113},
        {"ShutterIsKeptAt25p", true, 0x0345, kFrameInterval25p, 113},
        {"ShutterDecodedAfterTheMakerIsKept", false, 0x0345, kFrameInterval50p, 113},
    };
    for (const Halving& h : halvings) {
        const Bytes shutter = E(0x7F, 0xFF, 0xFF, 113, 0x00);
        const Bytes maker = E(0xE0, 0x01, 0x03, static_cast<std::uint8_t>(h.modelCode >> 8), static_cast<std::uint8_t>(h.modelCode));
        cases.push_back({h.name, InPacket(h.shutterFirst ? Join({shutter, maker}) : Join({maker, shutter}), 2),
                         [code = h.shutterCode](RecordingData& r) {
                             r.cameraFlags = 2;
                             r.shutterCode = code;
                         },
                         h.pictureInterval});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Entries, ARecordingMetadataWalk, testing::ValuesIn(EntryCases()),
                         [](const auto& info) { return info.param.name; });

// Blocks cut short by the end of the buffer: whatever the count, the size or the offsets say,
// the walk reads nothing outside the buffer (the sanitizer would tell).
std::vector<WalkCase> BufferEndCases()
{
    const Bytes date = Join({E(0x18, 0x02, 0x20, 0x14, 0x05), E(0x19, 0x03, 0x14, 0x22, 0x59)});
    auto dateOnly = [](RecordingData& r) {
        r.recYear = 0x2014;
        r.recMonth = 0x05;
        r.recDay = 0x03;
        r.recHour = 0x14;
        r.recMinute = 0x22;
        r.recSecond = 0x59;
    };
    ScannedPacket sizeBeyondBuffer = EndingWith(Block(date, 2));
    sizeBeyondBuffer.sizeByteAt = static_cast<std::uint32_t>(sizeBeyondBuffer.buffer.size());
    const Bytes block = Block({}, 2);
    const Bytes uuidWithoutCount(block.begin(), block.begin() + 21);
    return {
        {"EntryCountBeyondTheEntries", EndingWith(Block(date, 255)), dateOnly},
        {"PayloadSizeBeyondTheBuffer", EndingWith(Block(date, 2, 0xFF), 150), dateOnly},
        {"LastEntryCutByTheBufferEnd",
         EndingWith(Join({Block(date, 3), Bytes{0x70, 0x0C, 0x01}})), dateOnly},
        {"ZeroEntryEndingTheBuffer",
         EndingWith(Block(Join({E(0x18, 0x02, 0x20, 0x14, 0x05), E(0x14, 0x00, 0x00, 0x00, 0x01)}), 3)),
         [](RecordingData& r) {
             r.recYear = 0x2014;
             r.recMonth = 0x05;
         }},
        {"EntryCountByteBeyondTheBuffer", EndingWith(uuidWithoutCount),
         [](RecordingData&) {}},
        {"SizeByteBeyondTheBuffer", sizeBeyondBuffer, [](RecordingData&) {}},
    };
}

INSTANTIATE_TEST_SUITE_P(BufferEnds, ARecordingMetadataWalk, testing::ValuesIn(BufferEndCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumetrak
