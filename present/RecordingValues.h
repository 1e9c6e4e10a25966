#pragma once

#include <optional>
#include <string>

#include "core/ClipKind.h"
#include "core/RecordingData.h"

namespace lumetrak {

// What a frame's recording data stands for, in the same terms whatever kind of clip it came
// from: the values a GPS track or a spreadsheet takes. Each is missing when the clip does not
// hold it.
struct RecordingValues {
    std::optional<CalendarMoment> recorded;  // the camera's clock, local time as it wrote it
    std::optional<int> utcOffsetMinutes;
    std::optional<Rational> exposureTime;  // in lowest terms
    std::optional<double> fNumber;
    std::optional<int> gainDb;
    std::optional<int> iso;
    std::optional<int> focalLengthMillimetres;
    std::optional<WhiteBalance> whiteBalance;
    std::optional<bool> stabiliserOn;
    std::optional<std::string> model;  // the file's bytes
    std::optional<double> latitude;  // decimal degrees, north positive
    std::optional<double> longitude;  // decimal degrees, east positive
    std::optional<double> altitudeMetres;
    // The moment in UTC, where the clip records its clock's time zone (a camcorder's) or a GPS
    // time (a still's); a whole second.
    std::optional<CalendarMoment> utc;

    bool operator==(const RecordingValues&) const = default;
};

RecordingValues ValuesOf(const RecordingData& record, ClipKind kind);

// "2015-02-28T18:30:00".
std::string MomentText(const CalendarMoment& moment);
// "+01:00", "-03:30".
std::string UtcOffsetText(int minutes);
// "1/500", "2", "5/2".
std::string ExposureTimeText(Rational exposureTime);
// "auto", "cloudy", "colour temperature"; nothing for a white balance not known.
std::optional<std::string> WhiteBalanceName(WhiteBalance whiteBalance);

}  // namespace lumetrak
