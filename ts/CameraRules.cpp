#include "ts/CameraRules.h"

#include <cmath>

namespace lumetrak::camera_rules {

namespace {

// The code tables of the Panasonic and Canon families scale the code by about 1/28.
constexpr float kSharedFamilyScale = 3.571e-5f;
// Transport-stream codes above this are slow shutters with their own numerator.
constexpr std::int32_t kLastFastShutterCode = 156;
constexpr float kSlowShutterNumerator = 261.0f;
constexpr int kNoZoomCode = 255;
constexpr std::uint8_t kManualFocus = 0x80;
constexpr std::uint8_t kFocusBeyondScale = 0x7F;
constexpr std::uint8_t kNoFocusDistance = 0x01;
constexpr std::uint8_t kFocusDistanceBits = 0x7E;

// dividend / round(quotient); 0 (no shutter) when the rounded quotient is 0 or exceeds the
// dividend, which also keeps the division defined.
std::uint32_t DividedByRounded(std::uint32_t dividend, float quotient)
{
    const float divisor = std::round(quotient);
    if (!(divisor >= 1.0f) || divisor > static_cast<float>(dividend))
        return 0;
    return dividend / static_cast<std::uint32_t>(divisor);
}

// Panasonic and Canon.
std::uint32_t SharedFamilyDenominator(std::int32_t code)
{
    if (code <= 4)
        return 8000;
    if (code <= 27)
        return DividedByRounded(100000, static_cast<float>(code) * 100000.0f * kSharedFamilyScale);
    const std::uint32_t denominator = DividedByRounded(1000, static_cast<float>(code) * 1000.0f * kSharedFamilyScale);
    return denominator == 11 ? 10 : denominator;
}

// Sony, JVC and makers not known. Every code up to 156 divides the model table's numerator,
// whether or not the frame marks the camera as one of the table's models: code 56 is 1/1000
// either way.
std::uint32_t TransportStreamDenominator(std::int32_t code)
{
    if (code <= 0)
        return 0;
    const float numerator = code > kLastFastShutterCode ? kSlowShutterNumerator : ModelShutterNumerator(code);
    return static_cast<std::uint32_t>(std::round(numerator / static_cast<float>(code)));
}

}  // namespace

bool CountsShutterOnOwnTable(CameraMaker maker)
{
    return maker == CameraMaker::Panasonic || maker == CameraMaker::Canon;
}

std::optional<Rational> ExposureTimeOfCode(std::int32_t shutterCode, CameraMaker maker, std::string_view model)
{
    std::uint32_t denominator = 0;
    if (CountsShutterOnOwnTable(maker))
        denominator = SharedFamilyDenominator(shutterCode);
    else
        denominator = HasRealShutter(model) ? RoundToRealShutterStep(TransportStreamDenominator(shutterCode))
                                            : TransportStreamDenominator(shutterCode);
    if (denominator == 0)
        return std::nullopt;
    return Rational{1, denominator};
}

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

// Characters counted from 0: at least five of them, not "CX" at 4 and 5, and an "X" at 5 or an
// "X" or "T" at 2.
bool HasRealShutter(std::string_view model)
{
    if (model.size() < 5 || model.substr(4, 2) == "CX")
        return false;
    const bool xAtFive = model.size() > 5 && model[5] == 'X';
    return xAtFive || model[2] == 'X' || model[2] == 'T';
}

std::uint32_t RoundToRealShutterStep(std::uint32_t denominator)
{
    if (denominator <= 100)
        return denominator;
    const float step = denominator > 1000 ? 100.0f : 10.0f;
    return static_cast<std::uint32_t>(std::round(static_cast<float>(denominator) / step) * step);
}

std::optional<int> FocalLengthOfZoomCode(int zoomCode)
{
    if (zoomCode == kNoZoomCode)
        return std::nullopt;
    return static_cast<int>(std::trunc((static_cast<double>(zoomCode) - 8.0) * 4.07407 + 0.5)) + 40;
}

Focus FocusOfByte(std::uint8_t focusByte)
{
    Focus focus;
    focus.manual = (focusByte & kManualFocus) != 0;
    focus.beyondScale = (focusByte & kFocusBeyondScale) == kFocusBeyondScale;
    if (!focus.beyondScale && (focusByte & kNoFocusDistance) == 0)
        focus.distanceMetres = (focusByte & kFocusDistanceBits) * 0.25;
    return focus;
}

}  // namespace lumetrak::camera_rules
