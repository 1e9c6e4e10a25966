#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Rational.h"

namespace lumetrak {

// Without a rate from the host or the clip, frames are counted at the cameras' European rate.
inline constexpr double kDefaultFrameRate = 25.0;

// The host's frame size, which a still's picture size is compared with; 0 by 0 when not known.
struct HostFrameSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The GOP around the frame on display, as measured: its video bitrate, its frames, how long it
// lasts, and the frame rate the frames are counted at.
struct BitrateMeasurement {
    std::int32_t gopPictureCount = 0;  // frames
    double videoBitrateKbps = 0.0;
    double gopDurationMs = 0.0;  // transport streams only
    double frameRate = 0.0;

    bool operator==(const BitrateMeasurement&) const = default;
};

// The maker whose camcorder wrote a clip's recording data.
enum class CameraMaker { Unknown, Sony, Panasonic, Canon, Jvc };

// A date and time as a camcorder's clock writes them: each field in BCD, a figure to a half-byte
// (0x2014 is the year 2014). A field is kept as written even where it holds no figures.
struct BcdDateTime {
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;

    bool operator==(const BcdDateTime&) const = default;
};

// A date and time in figures.
struct CalendarMoment {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const CalendarMoment&) const = default;
};

// The figures of a BCD date and time; nothing when a field holds a half-byte above 9.
std::optional<CalendarMoment> DecimalMoment(const BcdDateTime& bcd);

// Whether the figures name a moment of the calendar: a month of the year, a day of that month,
// a time of day.
bool IsCalendarMoment(const CalendarMoment& moment);
// Seconds from 1970-01-01 00:00:00 to the moment on the proleptic Gregorian calendar, and back:
// a moment moved to another time zone by arithmetic alone, never through the system's clock.
std::int64_t SecondsSinceEpoch(const CalendarMoment& moment);
CalendarMoment MomentAtSeconds(std::int64_t secondsSinceEpoch);

// The white balance a camera recorded, whichever table it came from.
enum class WhiteBalance {
    Unknown,
    Auto,
    Outdoor,
    Cloudy,
    Indoor,
    IndoorSecond,  // a camcorder's second indoor preset
    Manual,
    ColourTemperature,
    Daylight,
    Incandescent,
    Flash,
    Shade,
    BlackAndWhite,
    WhiteFluorescent,
    CoolWhiteFluorescent,
    DayWhiteFluorescent,
};

// How a video camera chose its exposure: the code of its camera pack, 0 to 7.
enum class ExposureMode : std::uint8_t {
    Auto = 0,
    GainPriority = 1,
    ShutterPriority = 2,
    AperturePriority = 3,
    Manual = 4,
    // 5 to 7 have no name.
};

// The focus of a camcorder's camera pack.
struct Focus {
    bool manual = false;
    bool beyondScale = false;  // farther than the scale reaches
    std::optional<double> distanceMetres;  // nothing when the camera gives no distance

    bool operator==(const Focus&) const = default;
};

// The lens opening: an F-number in hundredths, or the iris closed.
struct Aperture {
    std::uint32_t fNumberHundredths = 0;
    bool irisClosed = false;

    bool operator==(const Aperture&) const = default;
};

// One coordinate of a GPS position: the hemisphere's letter as the file writes it ('N', 'S', 'E',
// 'W') and degrees, minutes and seconds, each a fraction; a part the file does not hold is missing.
struct GpsAngle {
    char reference = 0;
    std::optional<Rational> degrees;
    std::optional<Rational> minutes;
    std::optional<Rational> seconds;

    // Decimal degrees, north and east positive; nothing without the hemisphere or a part's value.
    std::optional<double> SignedDegrees() const;
    bool operator==(const GpsAngle&) const = default;
};

struct GpsAltitude {
    Rational metres;
    bool belowSeaLevel = false;

    std::optional<double> SignedMetres() const;
    bool operator==(const GpsAltitude&) const = default;
};

// When a still's receiver took its position, in UTC: the time of day, and the date where the
// file holds one ("2002:07:13" as written).
struct GpsTimeStamp {
    Rational hours;
    Rational minutes;
    Rational seconds;
    std::optional<std::string> date;

