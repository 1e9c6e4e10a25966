/*
 * Turns the 5-byte entries of a camera's recording-data message into a CamcorderRecording.
 * DecodeRecordingEntries resets the result and feeds each entry to an EntryWalk. The walk stores
 * some values in the recording at once and holds others (shutter code, focus byte, zoom code, lens
 * length, model code, altitude and fix kind) until every entry is seen. ApplyCameraRules then
 * derives exposure time, focus, focal length and altitude from those values, the maker and the
 * model, so it runs after the last entry.
 */
#include "ts/RecordingMetadata.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ts/CameraRules.h"
#include "ts/RecordingSei.h"

namespace lumetrak {

namespace {

// Exposure interval below which a Panasonic camera halves its shutter code (50/60p, 50/60i).
constexpr double kHalvedShutterInterval = 0.03;
constexpr int kHalvedShutterModelCode = 0x0341;
// The time zone byte of the date entry: half-hours in bits 0 to 4, bit 5 west of Greenwich.
constexpr std::uint8_t kZoneHalfHours = 0x1F;
constexpr std::uint8_t kZoneWest = 0x20;

// A tag byte and four data bytes; High and Low read them as two big-endian 16-bit values, so d1 =
// 1 and d2 = 44 give High 300.
struct Entry {
    std::uint8_t tag;
    std::uint8_t d1, d2, d3, d4;

    int High() const { return d1 * 256 + d2; }
    int Low() const { return d3 * 256 + d4; }
    Rational Fraction() const { return Rational{static_cast<std::uint32_t>(High()), static_cast<std::uint32_t>(Low())}; }
};

std::string EntryText(const Entry& e)
{
    const char bytes[] = {static_cast<char>(e.d1), static_cast<char>(e.d2), static_cast<char>(e.d3), static_cast<char>(e.d4)};
    // Stops at the first zero byte: A, B, 0, C give AB.
    return std::string(bytes, std::find(bytes, bytes + 4, '\0'));
}

WhiteBalance WhiteBalanceOf(std::uint8_t code)
{
    switch (code) {
    case 0x1F: return WhiteBalance::Auto;
    case 0x64: return WhiteBalance::Outdoor;
    case 0x65: return WhiteBalance::Cloudy;
    case 0x61: return WhiteBalance::Indoor;
    case 0x66: return WhiteBalance::IndoorSecond;
    case 0x3F:
    case 0x46: return WhiteBalance::Manual;
    default: return WhiteBalance::Unknown;
    }
}

CameraMaker MakerOf(int code)
{
    switch (code) {
    case 0x0103: return CameraMaker::Panasonic;
    case 0x0108: return CameraMaker::Sony;
    case 0x1011: return CameraMaker::Canon;
    case 0x1104: return CameraMaker::Jvc;
    default: return CameraMaker::Unknown;
    }
}

// The walk over one message: the values it has met, and what the camera's rules need of it.
class EntryWalk {
public:
    EntryWalk(CamcorderRecording& recording, double exposureInterval)
        : recording_(recording), exposureInterval_(exposureInterval)
    {
    }

    // Acts on an entry; false when the entry ends the walk.
    bool Decode(const Entry& e);
    // The camera's rules, once every entry is known.
    void ApplyCameraRules();

private:
    void DecodeDate(const Entry& e);
    void DecodeTime(const Entry& e);
    void DecodeCameraPack1(const Entry& e);
    void DecodeCameraPack2(const Entry& e);
    bool DecodeGps(const Entry& e);
    void AppendModel(const Entry& e);
    GpsPosition& Position();
    BcdDateTime& Recorded();
    bool ShowsFocus() const;

