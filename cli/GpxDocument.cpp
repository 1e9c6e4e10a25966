#include "cli/GpxDocument.h"

#include <charconv>
#include <optional>

#include "cli/Utf8.h"
#include "present/ControlCharacters.h"

namespace lumetrak::cli {

namespace {

// GPX's ranges: a latitude from pole to pole, a longitude from -180 up to, not including, 180.
constexpr double kPole = 90.0;
constexpr double kAntimeridian = 180.0;

// A file name as element text: control characters escaped as the command shows them, XML's
// markup characters as entities.
std::string XmlText(const std::string& name)
{
    std::string text;
    for (const char c : ToUtf8(EscapeControlCharacters(FromUtf8(name)))) {
        switch (c) {
        case '&': text += "&amp;"; break;
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        default: text.push_back(c);
        }
    }
    return text;
}

// A decimal number as XML Schema writes one: the shortest figures that read back as the same
// double, never an exponent.
std::string Decimal(double value)
{
    char text[128];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (error != std::errc{})
        return "0";
    return std::string(text, end);
}

struct Position {
    double latitude;
    double longitude;
};

// The position the values hold, where GPX can hold it: the antimeridian as -180; none outside
// the ranges (a damaged file's).
std::optional<Position> PositionOf(const RecordingValues& values)
{
    if (!values.latitude || !values.longitude)
        return std::nullopt;
    const double latitude = *values.latitude;
    double longitude = *values.longitude;
    if (longitude == kAntimeridian)
        longitude = -kAntimeridian;
    if (!(latitude >= -kPole && latitude <= kPole) || !(longitude >= -kAntimeridian && longitude < kAntimeridian))
        return std::nullopt;
    return Position{latitude, longitude};
}

// A waypoint's or a track point's opening tag.
std::string PointStart(const char* element, const Position& position)
{
    return std::string("<") + element + " lat=\"" + Decimal(position.latitude) + "\" lon=\"" + Decimal(position.longitude) +
           "\">";
}

// Elevation and time, the elements GPX puts first in a point.
std::string ElevationAndTime(const RecordingValues& values)
{
    std::string elements;
    if (values.altitudeMetres)
        elements += "<ele>" + Decimal(*values.altitudeMetres) + "</ele>";
    if (values.utc)
        elements += "<time>" + MomentText(*values.utc) + "Z</time>";
    return elements;
}

}  // namespace

bool GpxDocument::AddWaypoint(const std::string& file, const RecordingValues& values)
{
    const std::optional<Position> position = PositionOf(values);
    if (!position)
        return false;
    waypoints_ += ' ';
    waypoints_ += PointStart("wpt", *position) + ElevationAndTime(values) + "<name>" + XmlText(file) + "</name></wpt>\n";
    return true;
}

void GpxDocument::StartTrack(const std::string& file)
{
    track_ = " <trk>\n  <name>" + XmlText(file) + "</name>\n";
    segment_.clear();
    trackHasPoints_ = false;
}

void GpxDocument::AddPicture(const RecordingValues& values)
{
    const std::optional<Position> position = PositionOf(values);
    if (!position) {
        EndSegment();
        return;
    }
    segment_ += "   " + PointStart("trkpt", *position) + ElevationAndTime(values) + "</trkpt>\n";
    trackHasPoints_ = true;
}

void GpxDocument::EndSegment()
{
    if (segment_.empty())
        return;
    track_ += "  <trkseg>\n" + segment_ + "  </trkseg>\n";
    segment_.clear();
}

bool GpxDocument::EndTrack()
{
    EndSegment();
    if (trackHasPoints_)
        tracks_ += track_ + " </trk>\n";
    track_.clear();
    return trackHasPoints_;
}

std::string GpxDocument::Text() const
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"lumetrak " LUMETRAK_VERSION "\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n" +
           waypoints_ + tracks_ + "</gpx>\n";
}

}  // namespace lumetrak::cli
