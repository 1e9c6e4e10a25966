/*
 * Reduces a frame's recording data to RecordingValues, one form for both camcorder clips and
 * stills, and formats some of those values as text. ValuesOf takes the still path for kinds that
 * show one set of lines and the camcorder path otherwise. Each path returns every value missing
 * when the clip holds no recording time. The UTC moment comes from the camcorder's recorded zone
 * offset or from a still's GPS time stamp. A position is kept only when both coordinates resolve.
 */
#include "present/RecordingValues.h"

#include <cmath>
#include <cstdlib>
#include <numeric>

namespace lumetrak {

namespace {

constexpr std::uint16_t kExifManualWhiteBalance = 0x01;

// A zero numerator or denominator yields nothing rather than 0 or a division by zero. Otherwise
// both terms are divided by their gcd, so 10/5000 becomes 1/500.
std::optional<Rational> InLowestTerms(const std::optional<Rational>& fraction)
{
    if (!fraction || fraction->numerator == 0 || fraction->denominator == 0)
        return std::nullopt;
    const std::uint32_t divisor = std::gcd(fraction->numerator, fraction->denominator);
    return Rational{fraction->numerator / divisor, fraction->denominator / divisor};
}

// Any non-digit, or a range running past the end of the text, gives nothing, so "20a4" fails
// rather than reading 20.
std::optional<int> Figures(const std::string& text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "2014:05:03 12:34:56" as Exif writes it; nothing for any other form.
std::optional<CalendarMoment> ExifMoment(const std::optional<std::string>& text)
{
    // Only the separator positions are checked here; Figures checks the digits, and any text after
    // the nineteenth character is ignored.
    if (!text || text->size() < 19 || (*text)[4] != ':' || (*text)[7] != ':' || (*text)[10] != ' ' || (*text)[13] != ':' ||
        (*text)[16] != ':')
        return std::nullopt;
    const auto year = Figures(*text, 0, 4), month = Figures(*text, 5, 2), day = Figures(*text, 8, 2);
    const auto hour = Figures(*text, 11, 2), minute = Figures(*text, 14, 2), second = Figures(*text, 17, 2);
    // Month and day are the only range checks, so a camera's unset clock "0000:00:00 00:00:00"
    // fails on its month.
    if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    return CalendarMoment{*year, *month, *day, *hour, *minute, *second};
}

constexpr std::int64_t kSecondsPerDay = 86400;

// The camera's clock less the time zone it records.
std::optional<CalendarMoment> UtcOfClock(const std::optional<CalendarMoment>& local, const std::optional<int>& utcOffsetMinutes)
{
    // A clock that the calendar lacks is rejected before any arithmetic. With the clock at 12:00
    // and an offset of +60 minutes, 3600 seconds are subtracted, giving 11:00 UTC.
    if (!local || !utcOffsetMinutes || !IsCalendarMoment(*local))
        return std::nullopt;
    return MomentAtSeconds(SecondsSinceEpoch(*local) - std::int64_t{*utcOffsetMinutes} * 60);
}

// "2002:07:13" as Exif writes a GPS date; nothing for any other form or a day the calendar lacks.
std::optional<CalendarMoment> ExifDate(const std::string& text)
{
    if (text.size() != 10 || text[4] != ':' || text[7] != ':')
        return std::nullopt;
    const auto year = Figures(text, 0, 4), month = Figures(text, 5, 2), day = Figures(text, 8, 2);
    if (!year || !month || !day)
        return std::nullopt;
    const CalendarMoment date{*year, *month, *day, 0, 0, 0};
    return IsCalendarMoment(date) ? std::optional(date) : std::nullopt;
}

// A still's GPS time: its time of day on its date, or where the file holds no date, on the day
// that puts it nearest the camera's clock (which runs in a time zone at most a day away).
std::optional<CalendarMoment> UtcOfGpsTime(const GpsTimeStamp& stamp, const std::optional<CalendarMoment>& local)
{
    const std::optional<double> hours = stamp.hours.Value(), minutes = stamp.minutes.Value(), seconds = stamp.seconds.Value();
    if (!hours || !minutes || !seconds || *hours >= 24 || *minutes >= 60 || *seconds >= 60)
        return std::nullopt;
    // Fractional seconds are floored, so 12:34:56.7 becomes 45296 seconds after midnight.
    const auto timeOfDay = static_cast<std::int64_t>(std::floor(*hours * 3600 + *minutes * 60 + *seconds));
    // A date in the stamp wins. A malformed date counts as absent, and the camera clock is then
    // used to choose the day.
    if (const std::optional<CalendarMoment> date = stamp.date ? ExifDate(*stamp.date) : std::nullopt)
        return MomentAtSeconds(SecondsSinceEpoch(*date) + timeOfDay);
    if (!local || !IsCalendarMoment(*local))
        return std::nullopt;
    const std::int64_t clock = SecondsSinceEpoch(*local);
    const std::int64_t sameDay = SecondsSinceEpoch(CalendarMoment{local->year, local->month, local->day, 0, 0, 0}) + timeOfDay;
    std::int64_t nearest = sameDay;
    // Tries the time on the clock's own day and on the days before and after. With the clock at
    // 00:30 on 3 May and a GPS time of 23:10, 2 May 23:10 is 80 minutes away and is chosen. Only a
    // strictly nearer candidate replaces the same-day time, so ties keep it.
    for (const std::int64_t candidate : {sameDay - kSecondsPerDay, sameDay + kSecondsPerDay}) {
        if (std::abs(candidate - clock) < std::abs(nearest - clock))
            nearest = candidate;
    }
    return MomentAtSeconds(nearest);
}

void TakePosition(const GpsPosition& position, RecordingValues& values)
{
    values.latitude = position.latitude.SignedDegrees();
    values.longitude = position.longitude.SignedDegrees();
    // If either coordinate fails to resolve, both are cleared and the altitude is skipped, so a
    // half position never reaches the values.
    if (!values.latitude || !values.longitude) {
        values.latitude.reset();
        values.longitude.reset();
        return;
    }
    if (position.altitude)
        values.altitudeMetres = position.altitude->SignedMetres();
}

RecordingValues CamcorderValues(const CamcorderRecording& recording)
{
    RecordingValues values;
    if (!recording.recorded || recording.recorded->year == 0)
        return values;
    values.recorded = DecimalMoment(*recording.recorded);
    values.utcOffsetMinutes = recording.utcOffsetMinutes;
    values.utc = UtcOfClock(values.recorded, values.utcOffsetMinutes);
    if (!recording.model.empty())
        values.model = recording.model;
    if (recording.gps && recording.gpsFix)
        TakePosition(*recording.gps, values);
    // Exposure settings come only from the camera pack; without one, the time, model and position
    // already set are returned.
    if (!recording.cameraPack)
        return values;
    values.exposureTime = InLowestTerms(recording.exposureTime);
    // A closed iris leaves the f-number missing; otherwise hundredths are divided by 100, so 280
    // becomes 2.8.
    if (!recording.aperture.irisClosed)
        values.fNumber = recording.aperture.fNumberHundredths / 100.0;
    values.gainDb = recording.gainDb;
    values.focalLengthMillimetres = recording.focalLengthMillimetres;
    if (recording.whiteBalance != WhiteBalance::Unknown)
        values.whiteBalance = recording.whiteBalance;
    values.stabiliserOn = recording.stabiliserOn;
    return values;
}

RecordingValues StillValues(const StillRecording& still)
{
    RecordingValues values;
    if (!still.recorded)
        return values;
    values.recorded = ExifMoment(still.recorded);
    values.exposureTime = InLowestTerms(still.exposureTime);
    if (still.fNumber)
        values.fNumber = still.fNumber->Value();
    if (still.isoSpeed != 0)
        values.iso = still.isoSpeed;
    if (still.focalLength35mm)
        values.focalLengthMillimetres = *still.focalLength35mm;
    // The maker note's white balance comes first. Otherwise only the lowest bit of the Exif code
    // is read: 1 means manual and 0 means auto.
    if (still.makerWhiteBalance)
        values.whiteBalance = still.makerWhiteBalance;
    else if (still.whiteBalanceCode)
        values.whiteBalance = (*still.whiteBalanceCode & kExifManualWhiteBalance) != 0 ? WhiteBalance::Manual : WhiteBalance::Auto;
    values.stabiliserOn = still.stabiliserOn;
    values.model = still.model;
    if (still.gps)
        TakePosition(*still.gps, values);
    // A still's UTC moment comes only from its GPS stamp; the parsed camera clock only picks the
    // day when the stamp has no date.
    if (still.gps && still.gps->timeStamp)
        values.utc = UtcOfGpsTime(*still.gps->timeStamp, values.recorded);
    return values;
}

std::string TwoFigures(int value)
{
    const std::string figures = std::to_string(value);
    // A single figure gets a leading zero, so 7 becomes "07".
    return figures.size() < 2 ? "0" + figures : figures;
}

}  // namespace

RecordingValues ValuesOf(const RecordingData& record, ClipKind kind)
{
    return ShowsOneSetOfLines(kind) ? StillValues(record.still) : CamcorderValues(record.camcorder);
}

std::string MomentText(const CalendarMoment& m)
{
    std::string year = std::to_string(m.year);
    year.insert(0, year.size() < 4 ? 4 - year.size() : 0, '0');
    return year + "-" + TwoFigures(m.month) + "-" + TwoFigures(m.day) + "T" + TwoFigures(m.hour) + ":" + TwoFigures(m.minute) + ":" +
           TwoFigures(m.second);
}

std::string UtcOffsetText(int minutes)
{
    const int magnitude = std::abs(minutes);
    // The sign comes from the input and the hours and minutes from its magnitude, so -210 gives
    // "-03:30" and 0 gives "+00:00".
    return std::string(minutes < 0 ? "-" : "+") + TwoFigures(magnitude / 60) + ":" + TwoFigures(magnitude % 60);
}

std::string ExposureTimeText(Rational exposureTime)
{
    if (exposureTime.denominator == 1)
        return std::to_string(exposureTime.numerator);
    return std::to_string(exposureTime.numerator) + "/" + std::to_string(exposureTime.denominator);
}

std::optional<std::string> WhiteBalanceName(WhiteBalance whiteBalance)
{
    switch (whiteBalance) {
    case WhiteBalance::Unknown: return std::nullopt;
    case WhiteBalance::Auto: return "auto";
    case WhiteBalance::Outdoor: return "outdoor";
    case WhiteBalance::Cloudy: return "cloudy";
    case WhiteBalance::Indoor: return "indoor";
    case WhiteBalance::IndoorSecond: return "indoor 2";
    case WhiteBalance::Manual: return "manual";
    case WhiteBalance::ColourTemperature: return "colour temperature";
    case WhiteBalance::Daylight: return "daylight";
    case WhiteBalance::Incandescent: return "incandescent";
    case WhiteBalance::Flash: return "flash";
    case WhiteBalance::Shade: return "shade";
    case WhiteBalance::BlackAndWhite: return "black and white";
    case WhiteBalance::WhiteFluorescent: return "white fluorescent";
    case WhiteBalance::CoolWhiteFluorescent: return "cool white fluorescent";
    case WhiteBalance::DayWhiteFluorescent: return "day white fluorescent";
    }
    return std::nullopt;
}

}  // namespace lumetrak
