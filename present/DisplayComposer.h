#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/ClipKind.h"
#include "core/RecordingData.h"
#include "present/DisplayLines.h"

namespace lumetrak {

// Day of the week, 0 Sunday to 6 Saturday, of a date in the proleptic Gregorian calendar. As on a
// calendar, a day past the month's end runs into the next month (day 0 is the last day of the
// previous month) and month 13 is January of the next year (month 0 December of the previous).
// Depends on the date alone, any year.
int WeekdayOfDate(int year, int month, int day);

// "%.0f" of the bitrate with an apostrophe before its last three digits, then the frames per
// GOP and the frame rate: "22'000kbps 12f/GOP  25.00fps".
std::wstring BitrateText(double kilobitsPerSecond, std::int64_t picturesPerGop, double frameRate);
// The bitrate line of a measurement; empty without one.
std::wstring BitrateLine(const std::optional<BitrateMeasurement>& bitrate);

// Shows the record in the lines, with the composer of the clip's kind, control characters from
// the file escaped. As the dialog's GPS box does, the lines keep their GPS text when the record
// has none.
void ComposeDisplay(const RecordingData& record, ClipKind kind, DisplayLines& lines);

}  // namespace lumetrak
