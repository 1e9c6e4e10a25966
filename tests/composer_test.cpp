/*
 * Tests for the display composers: a recording built from one sample frame has one field changed
 * at a time, and the composed lines (date, settings, exposure, camera, GPS text and whether the
 * GPS box shows) are compared with fixed wide strings. A small helper routes each recording to
 * either the transport-stream or the XAVC composer. A still record goes through ComposeDisplay
 * with its own layout. The weekday and GPS text helpers are checked on their own, including
 * calendar normalisation and extreme inputs.
 */
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/RecordingData.h"
#include "present/CamcorderLines.h"
#include "present/DisplayComposer.h"
#include "present/DisplayLines.h"

namespace lumetrak {
namespace {


// The first frame of a Sony transport-stream clip from an HDR-CX550VE.
CamcorderRecording SampleClipFrame()
{
    // cameraPack must be set for the settings and exposure lines to appear;
    // MissingDataLeavesLinesEmpty shows both stay empty without it. The date and time are BCD,
    // written in hex so each nibble is one decimal figure.
    CamcorderRecording recording;
    recording.cameraPack = true;
    recording.recorded = BcdDateTime{0x2014, 0x05, 0x03, 0x14, 0x22, 0x05};
    recording.stabiliserOn = true;
    recording.whiteBalance = WhiteBalance::Auto;
    recording.exposureTime = Rational{1, 1000};
    recording.maker = CameraMaker::Sony;
    recording.aperture.fNumberHundredths = 280;
    recording.focalLengthMillimetres = 40;
    recording.model = "HDR-CX550VE";
    return recording;
}

// Picks the composer in Compose; most cases use Stream, and only the settings table tries Xavc,
// where the white-balance names and the stabiliser text differ.
enum class Source { Stream, Xavc };

// Starts from a fresh DisplayLines, so no text from an earlier composition can survive. The
// GPS-box test instead presets the gps line to see what the composer leaves alone.
DisplayLines Compose(const CamcorderRecording& recording, Source source = Source::Stream,
                     const std::optional<BitrateMeasurement>& bitrate = std::nullopt)
{
    DisplayLines lines;
    if (source == Source::Xavc)
        ComposeXavcLines(recording, bitrate, lines);
    else
        ComposeStreamLines(recording, bitrate, lines);
    return lines;
}

TEST(ComposeStreamLines, ShowsTheSampleClipFrame)
{
    // The date line ends in a space, and the model is padded with four spaces. 280 hundredths
    // shows as F2.8, and the unset gain as +0dB. With no GPS fix or position, the gps line stays
    // empty and the box is hidden.
    const DisplayLines expected = {L"2014-05-03  Sat 14:22:05 ", L"StyOn  WBauto  AutoExp", L"1/1000 F2.8 +0dB 40mm",
                                   L"HDR-CX550VE    ", L"", false};
    EXPECT_EQ(Compose(SampleClipFrame()), expected);
}

TEST(ComposeStreamLines, BuildsTheLinesOfAFrameWithFocalLengthAndGps)
{
    CamcorderRecording recording;
    recording.cameraPack = true;
    recording.recorded = BcdDateTime{0x2015, 0x02, 0x28, 0x18, 0x30, 0x00};
    recording.exposureTime = Rational{1, 502};
    recording.aperture.fNumberHundredths = 350;
    recording.gainDb = 6;
    recording.focalLengthMillimetres = 35;
    recording.whiteBalance = WhiteBalance::Cloudy;
    recording.stabiliserOn = true;
    // Exposure mode 4 with a shift of -1 gives ManuExp(-1). The GPS fix alone shows the box with
    // empty text, and with no model the camera line is empty.
    recording.exposureModeCode = 4;
    recording.exposureShift = -1;
    recording.gpsFix = true;
    const DisplayLines expected = {L"2015-02-28  Sat 18:30:00 ", L"StyOn  WBcloD  ManuExp(-1)", L"1/502 F3.5 +6dB 35mm",
                                   L"", L"", true};
    EXPECT_EQ(Compose(recording), expected);
}

TEST(ComposeStreamLines, DateLineShowsTheBcdFiguresAndTheWeekdayOfTheNormalisedDate)
{
    struct Case {
        std::uint16_t year;
        std::uint8_t month;
        std::uint8_t day;
        std::wstring expected;
    };
    // The figures are printed as the raw hex nibbles, so 0x3A prints as "3a". The weekday comes
    // from the normalised date: day 0x30 in February is 30 February, which becomes 2 March 2014, a
    // Sunday. When a value yields no figure at all, the weekday and its space are dropped.
    const Case cases[] = {
        {0x2014, 0x05, 0x03, L"2014-05-03  Sat 14:22:05 "},
        {0x2014, 0x02, 0x30, L"2014-02-30  Sun 14:22:05 "},  // 2 March 2014
        {0x2014, 0x13, 0x01, L"2014-13-01  Thu 14:22:05 "},  // 1 January 2015
        {0x2014, 0x03, 0x00, L"2014-03-00  Fri 14:22:05 "},  // 28 February 2014
        {0x0999, 0x05, 0x03, L"0999-05-03  Fri 14:22:05 "},
        {0x2014, 0x05, 0x3A, L"2014-05-3a  Sat 14:22:05 "},  // day read as 3
        // No figure to read: no weekday.
        {0xA014, 0x05, 0x03, L"a014-05-03  14:22:05 "},
        {0x2014, 0xB5, 0x03, L"2014-b5-03  14:22:05 "},
        {0x2014, 0x05, 0xC3, L"2014-05-c3  14:22:05 "},
    };
    for (const Case& c : cases) {
        CamcorderRecording recording = SampleClipFrame();
        recording.recorded = BcdDateTime{c.year, c.month, c.day, 0x14, 0x22, 0x05};
        const DisplayLines lines = Compose(recording);
        EXPECT_EQ(lines.date, c.expected);
        // The date alone changes, so the settings line must keep the sample frame's text in every
        // case.
        EXPECT_EQ(lines.settings, L"StyOn  WBauto  AutoExp");
    }
}

TEST(ComposeCamcorderLines, SettingsLineJoinsStabiliserWhiteBalanceAndExposureMode)
{
    struct Case {
        std::optional<bool> stabiliserOn;
        WhiteBalance whiteBalance;
        Source source;
        std::uint8_t exposureMode;
        int exposureShift;
        std::wstring expected;
    };
    // Column widths are fixed: "StyOn" takes two spaces and "StyOff" one, while an unknown
    // stabiliser state gives a bare "Sty". The shift shows with its sign after shutter priority
    // and manual, but not after aperture priority. Mode 7 has no name yet still shows a non-zero
    // shift, while mode 5 leaves only padding.
    const Case cases[] = {
        {true, WhiteBalance::Auto, Source::Stream, 0, 0, L"StyOn  WBauto  AutoExp"},
        {false, WhiteBalance::Auto, Source::Stream, 0, 0, L"StyOff WBauto  AutoExp"},
        {true, WhiteBalance::Auto, Source::Stream, 2, 2, L"StyOn  WBauto  ShutPrio(+2)"},
        {true, WhiteBalance::Auto, Source::Stream, 3, 2, L"StyOn  WBauto  AperPrio"},  // aperture priority shows no shift
        {true, WhiteBalance::Cloudy, Source::Stream, 4, -1, L"StyOn  WBcloD  ManuExp(-1)"},
        {true, WhiteBalance::Manual, Source::Stream, 1, 0, L"StyOn  WBmanu  GainPrio"},
        {true, WhiteBalance::IndoorSecond, Source::Stream, 0, 0, L"StyOn  WBinD2  AutoExp"},
        {true, WhiteBalance::ColourTemperature, Source::Xavc, 0, 0, L"StyOn  WBkelv  AutoExp"},
        {true, WhiteBalance::Outdoor, Source::Xavc, 0, 0, L"StyOn  WBoutD  AutoExp"},
        {true, WhiteBalance::Cloudy, Source::Xavc, 0, 0, L"StyOn  WBunkn  AutoExp"},  // not in the XAVC table
        {std::nullopt, WhiteBalance::Auto, Source::Xavc, 0, 0, L"Sty WBauto  AutoExp"},  // an XAVC stabiliser byte of any value
        {true, WhiteBalance::Auto, Source::Stream, 5, 0, L"StyOn  WBauto   "},
        {true, WhiteBalance::Auto, Source::Stream, 7, 0, L"StyOn  WBauto  "},
        {true, WhiteBalance::Auto, Source::Stream, 7, 1, L"StyOn  WBauto  (+1)"},
    };
    for (const Case& c : cases) {
        // Each case starts again from the sample frame, so only the fields set below differ from
        // it.
        CamcorderRecording recording = SampleClipFrame();
        recording.stabiliserOn = c.stabiliserOn;
        recording.whiteBalance = c.whiteBalance;
        recording.exposureModeCode = c.exposureMode;
        recording.exposureShift = c.exposureShift;
        EXPECT_EQ(Compose(recording, c.source).settings, c.expected);
    }
}

TEST(ComposeCamcorderLines, ExposureLineJoinsShutterApertureGainFocusFocalLengthAndProfile)
{
    struct Case {
        const char* what;
        std::optional<Rational> exposureTime;
        Aperture aperture;
        int gainDb;
        std::optional<Focus> focus;
        std::optional<int> focalLength;
        bool pictureProfile;
        std::wstring expected;
    };
    // The aperture's second member marks a closed iris, which shows "Fcls " whatever the
    // hundredths say. Otherwise the hundredths print with one decimal: 0xFF00 is 65280, giving
    // F652.8, and 1100 gives F11.0. The gain always carries its sign. Focus prints A or M, then
    // the distance, ">33" beyond the scale, or nothing before "m".
    const Case cases[] = {
        {"everything", Rational{1, 60}, {280, false}, 3, Focus{false, false, 3.5}, 42, false, L"1/60 F2.8 +3dB A3.5m 42mm"},
        {"negative gain, no shutter", std::nullopt, {280, false}, -3, std::nullopt, std::nullopt, false, L"F2.8 -3dB "},
        {"closed iris", std::nullopt, {65281, true}, 0, std::nullopt, std::nullopt, false, L"Fcls  +0dB "},
        {"closed iris, negative gain", std::nullopt, {65281, true}, -6, std::nullopt, std::nullopt, false, L"Fcls  -6dB "},
        {"widest iris value still open", std::nullopt, {0xFF00, false}, 0, std::nullopt, std::nullopt, false, L"F652.8 +0dB "},
        {"two-digit aperture", std::nullopt, {1100, false}, 0, std::nullopt, std::nullopt, false, L"F11.0 +0dB "},
        {"manual focus distance", Rational{1, 1000}, {280, false}, 0, Focus{true, false, 2.5}, std::nullopt, false,
         L"1/1000 F2.8 +0dB M2.5m "},
        {"focus beyond the scale", Rational{1, 1000}, {280, false}, 0, Focus{false, true, std::nullopt}, std::nullopt, false,
         L"1/1000 F2.8 +0dB A>33m "},
        {"focus without distance", Rational{1, 1000}, {280, false}, 0, Focus{false, false, std::nullopt}, std::nullopt, false,
         L"1/1000 F2.8 +0dB Am "},
        {"focal length", std::nullopt, {280, false}, 0, std::nullopt, 1042, false, L"F2.8 +0dB 1042mm"},
        {"picture profile", std::nullopt, {280, false}, 0, std::nullopt, std::nullopt, true, L"F2.8 +0dB PPactiv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CamcorderRecording recording = SampleClipFrame();
        recording.exposureTime = c.exposureTime;
        recording.aperture = c.aperture;
        recording.gainDb = c.gainDb;
        recording.focus = c.focus;
        recording.focalLengthMillimetres = c.focalLength;
        recording.pictureProfile = c.pictureProfile;
        EXPECT_EQ(Compose(recording).exposure, c.expected);
    }
}

TEST(ComposeCamcorderLines, ShowsGpsBoxAndCameraLineAfterTheThreeLines)
{
    // Only the latitude is set: 12.3 seconds shows as "12.00", rounded to a whole second.
    GpsPosition position;
    position.latitude = GpsAngle{'N', Rational{48, 1}, Rational{8, 1}, Rational{123, 10}};
    struct Case {
        const char* what;
        bool gpsFix;
        std::optional<GpsPosition> position;
        std::string model;
        std::optional<BitrateMeasurement> bitrate;
        std::wstring camera;
        std::wstring gps;
        bool gpsShown;
    };
    // A position shows the box even without a fix, while a fix without a position keeps the preset
    // text. The bitrate uses an apostrophe between thousands, and 999.6 rounds up to 1'000kbps.
    // With an empty model, the camera line starts with the bitrate and has no padding.
    const Case cases[] = {
        {"GPS fix without position keeps the box's text", true, std::nullopt, "HDR-CX550VE", std::nullopt, L"HDR-CX550VE    ",
         L"earlier", true},
        {"a position shows the box", false, position, "", BitrateMeasurement{12, 24000.0, 480.0, 25.0},
         L"24'000kbps 12f/GOP  25.00fps", L"N48\u00B0 8' 12.00\", ", true},
        {"model and bitrate", false, std::nullopt, "HDR-CX550VE", BitrateMeasurement{15, 999.6, 0.0, 30000.0 / 1001},
         L"HDR-CX550VE    1'000kbps 15f/GOP  29.97fps", L"earlier", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CamcorderRecording recording = SampleClipFrame();
        recording.gpsFix = c.gpsFix;
        recording.gps = c.position;
        recording.model = c.model;
        DisplayLines lines;
        // Preset, so each case can tell whether the composer rewrote the gps line or left it.
        lines.gps = L"earlier";
        ComposeStreamLines(recording, c.bitrate, lines);
        EXPECT_EQ(lines.camera, c.camera);
        EXPECT_EQ(lines.gps, c.gps);
        EXPECT_EQ(lines.gpsShown, c.gpsShown);
    }
}

// Each part rounded to whole units, as the cameras store them; the altitude with its sign.
TEST(CamcorderGpsText, ShowsThePartsThePositionHolds)
{
    // 3089/100 is 30.89 and shows as 31.00, and 4356/100 is 43.56 and shows as 44.00. In the last
    // case, every part divided by zero shows as zero instead of failing.
    const GpsAngle tokyoLatitude{'N', Rational{35, 1}, Rational{39, 1}, Rational{3089, 100}};
    const GpsAngle tokyoLongitude{'E', Rational{139, 1}, Rational{44, 1}, Rational{4356, 100}};
    struct Case {
        const char* what;
        GpsPosition position;
        std::wstring expected;
    };
    const Case cases[] = {
        {"position and altitude", {tokyoLatitude, tokyoLongitude, GpsAltitude{Rational{25, 1}, false}, std::nullopt, 0, {}, std::nullopt},
         L"N35\u00B0 39' 31.00\", E139\u00B0 44' 44.00\"  +25m"},
        {"altitude alone, below the sea", {{}, {}, GpsAltitude{Rational{7, 1}, true}, std::nullopt, 0, {}, std::nullopt}, L"  -7m"},
        {"seconds alone", {GpsAngle{0, std::nullopt, std::nullopt, Rational{1234, 100}}, {}, std::nullopt, std::nullopt, 0, {}, std::nullopt},
         L"12.00\", "},
        {"denominators of zero", {GpsAngle{'S', Rational{35, 0}, Rational{39, 0}, Rational{3089, 0}}, {},
                                  GpsAltitude{Rational{25, 0}, false}, std::nullopt, 0, {}, std::nullopt},
         L"S0\u00B0 0' 0.00\", " L"  +0m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CamcorderGpsText(c.position), c.expected);
    }
}

TEST(ComposeCamcorderLines, MissingDataLeavesLinesEmpty)
{
    CamcorderRecording recording = SampleClipFrame();
    // A year of zero counts as no date at all: the date, settings and exposure lines all stay
    // empty although cameraPack is set. The camera line still shows the model.
    recording.recorded->year = 0;
    const DisplayLines noDate = {L"", L"", L"", L"HDR-CX550VE    ", L"", false};
    EXPECT_EQ(Compose(recording), noDate);
    recording.recorded.reset();
    EXPECT_EQ(Compose(recording), noDate);

    recording = SampleClipFrame();
    // Without the camera pack, the date is kept but the settings and exposure lines stay empty.
    recording.cameraPack = false;
    const DisplayLines noCameraPack = {L"2014-05-03  Sat 14:22:05 ", L"", L"", L"HDR-CX550VE    ", L"", false};
    EXPECT_EQ(Compose(recording), noCameraPack);
}

TEST(ComposeDisplay, ShowsAStillWithItsOwnComposer)
{
    RecordingData record;
    // The still's date is a colon-separated string rather than BCD. Its lines differ from the
    // stream layout: two spaces before the time, one space between white balance and mode, no
    // gain, and no trailing separator after the longitude. The position alone shows the box.
    record.still.recorded = "2013:08:01 10:00:00";
    record.still.whiteBalanceCode = 0;
    record.still.exposureProgram = 2;
    record.still.exposureTime = Rational{1, 250};
    record.still.fNumber = Rational{40, 10};
    record.still.model = "DSC-HX20V";
    record.still.gps = GpsPosition{GpsAngle{'N', Rational{1, 1}, Rational{0, 1}, Rational{0, 1}},
                                   GpsAngle{'E', Rational{2, 1}, Rational{30, 1}, Rational{0, 1}}, std::nullopt, std::nullopt, 0, {}, std::nullopt};
    const DisplayLines expected = {L"2013-08-01  Thu  10:00:00", L"WBauto AutoExp", L"1/250 F4.0", L"DSC-HX20V    ",
                                   L"N1\u00B0 0' 0.00\", E2\u00B0 30' 0.00\"", true};
    DisplayLines lines;
    ComposeDisplay(record, ClipKind::Still, lines);
    EXPECT_EQ(lines, expected);
}

TEST(WeekdayOfDate, NormalisesLikeACalendarForAnyYear)
{
    struct Case {
        int year;
        int month;
        int day;
        int expected;
    };
    // The weekday runs from 0 for Sunday to 6 for Saturday. Out-of-range months and days roll over
    // like a calendar: month 0 of 2014 is December 2013, and month -11 is January 2013. 402014 and
    // -1986 lie whole 400-year cycles from 2014, and each cycle of 146097 days is exactly 20871
    // weeks, so they keep 3 May on a Saturday.
    const Case cases[] = {
        {2014, 5, 3, 6},
        {2014, 2, 30, 0},  // 2 March
        {2014, 13, 1, 4},  // 1 January 2015
        {2014, 3, 0, 5},  // 28 February
        {2014, 0, 15, 0},  // 15 December 2013
        {2014, 1, 32, 6},  // 1 February
        {2014, -11, 1, 2},  // 1 January 2013
        {2000, 2, 29, 2},
        {2016, 2, 29, 1},
        {2100, 3, 1, 1},
        {1900, 3, 1, 4},
        {1970, 1, 1, 4},
        {1969, 12, 31, 3},
        {1600, 1, 1, 6},
        {1, 1, 1, 1},
        {9999, 12, 31, 5},
        {402014, 5, 3, 6},  // whole 400-year cycles later
        {-1986, 5, 3, 6},  // and earlier
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WeekdayOfDate(c.year, c.month, c.day), c.expected) << c.year << '-' << c.month << '-' << c.day;
    }
}

TEST(WeekdayOfDate, ExtremeNumbersStillGiveAWeekday)
{
    // All 125 combinations of these bounds must still give a weekday between 0 and 6.
    const int extremes[] = {INT_MIN, -1, 0, 1, INT_MAX};
    for (int year : extremes) {
        for (int month : extremes) {
            for (int day : extremes) {
                const int weekday = WeekdayOfDate(year, month, day);
                EXPECT_GE(weekday, 0);
                EXPECT_LE(weekday, 6);
            }
        }
    }
}

}  // namespace
}  // namespace lumetrak
