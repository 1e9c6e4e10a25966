#include "ts/RecordingMetadata.h"

#include <cmath>
#include <string>

#include "core/NarrowText.h"
#include "present/Labels.h"
#include "present/NumberText.h"
#include "ts/RecordingSei.h"

namespace lumetrak {

namespace {

// Exposure interval below which a Panasonic-family clip halves its shutter code (50/60p, 50/60i).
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

// The walk over one message: what it has built.
class EntryWalk {
public:
    EntryWalk(RecordingData& record, double exposureInterval) : record_(record), exposureInterval_(exposureInterval) {}

    // Acts on an entry; false when the entry ends the walk.
    bool Decode(const Entry& e);

private:
    void DecodeCameraPack1(const Entry& e);
    void DecodeMaker(const Entry& e);
    void AppendModel(const Entry& e);

    RecordingData& record_;
    double exposureInterval_;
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
        if (e.Low() >= kHalvedShutterModelCode && exposureInterval_ > 0.0 && exposureInterval_ < kHalvedShutterInterval)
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

// Entries not listed carry nothing shown; 0xE7 and 0x80 end the list.
bool EntryWalk::Decode(const Entry& e)
{
    using namespace camera_flag;
    switch (e.tag) {
    case 0x18:
        record_.recYear = e.d2 * 256 + e.d3;
        record_.recMonth = e.d4;
        return true;
    case 0x19:
        record_.recDay = e.d1;
        record_.recHour = e.d2;
        record_.recMinute = e.d3;
        record_.recSecond = e.d4;
        return true;
    case 0x70:
        DecodeCameraPack1(e);
        return true;
    case 0x71:
        record_.cameraPackCount += 1;
        record_.stySwitch = e.d2 >> 7;
        record_.focalCode = e.d3;
        return true;
    case 0x73:
        record_.cameraFlags |= kFocusPresent;
        return true;
    case 0x7F:
        record_.shutterCode = (e.d4 & 0x7F) * 256 + e.d3;
        return true;
    case 0xA1:
        record_.fNumberX100 = e.High();
        return true;
    case 0xA4:
        if (e.d4 == 0x0A)
            record_.exposureBias = static_cast<std::int8_t>(e.d2) / 2;
        return true;
    case 0xA9:
        record_.cameraFlags |= kFocalInMillimetres;
        record_.focalCode = e.High();
        return true;
    case 0xB1: case 0xB5:
        record_.gpsText.push_back(static_cast<wchar_t>(e.d1));
        return true;
    case 0xB2: case 0xB6:
        record_.gpsText += FixedText(RoundedRational(e), 0);
        record_.gpsText += labels::kDegree;
        return true;
    case 0xB3: case 0xB7:
        record_.gpsText += FixedText(RoundedRational(e), 0);
        record_.gpsText += labels::kMinuteMark;
        return true;
    case 0xB4: case 0xB8:
        record_.gpsText += FixedText(RoundedRational(e), 2);
        record_.gpsText += labels::kSecondMark;
        if (e.tag == 0xB4)
            record_.gpsText += L", ";
        return true;
    case 0xB9:
        if (e.d1 == 1)
            altitudeText_ = L"  -";
        return true;
    case 0xBA:
        altitudeText_ += FixedText(RoundedRational(e), 0);
        altitudeText_ += L"m";
        return true;
    case 0xBE:
        if (e.d1 == 0x41)
            record_.cameraFlags |= kGpsValid;
        else
            record_.cameraFlags &= ~kGpsValid;
        return true;
    case 0xBF:
        if (e.d1 == 0x33)
            record_.gpsText += altitudeText_;
        return true;
    case 0xE0:
        DecodeMaker(e);
        return true;
    case 0xE2:
        if (e.d1 != 0)
            record_.cameraFlags |= kVariant;
        return true;
    case 0xE4:
        if (e.d1 != 0 && (record_.cameraFlags & kMakerFamilyMask) == kMakerSony)
            record_.modelText = EntryText(e);
        return true;
    case 0xE5: case 0xE6:
        AppendModel(e);
        return true;
    case 0xE7:
    case 0x80:
        return false;
    default:
        return true;
    }
}

}  // namespace

void DecodeRecordingEntries(std::span<const std::uint8_t> payload, double exposureInterval, RecordingData& record)
{
    if (payload.size() <= recording_sei::kEntryCountOffset)
        return;
    const std::size_t entries = payload[recording_sei::kEntryCountOffset];
    EntryWalk walk(record, exposureInterval);
    for (std::size_t n = 0, p = recording_sei::kFirstEntryOffset; n < entries; ++n, p += recording_sei::kEntryBytes) {
        if (p + recording_sei::kEntryBytes > payload.size())
            return;
        if (!walk.Decode(Entry{payload[p], payload[p + 1], payload[p + 2], payload[p + 3], payload[p + 4]}))
            return;
    }
}

void DecodeRecordingMetadata(const PacketScanner& scanner, double exposureInterval, RecordingData& record)
{
    record.modelText.clear();
    if (scanner.search.metadataFoundAt == 0)
        return;
    DecodeRecordingEntries(scanner.search.recordingPayload, exposureInterval, record);
}

}  // namespace lumetrak
