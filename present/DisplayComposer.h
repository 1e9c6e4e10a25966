#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/ClipKind.h"
#include "core/RecordingData.h"
#include "present/DisplayLines.h"

namespace lumetrak {

// Numerator of the transport-stream shutter code for the camera models that use the code table;
// 56250 for codes the table does not list.
float ModelShutterNumerator(std::int32_t shutterCode);

// Day of the week, 0 Sunday to 6 Saturday, of a date in the proleptic Gregorian calendar. As on a
// calendar, a day past the month's end runs into the next month (day 0 is the last day of the
// previous month) and month 13 is January of the next year (month 0 December of the previous).
// Depends on the date alone, any year.
int WeekdayOfDate(int year, int month, int day);

// Shutter denominator d of the frame (exposure 1/d s); 0 when no shutter is shown. For camera
// models with a real shutter it is rounded to the shutter's steps.
std::uint32_t ShutterDenominator(const RecordingData& record, ClipKind kind);

// Camera models with a real shutter, told by their model name: they show no focus text.
bool HasRealShutter(std::wstring_view model);

// The steps of a real shutter: above 1/100 s in tens, above 1/1000 s in hundreds (1041 is 1000).
std::uint32_t RoundToRealShutterStep(std::uint32_t denominator);

// "%.0f" of the bitrate with an apostrophe before its last three digits, then the pictures per
// GOP and the frame rate: "22'000kbps 12f/GOP  25.00fps".
std::wstring BitrateText(double kilobitsPerSecond, std::int64_t picturesPerGop, double frameRate);

// Shows the record in the lines: builds the date, settings and exposure lines from the decoded
// values (a still's Exif reader wrote them already) and the camera line from the model and the
// bitrate. As the dialog's GPS box does, the lines keep their GPS text when the record has none.
void ComposeDisplay(const RecordingData& record, ClipKind kind, DisplayLines& lines);

}  // namespace lumetrak