    CamcorderRecording& recording_;
    double exposureInterval_;
    // Held so that ApplyCameraRules can halve it before turning it into an exposure time.
    std::int32_t shutterCode_ = 0;
    std::uint8_t focusByte_ = 0;
    // Stays 255 when no 0x71 entry came; FocalLengthOfZoomCode gets it either way.
    int zoomCode_ = 255;
    std::optional<int> lensMillimetres_;
    int makerModelCode_ = 0;
    bool focusRecorded_ = false;
    bool variant_ = false;
    // Held apart until the fix kind is known, since that entry may come later.
    std::optional<GpsAltitude> altitude_;
    bool threeDimensionalFix_ = false;
};

GpsPosition& EntryWalk::Position()
{
    // Created on first use, so a message with no GPS entries leaves recording_.gps empty.
    if (!recording_.gps)
        recording_.gps.emplace();
    return *recording_.gps;
}

BcdDateTime& EntryWalk::Recorded()
{
    // Same for the date and time.
    if (!recording_.recorded)
        recording_.recorded.emplace();
    return *recording_.recorded;
}

void EntryWalk::DecodeDate(const Entry& e)
{
    const int halfHours = e.d1 & kZoneHalfHours;
    // Example: d1 = 0x22 is 2 half-hours west, so -60 minutes.
    recording_.utcOffsetMinutes = (e.d1 & kZoneWest) != 0 ? -30 * halfHours : 30 * halfHours;
    Recorded().year = static_cast<std::uint16_t>(e.d2 * 256 + e.d3);
    Recorded().month = e.d4;
}

void EntryWalk::DecodeTime(const Entry& e)
{
    BcdDateTime& recorded = Recorded();
    recorded.day = e.d1;
    recorded.hour = e.d2;
    recorded.minute = e.d3;
    recorded.second = e.d4;
}

void EntryWalk::DecodeCameraPack1(const Entry& e)
{
    recording_.cameraPack = true;
    // The f-number doubles every 8 steps: 16 gives 10 * 4 + 0.3, truncated to 40 and stored as
    // 400.
    const double exponent = (e.d1 & 0x3F) / 8.0;
    recording_.aperture.fNumberHundredths =
        static_cast<std::uint32_t>(std::trunc(10.0 * std::pow(2.0, exponent) + 0.3)) * 10;
    // Three decibels a step from a nibble of 1: 3 gives 6 dB, 0 gives -3.
    recording_.gainDb = ((e.d2 & 0x0F) - 1) * 3;
    recording_.exposureModeCode = (e.d2 >> 4) & 7;
    recording_.whiteBalance = WhiteBalanceOf(e.d3);
    // Kept raw, because whether focus is shown depends on entries that may come later.
    focusByte_ = e.d4;
}

void EntryWalk::DecodeCameraPack2(const Entry& e)
{
    recording_.cameraPack = true;
    // The stabiliser is on when the top bit of d2 is clear.
    recording_.stabiliserOn = (e.d2 >> 7) == 0;
    zoomCode_ = e.d3;
}

// The position's parts, each where its entry puts it.
bool EntryWalk::DecodeGps(const Entry& e)
{
    // False for every other tag, so Decode goes on to its own switch.
    switch (e.tag) {
    case 0xB1: Position().latitude.reference = static_cast<char>(e.d1); return true;
    case 0xB2: Position().latitude.degrees = e.Fraction(); return true;
    case 0xB3: Position().latitude.minutes = e.Fraction(); return true;
    case 0xB4: Position().latitude.seconds = e.Fraction(); return true;
    case 0xB5: Position().longitude.reference = static_cast<char>(e.d1); return true;
    case 0xB6: Position().longitude.degrees = e.Fraction(); return true;
    case 0xB7: Position().longitude.minutes = e.Fraction(); return true;
    case 0xB8: Position().longitude.seconds = e.Fraction(); return true;
    case 0xB9:
        // Either altitude entry starts the held altitude, so the order of the two does not matter.
        altitude_ = altitude_.value_or(GpsAltitude{});
        altitude_->belowSeaLevel = e.d1 == 1;
        return true;
    case 0xBA:
        altitude_ = altitude_.value_or(GpsAltitude{});
        altitude_->metres = e.Fraction();
        return true;
    case 0xBE: recording_.gpsFix = e.d1 == 'A'; return true;
    case 0xBF: threeDimensionalFix_ = e.d1 == '3'; return true;
    default: return false;
    }
}

void EntryWalk::AppendModel(const Entry& e)
{
    // Extends only a model already set by 0xE4, and skips entries whose first byte is zero.
    if (e.d1 != 0 && !recording_.model.empty())
        recording_.model += EntryText(e);
}

// Entries not listed carry nothing shown; 0xE7 and 0x80 end the list.
bool EntryWalk::Decode(const Entry& e)
{
    if (DecodeGps(e))
        return true;
    switch (e.tag) {
    case 0x18: DecodeDate(e); return true;
    case 0x19: DecodeTime(e); return true;
    case 0x70: DecodeCameraPack1(e); return true;
    case 0x71: DecodeCameraPack2(e); return true;
    case 0x73: focusRecorded_ = true; return true;
    // The low seven bits of d4 form the high byte: d3 = 16 and d4 = 0x81 give 272.
    case 0x7F: shutterCode_ = (e.d4 & 0x7F) * 256 + e.d3; return true;
    // The value of whichever comes later, this entry or a 0x70 entry, is kept.
    case 0xA1: recording_.aperture.fNumberHundredths = static_cast<std::uint32_t>(e.High()); return true;
    case 0xA4:
        if (e.d4 == 0x0A)
            recording_.exposureShift = static_cast<std::int8_t>(e.d2) / 2;
        return true;
    case 0xA9: lensMillimetres_ = e.High(); return true;
    case 0xE0:
        recording_.maker = MakerOf(e.High());
        makerModelCode_ = e.Low();
        return true;
    // Stays set once any 0xE2 entry had a non-zero first byte.
    case 0xE2: variant_ = variant_ || e.d1 != 0; return true;
    case 0xE4:
        // The maker entry must already have been met, so entry order decides this.
        if (e.d1 != 0 && recording_.maker == CameraMaker::Sony)
            recording_.model = EntryText(e);
        return true;
    case 0xE5: case 0xE6: AppendModel(e); return true;
    // The walk stops here, but ApplyCameraRules still runs.
    case 0xE7: case 0x80: return false;
    default: return true;
    }
}

// Focus data counts only together with something else known of the camera; cameras with a real
// shutter show none.
bool EntryWalk::ShowsFocus() const
{
    const bool otherFacts = recording_.maker != CameraMaker::Unknown || variant_ || lensMillimetres_ || recording_.gpsFix;
    const bool realShutter =
        !camera_rules::CountsShutterOnOwnTable(recording_.maker) && camera_rules::HasRealShutter(recording_.model);
    return focusRecorded_ && otherFacts && !realShutter;
}

void EntryWalk::ApplyCameraRules()
{
    constexpr std::uint32_t kIrisClosedAbove = 0xFF00;
    Aperture& aperture = recording_.aperture;
    // The f-number itself is left as read.
    aperture.irisClosed = aperture.fNumberHundredths > kIrisClosedAbove;
    // 50 and 60 exposures a second: some Panasonic models count their shutter in halves.
    if (recording_.maker == CameraMaker::Panasonic && makerModelCode_ >= kHalvedShutterModelCode &&
        exposureInterval_ > 0.0 && exposureInterval_ < kHalvedShutterInterval)
        shutterCode_ /= 2;
    recording_.exposureTime = camera_rules::ExposureTimeOfCode(shutterCode_, recording_.maker, recording_.model);
    if (ShowsFocus())
        recording_.focus = camera_rules::FocusOfByte(focusByte_);
    // A lens length entry wins over the zoom code.
    recording_.focalLengthMillimetres = lensMillimetres_ ? lensMillimetres_ : camera_rules::FocalLengthOfZoomCode(zoomCode_);
    // The altitude counts with a three-dimensional fix only.
    if (altitude_ && threeDimensionalFix_)
        Position().altitude = altitude_;
}

}  // namespace

void DecodeRecordingEntries(std::span<const std::uint8_t> payload, double exposureInterval, CamcorderRecording& recording)
{
    recording = CamcorderRecording{};
    // Reset first, so a payload too short for the count byte gives an empty recording.
    if (payload.size() <= recording_sei::kEntryCountOffset)
        return;
    const std::size_t entries = payload[recording_sei::kEntryCountOffset];
    EntryWalk walk(recording, exposureInterval);
    for (std::size_t n = 0, p = recording_sei::kFirstEntryOffset; n < entries; ++n, p += recording_sei::kEntryBytes) {
        // A truncated last entry ends the walk instead of reading past the payload.
        if (p + recording_sei::kEntryBytes > payload.size() ||
            !walk.Decode(Entry{payload[p], payload[p + 1], payload[p + 2], payload[p + 3], payload[p + 4]}))
            break;
    }
    // Runs after an early stop as well.
    walk.ApplyCameraRules();
}

void DecodeRecordingMetadata(const PacketScanner& scanner, double exposureInterval, CamcorderRecording& recording)
{
    recording = CamcorderRecording{};
    // A position of 0 counts as no message met; the reset above has already cleared the result.
    if (scanner.Search().metadataFoundAt == 0)
        return;
    DecodeRecordingEntries(scanner.Search().recordingPayload, exposureInterval, recording);
}

}  // namespace lumetrak
