#include "ts/RecordingMetadata.h"

#include <cmath>
#include <string>

#include "core/NarrowText.h"
#include "present/Labels.h"
#include "present/NumberText.h"
#include "ts/TransportPacket.h"

namespace lumetrak {

namespace {

constexpr std::size_t kEntrySize = 5;
constexpr std::size_t kLookAheadFirst = 5;
constexpr std::size_t kLookAheadLast = 11;

// Picture interval below which a Panasonic-family clip halves its shutter code (50/60p).
constexpr double kHalvedShutterInterval = 0.03;
constexpr int kHalvedShutterModelCode = 0x0341;

struct Entry {
    std::uint8_t tag;
    std::uint8_t d1, d2, d3, d4;

    int High() const { return d1 * 256 + d2; }
    int Low() const { return d3 * 256 + d4; }
};

// u / v rounded to a whole number in single precision, as cameras store GPS values.
double RoundedRational(const Entry& e)
{
    if (e.Low() == 0)
        return 0.0;
    return std::round(static_cast<float>(e.High()) / static_cast<float>(e.Low()));
}

std::wstring EntryText(const Entry& e)
{
    const std::uint8_t bytes[] = {e.d1, e.d2, e.d3, e.d4};
    return WidenUpToZero(bytes);
}

int WhiteBalanceRow(std::uint8_t code)
{
    switch (code) {
    case 0x1F: return 1;
    case 0x64: return 2;
    case 0x65: return 3;
    case 0x61: return 4;
    case 0x66: return 5;
    case 0x3F:
    case 0x46: return 6;
    default: return 0;
    }
}

// The walk over one block: where it stands and what it has built.
class EntryWalk {
public:
    EntryWalk(std::span<const std::uint8_t> block, RecordingData& record, double pictureInterval)
        : block_(block), record_(record), pictureInterval_(pictureInterval)
    {
    }

    // Acts on the entry at p; returns the step to the next entry, 0 to stop.
    std::size_t Decode(std::size_t p, const Entry& e);

private:
    std::size_t Step(std::size_t p, int expectedTag) const { return TagStep(block_, p, expectedTag); }
    void DecodeCameraPack1(const Entry& e);
    void DecodeMaker(const Entry& e);
    void AppendModel(const Entry& e);

