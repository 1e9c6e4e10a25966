// The lines a still's values are shown as, one table per line: the date with its weekday, the
// exposure, the settings with what the maker notes add, the camera line, and the GPS text.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/RecordingData.h"
#include "present/DisplayLines.h"
#include "present/StillLines.h"

namespace lumetrak {
namespace {

// What a case's still holds besides its date.
using Values = void (*)(StillRecording&);
// Used for cases whose still holds nothing but its date.
void Nothing(StillRecording&) {}

// A still dated 2014-05-03 that holds the values.
StillRecording Dated(Values values)
{
    // Every case shares this date, so each case differs only in the fields it sets.
    StillRecording still;
    still.recorded = "2014:05:03 12:34:56";
    values(still);
    return still;
}

DisplayLines Composed(const StillRecording& still)
{
    DisplayLines lines;
    ComposeStillLines(still, std::nullopt, lines);
    return lines;
}

// Builds the dated still with the case's values and composes it into fresh lines.
DisplayLines LinesOf(Values values) { return Composed(Dated(values)); }

// A still's values and the line of the table's kind they are shown as.
struct LineCase {
    const char* what;
    Values values;
    const wchar_t* line;
};

TEST(ComposeStillLines, dateLineHasTheWeekdayOfTheDateAlone)
{
    // The weekday comes from the date alone: 1969-12-31 gives Wed across the epoch and 2000-02-29
    // gives Tue. The time is not needed, so "2014:05:03" gives the date, weekday and a trailing
    // space. A text too short for a date, or a zeroed one naming no day, gets no weekday; the
    // zeroed one is joined by a single space. The two date colons become dashes by position, even
    // in a blank date.
    const struct {
        const char* recorded;
        const wchar_t* line;
    } cases[] = {
        {"2014:05:03 12:34:56", L"2014-05-03  Sat  12:34:56"},
        {"2003:12:18 13:51:33", L"2003-12-18  Thu  13:51:33"},
        {"2000:02:29 00:00:00", L"2000-02-29  Tue  00:00:00"},
        {"1969:12:31 23:59:59", L"1969-12-31  Wed  23:59:59"},
        {"2038:01:19 03:14:08", L"2038-01-19  Tue  03:14:08"},
        {"2014:05:03", L"2014-05-03  Sat "},
        {"2014:05", L"2014-05"},  // shorter than a date: no day, no weekday
        {"0000:00:00 00:00:00", L"0000-00-00 00:00:00"},  // a camera whose clock was never set
        {"    :  :     :  :  ", L"    -  -     :  :  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorded);
        StillRecording still;
        still.recorded = c.recorded;
        EXPECT_EQ(Composed(still).date, c.line);
    }
}

// A fraction of the exposure line and how it shows there.
struct FractionCase {
    Rational value;
    const wchar_t* text;
};

// The exposure line of a still that holds the value in the field alone.
std::wstring ExposureLineWith(std::optional<Rational> StillRecording::*field, Rational value)
{
    StillRecording still = Dated(Nothing);
    // The member pointer sets only the chosen field, leaving the rest of the still at the dated
    // default.
    still.*field = value;
    return Composed(still).exposure;
}

TEST(ComposeStillLines, shutterSpeedIsAFractionOfASecondOrWholeSeconds)
{
    // Below one second the denominator is divided by the numerator: 10/1250 gives 1/125. From one
    // second up whole seconds are shown, and 3/2 and 5/2 both show as 2s. A zero numerator over a
    // non-zero denominator is written as stored, "0/30", and 0/0 shows 0s. A full 32-bit
    // denominator is printed in full.
    const FractionCase cases[] = {
        {{10, 1250}, L"1/125"}, {{1, 60}, L"1/60"}, {{10, 2500}, L"1/250"}, {{2, 1}, L"2s"}, {{1, 1}, L"1s"},
        {{3, 2}, L"2s"}, {{5, 2}, L"2s"}, {{10, 3}, L"3s"}, {{0, 0}, L"0s"}, {{0, 30}, L"0/30"}, {{7, 7}, L"1s"},
        {{1, 0xFFFFFFFF}, L"1/4294967295"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value.numerator << "/" << c.value.denominator);
        EXPECT_EQ(ExposureLineWith(&StillRecording::exposureTime, c.value), c.text);
    }
}

TEST(ComposeStillLines, fNumberHasOneDecimalAndIsNeverBelow1)
{
    // One decimal with a leading space: 9/10 is raised to F1.0, while 0/10 shows F0.0; a zero
    // denominator uses the numerator alone, so 4/0 shows F4.0.
    const FractionCase cases[] = {
        {{28, 10}, L" F2.8"}, {{9, 10}, L" F1.0"}, {{71, 10}, L" F7.1"}, {{4, 1}, L" F4.0"}, {{4, 0}, L" F4.0"}, {{0, 10}, L" F0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value.numerator << "/" << c.value.denominator);
        EXPECT_EQ(ExposureLineWith(&StillRecording::fNumber, c.value), c.text);
    }
}

TEST(ComposeStillLines, exposureLineAddsIsoGainAnd35mmFocalLengthWithTheDigitalZoom)
{
    // ISO 0 is omitted. Gain codes 1 and 2 show +1 and +2, code 4 shows -2, and 0 and 5 show
    // nothing. The digital zoom appears only beside a 35 mm focal length and only when it is other
    // than 1/1 or 0/0, with two decimals: 3/2 gives "24x1.50mm".
    const LineCase cases[] = {
        {"ISO", [](StillRecording& s) { s.isoSpeed = 64; }, L" ISO64"},
        {"ISO 0", [](StillRecording& s) { s.isoSpeed = 0; }, L""},
        {"gain +1", [](StillRecording& s) { s.gainControl = 1; }, L" Gain+1"},
        {"gain -2", [](StillRecording& s) { s.gainControl = 4; }, L" Gain-2"},
        {"gain 0", [](StillRecording& s) { s.gainControl = 0; }, L""},
        {"gain 5", [](StillRecording& s) { s.gainControl = 5; }, L""},
        {"35 mm", [](StillRecording& s) { s.focalLength35mm = 28; }, L" 28mm"},
        {"35 mm with zoom", [](StillRecording& s) { s.focalLength35mm = 28; s.digitalZoom = Rational{2, 1}; }, L" 28x2.00mm"},
        {"zoom 3/2", [](StillRecording& s) { s.focalLength35mm = 24; s.digitalZoom = Rational{3, 2}; }, L" 24x1.50mm"},
        {"zoom 1/1", [](StillRecording& s) { s.focalLength35mm = 28; s.digitalZoom = Rational{1, 1}; }, L" 28mm"},
        {"zoom 0/0", [](StillRecording& s) { s.focalLength35mm = 28; s.digitalZoom = Rational{0, 0}; }, L" 28mm"},
        {"zoom without 35 mm", [](StillRecording& s) { s.digitalZoom = Rational{2, 1}; }, L""},
        {"all", [](StillRecording& s) { s.isoSpeed = 100; s.gainControl = 2; s.focalLength35mm = 35; }, L" ISO100 Gain+2 35mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LinesOf(c.values).exposure, c.line);
    }
}

TEST(ComposeStillLines, settingsLineHasWhiteBalanceExposureProgramAndBias)
{
    // Only the lowest bit of the white balance code is read, so 3 shows as manual. Each item after
    // the white balance is preceded by a space, so a line without one begins with a space. The
    // bias has one decimal (-2/3 gives -0.7) and is omitted for a zero denominator. INT32_MIN over
    // -1 gives 2147483648.0.
    const LineCase cases[] = {
        {"white balance 0", [](StillRecording& s) { s.whiteBalanceCode = 0; }, L"WBauto"},
        {"white balance 1", [](StillRecording& s) { s.whiteBalanceCode = 1; }, L"WBmanu"},
        {"white balance 3, by its lowest bit", [](StillRecording& s) { s.whiteBalanceCode = 3; }, L"WBmanu"},
        {"program 0", [](StillRecording& s) { s.exposureProgram = 0; }, L""},
        {"program 1", [](StillRecording& s) { s.exposureProgram = 1; }, L" ManuExp"},
        {"program 8", [](StillRecording& s) { s.exposureProgram = 8; }, L" Lands."},
        {"bias -2/3", [](StillRecording& s) { s.exposureBias = SignedRational{-2, 3}; }, L" -0.7EV"},
        {"bias 0/10", [](StillRecording& s) { s.exposureBias = SignedRational{0, 10}; }, L" 0.0EV"},
        {"bias 1/0", [](StillRecording& s) { s.exposureBias = SignedRational{1, 0}; }, L""},
        {"bias of the smallest numerator over -1", [](StillRecording& s) { s.exposureBias = SignedRational{INT32_MIN, -1}; },
         L" 2147483648.0EV"},
        {"all",
         [](StillRecording& s) {
             s.whiteBalanceCode = 1;
             s.exposureProgram = 4;
             s.exposureBias = SignedRational{1, 3};
         },
         L"WBmanu ShutPrio 0.3EV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LinesOf(c.values).settings, c.line);
    }
}

// The standard tags' automatic white balance and normal programme: "WBauto AutoExp".
void AutomaticNormalProgramme(StillRecording& still)
{
    // With this baseline of "WBauto AutoExp", each case shows what the maker's values change or
    // append.
    still.whiteBalanceCode = 0;
    still.exposureProgram = 2;
}

TEST(ComposeStillLines, settingsLineTakesTheMakersWhiteBalanceAndAddsIntelligentAutoStabiliserAndNoiseReduction)
{
    // The maker's white balance replaces the standard one in place, and iA is appended after a
    // space. StyOn carries a trailing space so it has StyOff's width. Noise reduction follows two
    // spaces: code 1 shows NR-1, 2 shows NR+1, 4 shows NR+2, and 5 shows nothing.
    const LineCase cases[] = {
        {"nothing of the maker's", Nothing, L"WBauto AutoExp"},
        {"flash", [](StillRecording& s) { s.makerWhiteBalance = WhiteBalance::Flash; }, L"WBflsh AutoExp"},
        {"daylight", [](StillRecording& s) { s.makerWhiteBalance = WhiteBalance::Daylight; }, L"WBdayL AutoExp"},
        {"colour temperature", [](StillRecording& s) { s.makerWhiteBalance = WhiteBalance::ColourTemperature; }, L"WBkelv AutoExp"},
        {"intelligent auto", [](StillRecording& s) { s.intelligentAuto = true; }, L"WBauto AutoExp iA"},
        {"intelligent auto and daylight",
         [](StillRecording& s) { s.intelligentAuto = true; s.makerWhiteBalance = WhiteBalance::Daylight; }, L"WBdayL AutoExp iA"},
        {"stabiliser on", [](StillRecording& s) { s.stabiliserOn = true; }, L"WBauto AutoExp StyOn "},
        {"stabiliser off", [](StillRecording& s) { s.stabiliserOn = false; }, L"WBauto AutoExp StyOff"},
        {"noise reduction 1", [](StillRecording& s) { s.noiseReduction = 1; }, L"WBauto AutoExp  NR-1"},
        {"noise reduction 4", [](StillRecording& s) { s.noiseReduction = 4; }, L"WBauto AutoExp  NR+2"},
        {"noise reduction 5, beyond the steps", [](StillRecording& s) { s.noiseReduction = 5; }, L"WBauto AutoExp"},
        {"all, in the line's order",
         [](StillRecording& s) {
             s.makerWhiteBalance = WhiteBalance::Cloudy;
             s.stabiliserOn = true;
             s.noiseReduction = 2;
         },
         L"WBclou AutoExp StyOn   NR+1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StillRecording still = Dated(AutomaticNormalProgramme);
        c.values(still);
        EXPECT_EQ(Composed(still).settings, c.line);
    }
}

// The maker's white balance stands where the standard one would, and the rest of the line stays
// whole (it once replaced the line's first six characters: " AutoExp" became "WBdayLxp").
TEST(ComposeStillLines, whiteBalanceOfTheMakerStandsFirstEvenWithoutTheStandardOne)
{
    EXPECT_EQ(LinesOf([](StillRecording& s) {
                  s.makerWhiteBalance = WhiteBalance::Daylight;
                  s.exposureProgram = 2;
              }).settings,
              L"WBdayL AutoExp");
}

// The camera line ends in the gap before a clip's bitrate, there even when no bitrate follows.
TEST(ComposeStillLines, cameraLineHasModelFirmwareAndPictureSizeMarkedWhenTheHostFrameHasAnotherShapeThenTheLens)
{
    // The model comes first, and with no model the whole line is empty. The firmware digits are
    // the half-bytes at bits 8–11, 12–15 and 16–19, in that order: 0x00032100 gives 1, 2, 3 and so
    // "fw123", and 0x03020100 gives "fw102". The size is followed by " (!)" when the host frame
    // has another shape, then the lens.
    constexpr PictureSize kFullHd{1920, 1080};
    constexpr PictureSize kCameraSize{5472, 3648};
    const struct {
        const char* what;
        std::optional<std::string> model;
        std::optional<PictureSize> pictureSize;
        bool otherShape;
        std::optional<std::uint32_t> firmwareVersion;
        std::string lens;
        const wchar_t* camera;
    } cases[] = {
        {"model and picture size", "CAM-1", kFullHd, false, std::nullopt, "", L"CAM-1   1920x1080    "},
        {"a host frame of another shape", "CAM-1", kFullHd, true, std::nullopt, "", L"CAM-1   1920x1080 (!)    "},
        {"the size a still without dimensions is taken for, another shape", "CAM-1", PictureSize{16, 9}, true, std::nullopt, "",
         L"CAM-1   16x9 (!)    "},
        {"no picture size", "CAM-1", std::nullopt, false, std::nullopt, "", L"CAM-1    "},
        {"no model", std::nullopt, kFullHd, false, std::nullopt, "", L""},
        {"firmware", "CAM-1", kCameraSize, false, 0x03020100, "", L"CAM-1  fw102   5472x3648    "},
        {"firmware of other half-bytes", "CAM-1", kCameraSize, false, 0x00010203, "", L"CAM-1  fw201   5472x3648    "},
        {"firmware and lens", "CAM-1", kCameraSize, false, 0x00032100, "LENS 14-42", L"CAM-1  fw123   5472x3648  LENS 14-42    "},
        {"lens", "CAM-1", kCameraSize, false, std::nullopt, "G1", L"CAM-1   5472x3648  G1    "},
        {"firmware without a picture size, as in a clip's Exif block", "CAM-1", std::nullopt, false, 0x03020100, "",
         L"CAM-1  fw102    "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StillRecording still = Dated(Nothing);
        still.model = c.model;
        still.pictureSize = c.pictureSize;
        still.otherShapeThanHostFrame = c.otherShape;
        still.firmwareVersion = c.firmwareVersion;
        still.lens = c.lens;
        EXPECT_EQ(Composed(still).camera, c.camera);
    }
}

// ---- GPS ----

// Tokyo, as its GPS IFD writes it: "N35° 40' 12.34", E139° 45' 6.78"".
GpsPosition Tokyo()
{
    GpsPosition position;
    // Seconds are stored in hundredths: 1234/100 is shown as 12.34".
    position.latitude = GpsAngle{'N', Rational{35, 1}, Rational{40, 1}, Rational{1234, 100}};
    position.longitude = GpsAngle{'E', Rational{139, 1}, Rational{45, 1}, Rational{678, 100}};
    return position;
}
const std::wstring kTokyoText = L"N35\u00B0 40' 12.34\", E139\u00B0 45' 6.78\"";

// What a case's position holds besides Tokyo's latitude and longitude.
using PositionValues = void (*)(GpsPosition&);

std::wstring TokyoTextWith(PositionValues values)
{
    GpsPosition position = Tokyo();
    values(position);
    return StillGpsText(position);
}

TEST(StillGpsText, showsLatitudeLongitudeAltitudeAndDirection)
{
    // With all parts present the altitude follows as " +40m", then the direction as reference
    // letter and degrees, ending in a space.
    EXPECT_EQ(TokyoTextWith([](GpsPosition& p) {
                  p.altitude = GpsAltitude{Rational{40, 1}, false};
                  p.direction = Rational{123, 1};
                  p.directionReference = 'T';
              }),
              kTokyoText + L" +40m ->T123\u00B0 ");
}

TEST(StillGpsText, altitudeHasItsSignAndWholeMetres)
{
    const struct {
        const char* what;
        std::optional<GpsAltitude> altitude;
        const wchar_t* text;
    } cases[] = {
        {"below sea level", GpsAltitude{Rational{405, 10}, true}, L" -40m"},
        {"above sea level", GpsAltitude{Rational{405, 10}, false}, L" +40m"},
        {"no denominator", GpsAltitude{Rational{405, 0}, false}, L" +405m"},
        {"no altitude", std::nullopt, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GpsPosition position = Tokyo();
        position.altitude = c.altitude;
        EXPECT_EQ(StillGpsText(position), kTokyoText + c.text);
    }
}

TEST(StillGpsText, degreesAndMinutesCarryTheirFractionsIntoTheNextUnitAndSurviveZeroDenominators)
{
    const struct {
        const char* what;
        Rational degrees;
        Rational minutes;
        Rational seconds;
        const wchar_t* text;
    } cases[] = {
        {"whole degrees and minutes", {54, 1}, {59, 1}, {2280, 100}, L"54\u00B0 59' 22.80\""},
        {"minutes with a fraction", {54, 1}, {5938, 100}, {0, 1}, L"54\u00B0 59' 22.80\""},
        {"degrees with a fraction", {545, 10}, {0, 1}, {0, 1}, L"54\u00B0 30' 0.00\""},
        {"seconds past a minute stay as stored", {35, 1}, {40, 1}, {75, 1}, L"35\u00B0 40' 75.00\""},
        {"no denominators", {35, 0}, {40, 0}, {12, 0}, L"35\u00B0 40' 12.00\""},
        {"all zero", {0, 0}, {0, 0}, {0, 0}, L"0\u00B0 0' 0.00\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GpsPosition position = Tokyo();
        position.latitude = GpsAngle{'N', c.degrees, c.minutes, c.seconds};
        EXPECT_EQ(StillGpsText(position), L"N" + std::wstring(c.text) + L", E139\u00B0 45' 6.78\"");
    }
}

TEST(StillGpsText, directionHasItsReferenceAndWholeDegrees)
{
    // 2705/10 is 270.5° and shows as 270; with no reference set, no letter is written before the
    // degrees.
    EXPECT_EQ(TokyoTextWith([](GpsPosition& p) {
                  p.direction = Rational{2705, 10};
                  p.directionReference = 'M';
              }),
              kTokyoText + L" ->M270\u00B0 ");
    EXPECT_EQ(TokyoTextWith([](GpsPosition& p) { p.direction = Rational{0, 0}; }), kTokyoText + L" ->0\u00B0 ");
}

TEST(StillGpsText, areaNameFollowsAsItWasRead)
{
    const struct {
        const char* what;
        std::u16string name;
        std::wstring text;
    } cases[] = {
        {"a name", u"Tokyo", L" Tokyo"},
        {"the longest name read", std::u16string(32, u'A'), L" " + std::wstring(32, L'A')},
        {"letters beyond Latin", u"\u6771\u4EAC", L" \u6771\u4EAC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GpsPosition position = Tokyo();
        position.areaName = c.name;
        EXPECT_EQ(StillGpsText(position), kTokyoText + c.text);
    }
}

TEST(StillGpsText, showsTheHemisphereLettersTheFileWrote)
{
    EXPECT_EQ(TokyoTextWith([](GpsPosition& p) {
                  p.latitude.reference = 'S';
                  p.longitude.reference = 'W';
              }),
              L"S35\u00B0 40' 12.34\", W139\u00B0 45' 6.78\"");
    // A reference of 0 writes no hemisphere letter at all, while the other angle keeps its own.
    EXPECT_EQ(TokyoTextWith([](GpsPosition& p) {
                  p.latitude.reference = 0;
                  p.longitude.reference = 'W';
              }),
              L"35\u00B0 40' 12.34\", W139\u00B0 45' 6.78\"");
}

// As the dialog's GPS box does, the lines keep the text they had when a still has no position.
TEST(ComposeStillLines, showsTheGpsBoxForAStillWithAPositionOnly)
{
    // The same DisplayLines is reused for both calls, so the first call shows what composing
    // leaves alone and the second what it replaces.
    DisplayLines lines;
    lines.gps = L"earlier";
    StillRecording still = Dated(Nothing);
    ComposeStillLines(still, std::nullopt, lines);
    EXPECT_EQ(lines.gps, L"earlier");
    EXPECT_FALSE(lines.gpsShown);

    still.gps = Tokyo();
    ComposeStillLines(still, std::nullopt, lines);
    EXPECT_EQ(lines.gps, kTokyoText);
    EXPECT_TRUE(lines.gpsShown);
}

}  // namespace
}  // namespace lumetrak
