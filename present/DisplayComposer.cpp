#include "present/DisplayComposer.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "present/Labels.h"
#include "present/NumberText.h"

namespace lumetrak {

namespace {

constexpr std::wstring_view kTwoBlanks = L"  ";
constexpr std::wstring_view kCameraLineGap = L"    ";
constexpr std::int32_t kAperturePriority = 3;  // exposure-mode row that shows no exposure shift
constexpr std::int32_t kIrisClosedAbove = 0xFF00;
constexpr std::int32_t kNoFocalLength = 255;
constexpr std::int32_t kManualFocus = 0x80;
constexpr std::int32_t kFocusBeyondScale = 0x7F;
constexpr std::int32_t kNoFocusDistance = 0x01;
constexpr std::int32_t kFocusDistanceBits = 0x7E;
constexpr std::int32_t kPictureProfileActive = 0x01;

// ---- Shutter ----

// The code tables of the Panasonic and Canon families scale the code by about 1/28.
constexpr float kSharedFamilyScale = 3.571e-5f;
// Transport-stream codes above this are slow shutters with their own numerator.
constexpr std::int32_t kLastFastShutterCode = 156;
constexpr float kSlowShutterNumerator = 261.0f;

// dividend / round(quotient); 0 (no shutter) when the rounded quotient is 0 or exceeds the
// dividend, which also keeps the division defined.
std::uint32_t DividedByRounded(std::uint32_t dividend, float quotient)
{
    const float divisor = std::round(quotient);
    if (!(divisor >= 1.0f) || divisor > static_cast<float>(dividend)) {
        return 0;
    }
    return dividend / static_cast<std::uint32_t>(divisor);
}

// Families 2 and 3.
std::uint32_t SharedFamilyDenominator(std::int32_t code)
{
    if (code <= 4) {
        return 8000;
    }
    if (code <= 27) {
        return DividedByRounded(100000, static_cast<float>(code) * 100000.0f * kSharedFamilyScale);
    }
    const std::uint32_t denominator =
        DividedByRounded(1000, static_cast<float>(code) * 1000.0f * kSharedFamilyScale);
    return denominator == 11 ? 10 : denominator;
}

// Families 0, 1 and 4. Every code up to 156 divides the model table's numerator, whether or not
// the frame marks the camera as one of the table's models: code 56 is 1/1000 either way.
std::uint32_t TransportStreamDenominator(std::int32_t code)
{
    if (code <= 0) {
        return 0;
    }
    const float numerator =
        code > kLastFastShutterCode ? kSlowShutterNumerator : ModelShutterNumerator(code);
    return static_cast<std::uint32_t>(std::round(numerator / static_cast<float>(code)));
}

// ---- Date line ----

// BCD digits are read as the decimal figures they stand for.
std::optional<int> BcdNumber(std::uint32_t bcd, std::size_t mostDigits)
{
    return LeadingDecimal(UpperHexText(bcd), mostDigits);
}

std::optional<int> RecordingWeekday(const RecordingData& record)
{
    const std::optional<int> year = BcdNumber(static_cast<std::uint32_t>(record.recYear), 4);
    const std::optional<int> month = BcdNumber(record.recMonth, 2);
    const std::optional<int> day = BcdNumber(record.recDay, 2);
    if (!year || !month || !day) {
        return std::nullopt;
    }
    return WeekdayOfDate(*year, *month, *day);
}

std::wstring DateText(const RecordingData& record)
{
    return HexText(static_cast<std::uint32_t>(record.recYear), 4) + L"-" + HexText(record.recMonth, 2) + L"-"
        + HexText(record.recDay, 2);
}

std::wstring TimeText(const RecordingData& record)
{
    return HexText(record.recHour, 2) + L":" + HexText(record.recMinute, 2) + L":" + HexText(record.recSecond, 2)
        + L" ";
}

// Without a readable date the weekday is left out.
std::wstring DateLine(const RecordingData& record)
{
    std::wstring line = DateText(record);
    line += kTwoBlanks;
    if (const std::optional<int> weekday = RecordingWeekday(record)) {
        line += labels::Weekday(*weekday);
        line += L" ";
    }
    return line + TimeText(record);
}

// ---- Settings line ----

std::wstring ExposureBiasText(std::int32_t bias)
{
    return L"(" + std::wstring(bias > 0 ? L"+" : L"") + DecimalText(bias) + L")";
}

std::wstring SettingsLine(const RecordingData& record, ClipKind kind)
{
    std::wstring line(labels::kStabiliserPrefix);
    line += labels::Stabiliser(record.stySwitch);
    line += labels::kWhiteBalancePrefix;
    line += kind == ClipKind::Xavc ? labels::WhiteBalanceXavc(record.whiteBalanceMode)
                          : labels::WhiteBalanceTransportStream(record.whiteBalanceMode);
    line += kTwoBlanks;
    line += labels::VideoExposureMode(record.exposureMode);
    if (record.exposureBias != 0 && record.exposureMode != kAperturePriority) {
        line += ExposureBiasText(record.exposureBias);
    }
    return line;
}

// ---- Exposure line ----

// Ends with the sign of a positive gain; a negative gain brings its own.
std::wstring ApertureText(const RecordingData& record)
{
    std::wstring text = record.fNumberX100 > kIrisClosedAbove
        ? std::wstring(labels::kIrisClosed)
        : FixedText(static_cast<float>(record.fNumberX100) / 100.0f, 1, 2);
    return text + (record.gainDb >= 0 ? L" +" : L" ");
}

std::wstring FocusText(std::int32_t focusInfo)
{
    std::wstring text(labels::FocusMode((focusInfo & kManualFocus) != 0 ? 1 : 0));
    if ((focusInfo & kFocusBeyondScale) == kFocusBeyondScale) {
        return text + std::wstring(labels::kFocusBeyondScale);
    }
    if ((focusInfo & kNoFocusDistance) != 0) {
        return text;
    }
    return text + FixedText(static_cast<float>(focusInfo & kFocusDistanceBits) * 0.25f, 1, 2);
}

bool ShowsFocalLength(const RecordingData& record)
{
    return record.focalCode != kNoFocalLength || (record.cameraFlags & camera_flag::kFocalInMillimetres) != 0;
}

// A zoom position code runs from 8 mm at the wide end in steps of about 4 mm.
std::int64_t FocalLengthMillimetres(const RecordingData& record)
{
    if ((record.cameraFlags & camera_flag::kFocalInMillimetres) != 0) {
        return record.focalCode;
    }
    return static_cast<std::int64_t>(std::trunc((static_cast<double>(record.focalCode) - 8.0) * 4.07407 + 0.5)) + 40;
}

// Cameras with a real shutter show no focus text; the families with their own shutter codes and
// XAVC clips are not told apart by their model name.
bool HidesFocus(const RecordingData& record, ClipKind kind)
{
    return (record.cameraFlags & camera_flag::kMakerFamilyPanasonicOrCanon) == 0 && kind != ClipKind::Xavc &&
           HasRealShutter(record.modelText);
}

std::wstring ExposureLine(const RecordingData& record, ClipKind kind, std::uint32_t shutterDenominator)
{
    std::wstring line;
    if (shutterDenominator != 0) {
        line += labels::kShutterPrefix;
        line += DecimalText(shutterDenominator) + L" ";
    }
    line += labels::kAperturePrefix;
    line += ApertureText(record) + DecimalText(record.gainDb);
    line += labels::kGainSuffix;
    const std::int32_t flags =
        HidesFocus(record, kind) ? record.cameraFlags & ~camera_flag::kFocusPresent : record.cameraFlags;
    // Focus data counts only together with at least one other flag.
    if (flags > camera_flag::kFocusPresent) {
        line += FocusText(record.focusInfo) + L"m ";
    }
    if (ShowsFocalLength(record)) {
        line += DecimalText(FocalLengthMillimetres(record));
        line += labels::kMillimetres;
    }
    if ((record.xavcFlags & kPictureProfileActive) != 0) {
        line += labels::kPictureProfileActive;
    }
    return line;
}

// ---- Composing and showing ----

// The three lines a clip's frame shows; all empty without a recording date.
struct FrameLines {
    std::wstring date;
    std::wstring settings;
    std::wstring exposure;
};

FrameLines ComposeLines(const RecordingData& record, ClipKind kind)
{
    if (record.recYear == 0) {
        return {};
    }
    FrameLines lines{DateLine(record), {}, {}};
    if (record.cameraPackCount <= 0) {
        return lines;
    }
    lines.settings = SettingsLine(record, kind);
    lines.exposure = ExposureLine(record, kind, ShutterDenominator(record, kind));
    return lines;
}

std::wstring CameraLine(const RecordingData& record)
{
    if (record.modelText.empty()) {
        return record.bitrateText;
    }
    return record.modelText + std::wstring(kCameraLineGap) + record.bitrateText;
}

// ---- Calendar ----

std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// Days from 1970-01-01 to the first day of a month (1..12) of the proleptic Gregorian calendar.
std::int64_t DaysToFirstOfMonth(std::int64_t year, std::int64_t month)
{
    const std::int64_t marchYear = month <= 2 ? year - 1 : year;  // years counted from March
    const std::int64_t era = FloorDivide(marchYear, 400);
    const std::int64_t yearOfEra = marchYear - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

float ModelShutterNumerator(std::int32_t shutterCode)
{
    switch (shutterCode) {
    case 5:
        return 50000.0f;
    case 9:
        return 54000.0f;
    case 16:
    case 32:
    case 56:
        return 56000.0f;
    case 22:
        return 55000.0f;
    case 93:
        return 55800.0f;
    default:
        return 56250.0f;
    }
}

int WeekdayOfDate(int year, int month, int day)
{
    const std::int64_t monthsFromJanuary = static_cast<std::int64_t>(month) - 1;
    const std::int64_t normalYear = year + FloorDivide(monthsFromJanuary, 12);
    const std::int64_t normalMonth = monthsFromJanuary - FloorDivide(monthsFromJanuary, 12) * 12 + 1;
    const std::int64_t days = DaysToFirstOfMonth(normalYear, normalMonth) + day - 1;
    constexpr std::int64_t kThursday = 4;  // 1970-01-01
    const std::int64_t sinceSunday = days + kThursday;
    return static_cast<int>(sinceSunday - FloorDivide(sinceSunday, 7) * 7);
}

std::uint32_t ShutterDenominator(const RecordingData& record, ClipKind kind)
{
    const std::int32_t code = record.shutterCode;
    if ((record.cameraFlags & camera_flag::kMakerFamilyPanasonicOrCanon) != 0) {
        return SharedFamilyDenominator(code);
    }
    if (kind == ClipKind::Xavc) {
        // An XAVC frame records the denominator itself.
        return code > 0 ? static_cast<std::uint32_t>(code) : 0;
    }
    const std::uint32_t denominator = TransportStreamDenominator(code);
    return HasRealShutter(record.modelText) ? RoundToRealShutterStep(denominator) : denominator;
}

// Characters counted from 0: at least five of them, not "CX" at 4 and 5, and an "X" at 5 or an
// "X" or "T" at 2.
bool HasRealShutter(std::wstring_view model)
{
    if (model.size() < 5 || model.substr(4, 2) == labels::kModelKeyCx) {
        return false;
    }
    const std::wstring_view atFive = model.substr(5, 1);
    const std::wstring_view atTwo = model.substr(2, 1);
    return atFive == labels::kModelKeyX || atTwo == labels::kModelKeyX || atTwo == labels::kModelKeyT;
}


std::uint32_t RoundToRealShutterStep(std::uint32_t denominator)
{
    if (denominator <= 100) {
        return denominator;
    }
    const float step = denominator > 1000 ? 100.0f : 10.0f;
    return static_cast<std::uint32_t>(std::round(static_cast<float>(denominator) / step) * step);
}

std::wstring BitrateText(double kilobitsPerSecond, std::int64_t picturesPerGop, double frameRate)
{
    std::wstring rate = FixedText(kilobitsPerSecond, 0);
    if (rate.size() > 3)
        rate.insert(rate.size() - 3, 1, L'\'');
    return rate + std::wstring(labels::kKilobitsPerSecond) + DecimalText(picturesPerGop) +
           std::wstring(labels::kFramesPerGop) + FixedText(frameRate, 2) + std::wstring(labels::kFramesPerSecond);
}

// A GPS flag without a text shows the box with the text it already has.
void ComposeDisplay(const RecordingData& record, ClipKind kind, DisplayLines& lines)
{
    const FrameLines frame = ShowsOneSetOfLines(kind)
        ? FrameLines{record.dateTimeText, record.settingsText, record.exposureText}
        : ComposeLines(record, kind);
    lines.date = frame.date;
    lines.settings = frame.settings;
    lines.exposure = frame.exposure;
    lines.camera = CameraLine(record);
    lines.gpsShown = (record.cameraFlags & camera_flag::kGpsValid) != 0;
    if (!record.gpsText.empty()) {
        lines.gps = record.gpsText;
        lines.gpsShown = true;
    }
}

}  // namespace lumetrak
