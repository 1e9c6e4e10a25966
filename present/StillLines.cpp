#include "present/StillLines.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "present/NarrowText.h"
#include "present/DisplayComposer.h"
#include "present/Labels.h"
#include "present/NumberText.h"

namespace lumetrak {

namespace {

constexpr std::wstring_view kPictureSizeGap = L"   ";
constexpr std::wstring_view kTimes = L"x";  // picture size and digital zoom
constexpr std::wstring_view kSeconds = L"s";
constexpr std::wstring_view kOver = L"/";
constexpr std::wstring_view kCoordinateSeparator = L", ";
constexpr std::wstring_view kMetres = L"m";
constexpr std::size_t kDatePartLength = 10;  // "2014:05:03"
constexpr std::uint16_t kFirstGainStep = 1;
constexpr std::uint16_t kLastGainStep = 4;
constexpr std::uint16_t kFirstNoiseReductionStep = 1;
constexpr std::uint16_t kLastNoiseReductionStep = 4;
constexpr std::uint16_t kWhiteBalanceManual = 0x01;
constexpr double kSixty = 60.0;

// The value of a RATIONAL as the still's lines show it: 0 for a numerator 0, the numerator for a
// denominator 0 or 1, else the quotient, but never less than 1.0.
double ShownValue(Rational rational)
{
    if (rational.numerator == 0)
        return 0.0;
    if (rational.denominator <= 1)
        return rational.numerator;
    return std::max(static_cast<double>(rational.numerator) / rational.denominator, 1.0);
}

// ---- Date line ----

// The decimal figures at the start of text[first, first + length); 0 when there is none.
int LeadingNumber(std::wstring_view text, std::size_t first, std::size_t length)
{
    return first < text.size() ? LeadingDecimal(text.substr(first), length).value_or(0) : 0;
}

// A month and day that name a day of the calendar ("0000:00:00" is a camera's unset clock).
bool IsCalendarDate(int month, int day) { return month >= 1 && month <= 12 && day >= 1 && day <= 31; }

// "2014-05-03  Sat  12:34:56" from "2014:05:03 12:34:56": the date's colons as dashes and the
// weekday behind it, the time as the file writes it.
std::wstring StillDateLine(const std::string& recorded)
{
    const std::wstring dateText = WidenUpToZero(recorded);
    const std::size_t dateLength = std::min(dateText.size(), kDatePartLength);
    std::wstring datePart = dateText.substr(0, dateLength);
    std::replace(datePart.begin(), datePart.end(), L':', L'-');
    const std::wstring timePart = dateText.substr(dateLength);
    const int year = LeadingNumber(datePart, 0, 4);
    const int month = LeadingNumber(datePart, 5, 2);
    const int day = LeadingNumber(datePart, 8, 2);
    if (!IsCalendarDate(month, day))
        return datePart + timePart;
    return datePart + std::wstring(labels::kTwoBlanks) + std::wstring(labels::Weekday(WeekdayOfDate(year, month, day))) +
           std::wstring(labels::kBlank) + timePart;
}

// ---- Exposure line ----

std::wstring ShutterText(Rational exposureTime)
{
    const std::uint32_t n = exposureTime.numerator;
    const std::uint32_t d = exposureTime.denominator;
    if (n >= 1 && d >= 2) {
        const double seconds = static_cast<double>(n) / d;
        if (seconds > 1.0)
            return FixedText(seconds, 0) + std::wstring(kSeconds);
        const std::uint32_t fraction = d / n;
        if (fraction <= 1)
            return L"1" + std::wstring(kSeconds);
        return std::wstring(labels::kShutterPrefix) + DecimalText(fraction);
    }
    if (d <= 1)
        return FixedText(n, 0) + std::wstring(kSeconds);
    return FixedText(n, 0) + std::wstring(kOver) + DecimalText(d);
}

std::wstring SensitivityText(const StillRecording& still)
{
    std::wstring text;
    if (still.isoSpeed != 0)
        text = std::wstring(labels::kIsoPrefix) + DecimalText(still.isoSpeed);
    if (still.gainControl >= kFirstGainStep && still.gainControl <= kLastGainStep)
        text += std::wstring(labels::kGainControlPrefix) + std::wstring(labels::GainControlStep(still.gainControl));
    return text;
}

// "x2.00" for a digital zoom beyond 1; empty otherwise.
std::wstring ZoomText(const StillRecording& still)
{
    const double ratio = still.digitalZoom ? ShownValue(*still.digitalZoom) : 0.0;
    if (!(ratio > 1.0))
        return {};
    return std::wstring(kTimes) + FixedText(ratio, 2);
}

std::wstring StillExposureLine(const StillRecording& still)
{
    std::wstring line;
    if (still.exposureTime)
        line = ShutterText(*still.exposureTime);
    if (still.fNumber)
        line += std::wstring(labels::kBlank) + std::wstring(labels::kAperturePrefix) + FixedText(ShownValue(*still.fNumber), 1);
    line += SensitivityText(still);
    if (still.focalLength35mm)
        line += std::wstring(labels::kBlank) + DecimalText(*still.focalLength35mm) + ZoomText(still) + std::wstring(labels::kMillimetres);
    return line;
}

// ---- Settings line ----

// The maker note's white balance where it names one, else Exif's.
std::wstring WhiteBalanceText(const StillRecording& still)
{
    if (still.makerWhiteBalance)
        return std::wstring(labels::kMakerWhiteBalancePrefix) +
               std::wstring(labels::StillMakerWhiteBalance(static_cast<std::int64_t>(*still.makerWhiteBalance)));
    if (still.whiteBalanceCode)
        return std::wstring(labels::ExifWhiteBalance(*still.whiteBalanceCode & kWhiteBalanceManual));
    return {};
}

std::wstring StillSettingsLine(const StillRecording& still)
{
    std::wstring line = WhiteBalanceText(still);
    if (still.exposureProgram != 0)
        line += std::wstring(labels::kBlank) + std::wstring(labels::StillExposureProgram(still.exposureProgram));
    if (still.exposureBias && still.exposureBias->denominator != 0) {
        const double steps = static_cast<double>(still.exposureBias->numerator) / still.exposureBias->denominator;
        line += std::wstring(labels::kBlank) + FixedText(steps, 1) + std::wstring(labels::kExposureValueSuffix);
    }
    if (still.intelligentAuto)
        line += labels::kIntelligentAuto;
    if (still.stabiliserOn)
        line += std::wstring(labels::kBlank) + std::wstring(labels::kStabiliserPrefix) +
                std::wstring(labels::Stabiliser(*still.stabiliserOn ? 0 : 1));
    if (still.noiseReduction >= kFirstNoiseReductionStep && still.noiseReduction <= kLastNoiseReductionStep)
        line += std::wstring(labels::kNoiseReductionPrefix) + std::wstring(labels::NoiseReductionStep(still.noiseReduction));
    return line;
}

// ---- Camera line ----

// "  fw" and three figures, taken from the second, third and fourth half-bytes of the version.
std::wstring FirmwareText(std::uint32_t version)
{
    std::wstring text(labels::kFirmwarePrefix);
    for (const int shift : {8, 12, 16})
        text.push_back(static_cast<wchar_t>(L'0' + ((version >> shift) & 0x0F)));
    return text;
}

// "   4896x3672", with " (!)" when the host's frame has another shape.
std::wstring PictureSizeText(const StillRecording& still)
{
    if (!still.pictureSize)
        return {};
    std::wstring text = std::wstring(kPictureSizeGap) + DecimalText(still.pictureSize->width) + std::wstring(kTimes) +
                        DecimalText(still.pictureSize->height);
    if (still.otherShapeThanHostFrame)
        text += labels::kFrameSizeMismatch;
    return text;
}

// The model, the firmware and the picture size, then the lens.
std::wstring StillCameraLine(const StillRecording& still)
{
    std::wstring line = still.model ? WidenUpToZero(*still.model) : std::wstring();
    if (still.firmwareVersion)
        line += FirmwareText(*still.firmwareVersion);
    if (still.model)
        line += PictureSizeText(still);
    if (!still.lens.empty())
        line += std::wstring(labels::kTwoBlanks) + WidenUpToZero(still.lens);
    return line;
}

// ---- GPS ----

// A rational without a denominator counts as its numerator, as everywhere in a still's lines.
std::uint32_t WholePart(Rational r) { return r.denominator == 0 ? r.numerator : r.numerator / r.denominator; }
double FractionPart(Rational r)
{
    return r.denominator == 0 ? 0.0 : static_cast<double>(r.numerator % r.denominator) / r.denominator;
}
double ValueOf(Rational r) { return r.denominator == 0 ? r.numerator : static_cast<double>(r.numerator) / r.denominator; }

// Degrees, minutes and seconds: "35° 40' 12.34"". A fraction of a degree or of a minute (54/1,
// 5938/100, 0/1 is 54° 59.38') is carried into the next unit, so that no part of the position is
// dropped; whole degrees and minutes show as they are stored.
std::wstring StillAngleText(const GpsAngle& angle)
{
    const Rational degrees = angle.degrees.value_or(Rational{});
    const Rational minutes = angle.minutes.value_or(Rational{});
    const Rational seconds = angle.seconds.value_or(Rational{});
    const double allMinutes = WholePart(minutes) + FractionPart(minutes) + kSixty * FractionPart(degrees);
    const double wholeMinutes = std::floor(allMinutes);
    const double allSeconds = ValueOf(seconds) + kSixty * (allMinutes - wholeMinutes);
    std::wstring text;
    if (angle.reference != 0)
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(angle.reference)));
    return text + DecimalText(WholePart(degrees)) + std::wstring(labels::kDegree) + DecimalText(static_cast<std::int64_t>(wholeMinutes)) +
           std::wstring(labels::kMinuteMark) + FixedText(allSeconds, 2) + std::wstring(labels::kSecondMark);
}

}  // namespace

