/*
 * Builds the text lines shown for a camcorder frame from its decoded recording: a date line from
 * BCD fields, a settings line, an exposure line, a camera line with the bitrate, and GPS text.
 * Transport-stream and XAVC clips share one composer and differ only in which white balance label
 * table is indexed. The date, settings and exposure lines need a recording date with a nonzero
 * year. The settings and exposure lines also need the camera pack.
 */
#include "present/CamcorderLines.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "present/NarrowText.h"
#include "present/DisplayComposer.h"
#include "present/Labels.h"
#include "present/NumberText.h"

namespace lumetrak {

namespace {

constexpr std::wstring_view kCoordinateSeparator = L", ";

enum class WhiteBalanceTable { TransportStream, Xavc };

// ---- Date line ----

// BCD digits are read as the decimal figures they stand for, as far as they are figures.
std::optional<int> BcdNumber(std::uint32_t bcd, std::size_t mostDigits)
{
    // The value is written in hexadecimal, so each BCD nibble becomes its digit; for example,
    // 0x2014 gives the text 2014 and then the number 2014.
    return LeadingDecimal(UpperHexText(bcd), mostDigits);
}

std::optional<int> RecordingWeekday(const BcdDateTime& recorded)
{
    const std::optional<int> year = BcdNumber(recorded.year, 4);
    const std::optional<int> month = BcdNumber(recorded.month, 2);
    const std::optional<int> day = BcdNumber(recorded.day, 2);
    // If any field is not read as a number, the weekday is dropped rather than guessed.
    if (!year || !month || !day)
        return std::nullopt;
    return WeekdayOfDate(*year, *month, *day);
}

// "2014-05-03  Sat 14:22:05 ": hexadecimal figures show BCD as written; without a readable date
// the weekday is left out.
std::wstring CamcorderDateLine(const BcdDateTime& recorded)
{
    // Fields are printed as hex of the stored BCD, so 0x05 shows as 05 with no conversion.
    std::wstring line = HexText(recorded.year, 4) + L"-" + HexText(recorded.month, 2) + L"-" + HexText(recorded.day, 2);
    line += labels::kTwoBlanks;
    if (const std::optional<int> weekday = RecordingWeekday(recorded)) {
        line += labels::Weekday(*weekday);
        line += L" ";
    }
    return line + HexText(recorded.hour, 2) + L":" + HexText(recorded.minute, 2) + L":" + HexText(recorded.second, 2) + L" ";
}

// ---- Settings line ----

std::int64_t TransportStreamWhiteBalanceRow(WhiteBalance whiteBalance)
{
    switch (whiteBalance) {
    case WhiteBalance::Auto: return 1;
    case WhiteBalance::Outdoor: return 2;
    case WhiteBalance::Cloudy: return 3;
    case WhiteBalance::Indoor: return 4;
    case WhiteBalance::IndoorSecond: return 5;
    case WhiteBalance::Manual: return 6;
    // Values with no row here map to row 0.
    default: return 0;
    }
}

std::int64_t XavcWhiteBalanceRow(WhiteBalance whiteBalance)
{
    // The XAVC table orders the settings differently: Indoor is row 2 here but row 4 for transport
    // streams.
    switch (whiteBalance) {
    case WhiteBalance::Auto: return 1;
    case WhiteBalance::Indoor: return 2;
    case WhiteBalance::Outdoor: return 3;
    case WhiteBalance::ColourTemperature: return 4;
    case WhiteBalance::Manual: return 5;
    default: return 0;
    }
}

// The table argument chooses both the row mapping and the label list it indexes.
std::wstring_view WhiteBalanceLabel(WhiteBalance whiteBalance, WhiteBalanceTable table)
{
    return table == WhiteBalanceTable::Xavc ? labels::WhiteBalanceXavc(XavcWhiteBalanceRow(whiteBalance))
                                            : labels::WhiteBalanceTransportStream(TransportStreamWhiteBalanceRow(whiteBalance));
}

// A stabiliser state the camera did not give shows no label.
std::wstring_view StabiliserLabel(std::optional<bool> on)
{
    // On selects label 0 and off selects label 1.
    return on ? labels::Stabiliser(*on ? 0 : 1) : std::wstring_view();
}

std::wstring CamcorderSettingsLine(const CamcorderRecording& recording, WhiteBalanceTable table)
{
    std::wstring line(labels::kStabiliserPrefix);
    line += StabiliserLabel(recording.stabiliserOn);
    line += labels::kWhiteBalancePrefix;
    line += WhiteBalanceLabel(recording.whiteBalance, table);
    line += labels::kTwoBlanks;
    line += labels::VideoExposureMode(recording.exposureModeCode);
    // In aperture priority the camera shows no exposure shift.
    const bool aperturePriority = recording.exposureModeCode == static_cast<std::uint8_t>(ExposureMode::AperturePriority);
    if (recording.exposureShift != 0 && !aperturePriority)
        line += L"(" + std::wstring(recording.exposureShift > 0 ? L"+" : L"") + DecimalText(recording.exposureShift) + L")";
    return line;
}

// ---- Exposure line ----

// Ends with the sign of a positive gain; a negative gain brings its own.
std::wstring ApertureText(const CamcorderRecording& recording)
{
    const Aperture& aperture = recording.aperture;
    std::wstring text = aperture.irisClosed ? std::wstring(labels::kIrisClosed)
                                            : FixedText(static_cast<float>(aperture.fNumberHundredths) / 100.0f, 1, 2);
    // A gain of zero counts as positive and gets the plus sign.
    return text + (recording.gainDb >= 0 ? L" +" : L" ");
}

std::wstring FocusText(const Focus& focus)
{
    std::wstring text(labels::FocusMode(focus.manual ? 1 : 0));
    // Beyond-scale takes precedence over any stored distance.
    if (focus.beyondScale)
        return text + std::wstring(labels::kFocusBeyondScale);
    if (!focus.distanceMetres)
        return text;
    return text + FixedText(*focus.distanceMetres, 1, 2);
}

std::wstring CamcorderExposureLine(const CamcorderRecording& recording)
{
    std::wstring line;
    // Without an exposure time, the shutter part is left out entirely.
    if (recording.exposureTime) {
        line += labels::kShutterPrefix;
        // Only the denominator is shown, so an exposure time of 1/60 appears as 60 followed by a
        // blank.
        line += DecimalText(recording.exposureTime->denominator) + L" ";
    }
    line += labels::kAperturePrefix;
    line += ApertureText(recording) + DecimalText(recording.gainDb);
    line += labels::kGainSuffix;
    // The m unit follows the focus text even when that text holds no distance.
    if (recording.focus)
        line += FocusText(*recording.focus) + L"m ";
    if (recording.focalLengthMillimetres) {
        line += DecimalText(*recording.focalLengthMillimetres);
        line += labels::kMillimetres;
    }
    if (recording.pictureProfile)
        line += labels::kPictureProfileActive;
    return line;
}

// ---- Camera line and GPS ----

std::wstring CamcorderCameraLine(const CamcorderRecording& recording, const std::optional<BitrateMeasurement>& bitrate)
{
    // With no model, the camera line is the bitrate alone, without the gap.
    if (recording.model.empty())
        return BitrateLine(bitrate);
    return WidenUpToZero(recording.model) + std::wstring(labels::kCameraLineGap) + BitrateLine(bitrate);
}

// A part u / v rounded to a whole number in single precision.
double Rounded(const Rational& part)
{
    if (part.denominator == 0)
        return 0.0;
    // The division is done in float, so 3149/100 rounds to 31.
    return std::round(static_cast<float>(part.numerator) / static_cast<float>(part.denominator));
}

std::wstring CamcorderAngleText(const GpsAngle& angle)
{
    std::wstring text;
    // A zero reference byte adds no letter.
    if (angle.reference != 0)
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(angle.reference)));
    if (angle.degrees)
        text += FixedText(Rounded(*angle.degrees), 0) + std::wstring(labels::kDegree);
    if (angle.minutes)
        text += FixedText(Rounded(*angle.minutes), 0) + std::wstring(labels::kMinuteMark);
    if (angle.seconds)
        text += FixedText(Rounded(*angle.seconds), 2) + std::wstring(labels::kSecondMark);
    return text;
}

