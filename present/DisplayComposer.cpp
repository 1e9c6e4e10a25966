#include "present/DisplayComposer.h"

#include <string>

#include "present/CamcorderLines.h"
#include "present/ControlCharacters.h"
#include "present/StillLines.h"
#include "present/Labels.h"
#include "present/NumberText.h"

namespace lumetrak {

namespace {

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

std::wstring BitrateText(double kilobitsPerSecond, std::int64_t picturesPerGop, double frameRate)
{
    std::wstring rate = FixedText(kilobitsPerSecond, 0);
    if (rate.size() > 3)
        rate.insert(rate.size() - 3, 1, L'\'');
    return rate + std::wstring(labels::kKilobitsPerSecond) + DecimalText(picturesPerGop) +
           std::wstring(labels::kFramesPerGop) + FixedText(frameRate, 2) + std::wstring(labels::kFramesPerSecond);
}

std::wstring BitrateLine(const std::optional<BitrateMeasurement>& bitrate)
{
    if (!bitrate)
        return {};
    return BitrateText(bitrate->videoBitrateKbps, bitrate->gopPictureCount, bitrate->frameRate);
}

namespace {

void ComposeOfKind(const RecordingData& record, ClipKind kind, DisplayLines& lines)
{
    switch (kind) {
    case ClipKind::TransportStream:
    case ClipKind::H264Track:
        ComposeStreamLines(record.camcorder, record.bitrate, lines);
        return;
    case ClipKind::Xavc:
        ComposeXavcLines(record.camcorder, record.bitrate, lines);
        return;
    case ClipKind::Still:
    case ClipKind::Mp4WithExif:
        ComposeStillLines(record.still, record.bitrate, lines);
        return;
    }
}

}  // namespace

// Texts from the file (a model, a lens, an area's name) may hold control characters: the lines
// carry them escaped, so that no client can be made to show a forged line or to drive a terminal.
void ComposeDisplay(const RecordingData& record, ClipKind kind, DisplayLines& lines)
{
    ComposeOfKind(record, kind, lines);
    for (std::wstring* line : {&lines.date, &lines.settings, &lines.exposure, &lines.camera, &lines.gps})
        *line = EscapeControlCharacters(*line);
}

}  // namespace lumetrak