std::wstring StillGpsText(const GpsPosition& position)
{
    std::wstring text = StillAngleText(position.latitude) + std::wstring(kCoordinateSeparator) + StillAngleText(position.longitude);
    if (const std::optional<GpsAltitude>& altitude = position.altitude)
        text += std::wstring(labels::kBlank) + (altitude->belowSeaLevel ? L'-' : L'+') + DecimalText(WholePart(altitude->metres)) +
                std::wstring(kMetres);
    if (position.direction) {
        text += labels::kGpsDirectionPrefix;
        if (position.directionReference != 0)
            text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(position.directionReference)));
        text += DecimalText(WholePart(*position.direction)) + std::wstring(labels::kDegree);
    }
    if (!position.areaName.empty())
        text += std::wstring(labels::kBlank) + std::wstring(position.areaName.begin(), position.areaName.end());
    return text;
}

void ComposeStillLines(const StillRecording& still, const std::optional<BitrateMeasurement>& bitrate, DisplayLines& lines)
{
    if (!still.recorded) {
        lines.date.clear();
        lines.settings.clear();
        lines.exposure.clear();
        lines.camera = BitrateLine(bitrate);
        lines.gpsShown = false;
        return;
    }
    lines.date = StillDateLine(*still.recorded);
    lines.settings = StillSettingsLine(still);
    lines.exposure = StillExposureLine(still);
    const std::wstring camera = StillCameraLine(still);
    lines.camera = camera.empty() ? BitrateLine(bitrate) : camera + std::wstring(labels::kCameraLineGap) + BitrateLine(bitrate);
    lines.gpsShown = still.gps.has_value();
    if (still.gps)
        lines.gps = StillGpsText(*still.gps);
}

}  // namespace lumetrak
