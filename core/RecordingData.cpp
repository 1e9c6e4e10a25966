#include "core/RecordingData.h"

namespace lumetrak {

namespace {

// Two BCD figures a half-byte each; nothing when a half-byte holds no figure.
std::optional<int> BcdFigures(std::uint32_t bcd, int figures)
{
    int value = 0;
    for (int shift = 4 * (figures - 1); shift >= 0; shift -= 4) {
        const std::uint32_t figure = (bcd >> shift) & 0x0F;
        if (figure > 9)
            return std::nullopt;
        value = value * 10 + static_cast<int>(figure);
    }
    return value;
}

constexpr double kMinutesPerDegree = 60.0;
constexpr double kSecondsPerDegree = 3600.0;

}  // namespace

std::optional<CalendarMoment> DecimalMoment(const BcdDateTime& bcd)
{
    const auto year = BcdFigures(bcd.year, 4);
    const auto month = BcdFigures(bcd.month, 2);
    const auto day = BcdFigures(bcd.day, 2);
    const auto hour = BcdFigures(bcd.hour, 2);
    const auto minute = BcdFigures(bcd.minute, 2);
    const auto second = BcdFigures(bcd.second, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    return CalendarMoment{*year, *month, *day, *hour, *minute, *second};
}

std::optional<double> GpsAngle::SignedDegrees() const
{
    double sign = 1.0;
    if (reference == 'S' || reference == 'W')
        sign = -1.0;
    else if (reference != 'N' && reference != 'E')
        return std::nullopt;
    const std::optional<double> d = degrees ? degrees->Value() : std::nullopt;
    const std::optional<double> m = minutes ? minutes->Value() : std::optional<double>(0.0);
    const std::optional<double> s = seconds ? seconds->Value() : std::optional<double>(0.0);
    if (!d || !m || !s)
        return std::nullopt;
    return sign * (*d + *m / kMinutesPerDegree + *s / kSecondsPerDegree);
}

std::optional<double> GpsAltitude::SignedMetres() const
{
    const std::optional<double> value = metres.Value();
    if (!value)
        return std::nullopt;
    return belowSeaLevel ? -*value : *value;
}

}  // namespace lumetrak
