/*
 * Turns a camcorder's BCD date into figures, checks them against the proleptic Gregorian calendar,
 * and converts moments to and from seconds since 1970 by counting days in 400-year eras that start
 * in March. GPS angles and altitudes become signed decimal values.
 */
#include "core/RecordingData.h"

namespace lumetrak {

namespace {

// Two BCD figures a half-byte each; nothing when a half-byte holds no figure.
std::optional<int> BcdFigures(std::uint32_t bcd, int figures)
{
    // Reads half-bytes from the highest named one down, ignoring any above it: 0x59 with two
    // figures gives 5, then 59; 0x5A gives nothing.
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
constexpr std::int64_t kSecondsPerDay = 86400;
// The civil calendar counted in eras of 400 years from 0000-03-01, each 146097 days long, so
// that a leap day ends its year (H. Hinnant's days-from-civil algorithms).
constexpr std::int64_t kDaysPerEra = 146097;
// Days from 0000-03-01 to 1970-01-01, so that day 0 is the epoch.
constexpr std::int64_t kDaysFromEraStartTo1970 = 719468;

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor)
{
    // Rounds toward minus infinity for a positive divisor, where C++ division rounds toward zero:
    // FloorDivide(-1, 86400) is (-1 - 86400 + 1) / 86400 = -1, the day before the epoch.
    return value >= 0 ? value / divisor : (value - divisor + 1) / divisor;
}

std::int64_t DaysSinceEpoch(int year, int month, int day)
{
    // January and February count as months 10 and 11 of the year before, so a leap day ends its
    // year. For 1970-01-01: era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4*146097 +
    // 135080 - 719468 = 0.
    const std::int64_t marchYear = month <= 2 ? year - 1 : year;
    const std::int64_t era = FloorDivide(marchYear, 400);
    const std::int64_t yearOfEra = marchYear - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * kDaysPerEra + dayOfEra - kDaysFromEraStartTo1970;
}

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

bool IsCalendarMoment(const CalendarMoment& m)
{
    // No leap second passes, and the year is not bounded.
    return m.month >= 1 && m.month <= 12 && m.day >= 1 && m.day <= DaysInMonth(m.year, m.month) && m.hour >= 0 &&
           m.hour < 24 && m.minute >= 0 && m.minute < 60 && m.second >= 0 && m.second < 60;
}

std::int64_t SecondsSinceEpoch(const CalendarMoment& m)
{
    return DaysSinceEpoch(m.year, m.month, m.day) * kSecondsPerDay + m.hour * 3600 + m.minute * 60 + m.second;
}

CalendarMoment MomentAtSeconds(std::int64_t secondsSinceEpoch)
{
    // Floor division gives both the day and the time of day: -1 second is day -1 at 86399,
    // 1969-12-31 23:59:59.
    const std::int64_t days = FloorDivide(secondsSinceEpoch, kSecondsPerDay) + kDaysFromEraStartTo1970;
    const auto timeOfDay = static_cast<int>(secondsSinceEpoch - FloorDivide(secondsSinceEpoch, kSecondsPerDay) * kSecondsPerDay);
    const std::int64_t era = FloorDivide(days, kDaysPerEra);
    const std::int64_t dayOfEra = days - era * kDaysPerEra;
    // Removes the leap days of every fourth year, adds back those skipped each century and removes
    // the era's last day, keeping the year of the era within 0 to 399.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t marchMonth = (5 * dayOfYear + 2) / 153;
    CalendarMoment moment;
    moment.day = static_cast<int>(dayOfYear - (153 * marchMonth + 2) / 5 + 1);
    moment.month = static_cast<int>(marchMonth < 10 ? marchMonth + 3 : marchMonth - 9);
    moment.year = static_cast<int>(yearOfEra + era * 400 + (moment.month <= 2 ? 1 : 0));
    moment.hour = timeOfDay / 3600;
    moment.minute = timeOfDay / 60 % 60;
    moment.second = timeOfDay % 60;
    return moment;
}

std::optional<double> GpsAngle::SignedDegrees() const
{
    double sign = 1.0;
    if (reference == 'S' || reference == 'W')
        sign = -1.0;
    else if (reference != 'N' && reference != 'E')
        return std::nullopt;
    // Missing minutes or seconds count as 0; missing degrees, or a zero denominator, give nothing.
    // N with 51/1, 30/1, 0/1 gives 51.5; S gives -51.5.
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