void ComposeCamcorderLines(const CamcorderRecording& recording, const std::optional<BitrateMeasurement>& bitrate,
                           WhiteBalanceTable table, DisplayLines& lines)
{
    // Date, settings and exposure are cleared first, so a frame without a date or camera pack
    // shows none of the previous frame's values.
    lines.date.clear();
    lines.settings.clear();
    lines.exposure.clear();
    // Without a recording date a picture shows nothing of its camera.
    if (recording.recorded && recording.recorded->year != 0) {
        lines.date = CamcorderDateLine(*recording.recorded);
        if (recording.cameraPack) {
            lines.settings = CamcorderSettingsLine(recording, table);
            lines.exposure = CamcorderExposureLine(recording);
        }
    }
    lines.camera = CamcorderCameraLine(recording, bitrate);
    // The flag follows the fix state, but any non-empty GPS text forces it on.
    lines.gpsShown = recording.gpsFix;
    const std::wstring gps = recording.gps ? CamcorderGpsText(*recording.gps) : std::wstring();
    if (!gps.empty()) {
        lines.gps = gps;
        lines.gpsShown = true;
    }
}

}  // namespace

std::wstring CamcorderGpsText(const GpsPosition& position)
{
    std::wstring text = CamcorderAngleText(position.latitude);
    if (position.latitude.seconds)
        text += kCoordinateSeparator;
    text += CamcorderAngleText(position.longitude);
    // Altitude gets an explicit sign from belowSeaLevel, so 25 metres above sea level shows +25m.
    if (const std::optional<GpsAltitude>& altitude = position.altitude)
        text += std::wstring(labels::kTwoBlanks) + (altitude->belowSeaLevel ? L"-" : L"+") + FixedText(Rounded(altitude->metres), 0) + L"m";
    return text;
}

void ComposeStreamLines(const CamcorderRecording& recording, const std::optional<BitrateMeasurement>& bitrate, DisplayLines& lines)
{
    ComposeCamcorderLines(recording, bitrate, WhiteBalanceTable::TransportStream, lines);
}

void ComposeXavcLines(const CamcorderRecording& recording, const std::optional<BitrateMeasurement>& bitrate, DisplayLines& lines)
{
    ComposeCamcorderLines(recording, bitrate, WhiteBalanceTable::Xavc, lines);
}

}  // namespace lumetrak