    bool operator==(const GpsTimeStamp&) const = default;
};

// A GPS position as a camcorder's recording data or a still's GPS IFD holds it.
struct GpsPosition {
    GpsAngle latitude;
    GpsAngle longitude;
    std::optional<GpsAltitude> altitude;  // a camcorder gives it with a three-dimensional fix only
    // A still's: the direction the camera looked, with its reference ('T' true, 'M' magnetic),
    // and the area's name.
    std::optional<Rational> direction;
    char directionReference = 0;
    std::u16string areaName;
    std::optional<GpsTimeStamp> timeStamp;  // a still's

    bool operator==(const GpsPosition&) const = default;
};

// What a camcorder wrote for a picture: the entries of a transport stream's recording-data
// message, or an XAVC clip's frame record, with the camera's rules applied.
struct CamcorderRecording {
    std::optional<BcdDateTime> recorded;
    std::optional<int> utcOffsetMinutes;  // the clock's time zone, east positive
    bool cameraPack = false;  // without a camera pack, only the date is known
    Aperture aperture;
    int gainDb = 0;
    std::uint8_t exposureModeCode = 0;  // an ExposureMode, or 5 to 7
    WhiteBalance whiteBalance = WhiteBalance::Unknown;
    std::optional<bool> stabiliserOn;
    int exposureShift = 0;  // in the camera's steps
    std::optional<Rational> exposureTime;
    std::optional<Focus> focus;  // where the camera's rules show it
    std::optional<int> focalLengthMillimetres;
    bool pictureProfile = false;  // an XAVC camera's picture profile is active
    CameraMaker maker = CameraMaker::Unknown;
    std::string model;  // the file's bytes
    std::optional<GpsPosition> gps;
    bool gpsFix = false;  // the receiver reported a valid fix: the GPS box is shown

    bool operator==(const CamcorderRecording&) const = default;
};

// A picture's size in pixels.
struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const PictureSize&) const = default;
};

// What a still's Exif block holds (or an MP4 clip's), with its maker note and GPS position.
struct StillRecording {
    // The date and time as the file writes them, "2014:05:03 12:34:56"; missing when the block
    // holds an empty date, and nothing else is read.
    std::optional<std::string> recorded;
    std::optional<Rational> exposureTime;
    std::optional<Rational> fNumber;
    std::uint16_t isoSpeed = 0;  // 0: not recorded
    std::uint16_t gainControl = 0;  // Exif's steps, 1 to 4 up and down; 0 none
    std::optional<Rational> digitalZoom;
    std::optional<std::uint16_t> focalLength35mm;  // as recorded, or estimated by the camera's rule
    std::optional<std::uint16_t> whiteBalanceCode;  // Exif's: bit 0 manual, else automatic
    std::optional<WhiteBalance> makerWhiteBalance;  // the maker note's, in place of Exif's
    std::uint16_t exposureProgram = 0;  // Exif's code; 0 not recorded
    std::optional<SignedRational> exposureBias;
    bool intelligentAuto = false;
    std::optional<bool> stabiliserOn;
    std::uint16_t noiseReduction = 0;  // the maker's steps 1 to 4; 0 none
    std::optional<std::uint32_t> firmwareVersion;  // three figures in half-bytes 2 to 4
    std::optional<std::string> model;  // the file's bytes, without the blanks cameras pad it with
    std::optional<PictureSize> pictureSize;  // a still's own; a clip's block describes no video
    bool otherShapeThanHostFrame = false;
    std::string lens;
    std::optional<GpsPosition> gps;

    bool operator==(const StillRecording&) const = default;
};

// The recording data of the frame on display, as the readers decoded it. Overwritten at every
// decode.
struct RecordingData {
    // A camcorder clip's picture: a transport stream's recording data, an XAVC frame record.
    CamcorderRecording camcorder;
    // A still, or an MP4 clip carrying an Exif block.
    StillRecording still;

    // The GOP around the frame, when it was measured.
    std::optional<BitrateMeasurement> bitrate;

    // Reset at the start of every frame decode.
    void ResetForFrame()
    {
        camcorder = CamcorderRecording{};
        bitrate.reset();
    }
};

}  // namespace lumetrak