    std::span<const std::uint8_t> block_;
    RecordingData& record_;
    double pictureInterval_;
    std::wstring altitudeText_ = L"  +";
};

void EntryWalk::DecodeCameraPack1(const Entry& e)
{
    record_.cameraPackCount += 1;
    const double exponent = (e.d1 & 0x3F) / 8.0;
    record_.fNumberX100 = static_cast<std::int32_t>(std::trunc(10.0 * std::pow(2.0, exponent) + 0.3)) * 10;
    record_.gainDb = ((e.d2 & 0x0F) - 1) * 3;
    record_.exposureMode = (e.d2 >> 4) & 7;
    record_.whiteBalanceMode = WhiteBalanceRow(e.d3);
    record_.focusInfo = e.d4;
}

void EntryWalk::DecodeMaker(const Entry& e)
{
    using namespace camera_flag;
    switch (e.High()) {
    case 0x0103:
        record_.cameraFlags |= kMakerPanasonic;
        if (e.Low() >= kHalvedShutterModelCode && pictureInterval_ < kHalvedShutterInterval)
            record_.shutterCode /= 2;
        break;
    case 0x0108:
        record_.cameraFlags |= kMakerSony;
        break;
    case 0x1011:
        record_.cameraFlags |= kMakerCanon;
        break;
    case 0x1104:
        record_.cameraFlags |= kMakerJvc;
        break;
    default:
        record_.cameraFlags = 0;
        break;
    }
}

void EntryWalk::AppendModel(const Entry& e)
{
    if (e.d1 != 0 && !record_.modelText.empty())
        record_.modelText += EntryText(e);
}

std::size_t EntryWalk::Decode(std::size_t p, const Entry& e)
{
    using namespace camera_flag;
    switch (e.tag) {
    case 0x13: case 0xA0: case 0xA2: case 0xA3: case 0xB0: case 0xBC: case 0xBD:
        return 5;
    case 0x14:
        return Step(p, 0x18);
    case 0x18:
        record_.recYear = e.d2 * 256 + e.d3;
        record_.recMonth = e.d4;
        return 5;
    case 0x19:
        record_.recDay = e.d1;
        record_.recHour = e.d2;
        record_.recMinute = e.d3;
        record_.recSecond = e.d4;
        return 5;
    case 0x70:
        DecodeCameraPack1(e);
        return 5;
    case 0x71:
        record_.cameraPackCount += 1;
        record_.stySwitch = e.d2 >> 7;
        record_.focalCode = e.d3;
        return 5;
    case 0x73:
        record_.cameraFlags |= kFocusPresent;
        return 5;
    case 0x7F:
        record_.shutterCode = (e.d4 & 0x7F) * 256 + e.d3;
        return 5;
    case 0xA1:
        record_.fNumberX100 = e.High();
        return 5;
    case 0xA4:
        if (e.d4 == 0x0A)
            record_.exposureBias = static_cast<std::int8_t>(e.d2) / 2;
        return Step(p, 0xA9);
    case 0xA9:
        record_.cameraFlags |= kFocalInMillimetres;
        record_.focalCode = e.High();
        return 5;
    case 0xB1: case 0xB5:
        record_.gpsText.push_back(static_cast<wchar_t>(e.d1));
        return 6;
    case 0xB2: case 0xB6:
        record_.gpsText += FixedText(RoundedRational(e), 0);
        record_.gpsText += labels::kDegree;
        return Step(p, e.tag + 1);
    case 0xB3: case 0xB7:
        record_.gpsText += FixedText(RoundedRational(e), 0);
        record_.gpsText += labels::kMinuteMark;
        return 5;
    case 0xB4: case 0xB8:
        record_.gpsText += FixedText(RoundedRational(e), 2);
        record_.gpsText += labels::kSecondMark;
        if (e.tag == 0xB4)
            record_.gpsText += L", ";
        return 5;
    case 0xB9:
        if (e.d1 == 1)
            altitudeText_ = L"  -";
        return 6;
    case 0xBA:
        altitudeText_ += FixedText(RoundedRational(e), 0);
        altitudeText_ += L"m";
        return 5;
    case 0xBE:
        if (e.d1 == 0x41)
            record_.cameraFlags |= kGpsValid;
        else
            record_.cameraFlags &= ~kGpsValid;
        return 6;
    case 0xBF:
        if (e.d1 == 0x33)
            record_.gpsText += altitudeText_;
        return 6;
    case 0xC1: case 0xC3: case 0xC5:
        return 6;
    case 0xC2:
        return Step(p, 0xC3);
    case 0xE0:
        DecodeMaker(e);
        return Step(p, 0xE1);
    case 0xE2:
        if (e.d1 != 0)
            record_.cameraFlags |= kVariant;
        return Step(p, 0xE3);
    case 0xE4:
        if (e.d1 != 0 && (record_.cameraFlags & kMakerFamilyMask) == kMakerSony)
            record_.modelText = EntryText(e);
        return Step(p, 0xE5);
    case 0xE5: case 0xE6:
        AppendModel(e);
        return Step(p, e.tag + 1);
    case 0xE7:
    case 0x80:
        return 0;
    default:
        return Step(p, e.tag + 1);
    }
}

}  // namespace

std::size_t TagStep(std::span<const std::uint8_t> block, std::size_t p, int expectedTag)
{
    for (std::size_t distance = kLookAheadFirst; distance <= kLookAheadLast; ++distance) {
        const std::size_t index = p + distance;
        if (index >= block.size())
            break;
        const int value = block[index];
        if (value == expectedTag || value == expectedTag + 1)
            return distance;
    }
    return kEntrySize;
}

void DecodeRecordingMetadata(PacketScanner& scanner, RecordingData& record)
{
    record.modelText.clear();
    const MetadataSearch& search = scanner.search;
    if (search.metadataFoundAt == 0 || search.metadataOffset == 0)
        return;

    // The buffer ends with the next packet's header: a size byte there is none, and a payload
    // reaching it goes on in the next video packet.
    const std::size_t i = search.metadataOffset;
    if (i + kNextHeaderBytes >= scanner.packetBuffer.size())
        return;
    const std::size_t payloadEnd = i + scanner.packetBuffer[i];
    if (payloadEnd + kNextHeaderBytes >= scanner.packetBuffer.size())
        scanner.AppendContinuation(payloadEnd + kNextHeaderBytes + 1 - scanner.packetBuffer.size());

    const std::span<const std::uint8_t> block(scanner.packetBuffer);
    const std::size_t limit = block.size() - kNextHeaderBytes;
    EntryWalk walk(block, record, scanner.timing.pictureInterval);
    std::size_t p = i + recording_sei::kEntryCountOffset;
    if (p >= block.size())
        return;
    int entriesLeft = block[p];
    p += 1;
    while (p < limit && entriesLeft > 0) {
        --entriesLeft;
        if (p + kEntrySize > block.size())
            return;
        const Entry entry{block[p], block[p + 1], block[p + 2], block[p + 3], block[p + 4]};
        const std::size_t step = walk.Decode(p, entry);
        if (step == 0)
            return;
        p += step;
    }
}

}  // namespace lumetrak
