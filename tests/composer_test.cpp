#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/RecordingData.h"
#include "present/DisplayComposer.h"
#include "present/DisplayLines.h"

namespace lumetrak {
namespace {


// The first frame of a family-1 transport-stream clip from an HDR-CX550VE.
RecordingData SampleClipFrame()
{
    RecordingData record;
    record.cameraPackCount = 1;
    record.recYear = 0x2014;
    record.recMonth = 0x05;
    record.recDay = 0x03;
    record.recHour = 0x14;
    record.recMinute = 0x22;
    record.recSecond = 0x05;
    record.stySwitch = 0;
    record.whiteBalanceMode = 1;
    record.exposureMode = 0;
    record.shutterCode = 56;
    record.cameraFlags = 1;
    record.fNumberX100 = 280;
    record.gainDb = 0;
    record.focalCode = 8;
    record.modelText = L"HDR-CX550VE";
    return record;
}

DisplayLines Compose(const RecordingData& record, ClipKind kind = ClipKind::TransportStream)
{
    DisplayLines lines;
    ComposeDisplay(record, kind, lines);
    return lines;
}

ClipKind KindOf(bool isXavc)
{
    return isXavc ? ClipKind::Xavc : ClipKind::TransportStream;
}

TEST(ComposeDisplay, ShowsTheSampleClipFrame)
{
    const DisplayLines expected = {L"2014-05-03  Sat 14:22:05 ", L"StyOn  WBauto  AutoExp", L"1/1000 F2.8 +0dB 40mm",
                                   L"HDR-CX550VE    ", L"", false};
    EXPECT_EQ(Compose(SampleClipFrame()), expected);
}

TEST(ComposeDisplay, BuildsTheLinesOfAFrameWithFocalLengthInMillimetresAndGps)
{
    RecordingData record;
    record.cameraPackCount = 2;
    record.recYear = 0x2015;
    record.recMonth = 0x02;
    record.recDay = 0x28;
    record.recHour = 0x18;
    record.recMinute = 0x30;
    record.recSecond = 0x00;
    record.shutterCode = 112;
    record.cameraFlags = 0x6000;
    record.fNumberX100 = 350;
    record.gainDb = 6;
    record.focalCode = 35;
    record.whiteBalanceMode = 3;
    record.exposureMode = 4;
    record.exposureBias = -1;
    const DisplayLines expected = {L"2015-02-28  Sat 18:30:00 ", L"StyOn  WBcloD  ManuExp(-1)", L"1/502 F3.5 +6dB 35mm",
                                   L"", L"", true};
    EXPECT_EQ(Compose(record), expected);
}

TEST(ComposeDisplay, DateLineCarriesTheWeekdayOfTheNormalisedDate)
{
    struct Case {
        std::int32_t year;
        std::uint8_t month;
        std::uint8_t day;
        std::wstring expected;
    };
    const Case cases[] = {
        {0x2014, 0x05, 0x03, L"2014-05-03  Sat 14:22:05 "},
        {0x2014, 0x02, 0x30, L"2014-02-30  Sun 14:22:05 "},  // 2 March 2014
        {0x2014, 0x13, 0x01, L"2014-13-01  Thu 14:22:05 "},  // 1 January 2015
        {0x2014, 0x03, 0x00, L"2014-03-00  Fri 14:22:05 "},  // 28 February 2014
        {0x0999, 0x05, 0x03, L"0999-05-03  Fri 14:22:05 "},
        {0x12345, 0x05, 0x03, L"12345-05-03  Wed 14:22:05 "},  // year read as 1234
        {0x2014, 0x05, 0x3A, L"2014-05-3a  Sat 14:22:05 "},  // day read as 3
    };
    for (const Case& c : cases) {
        RecordingData record = SampleClipFrame();
        record.recYear = c.year;
        record.recMonth = c.month;
        record.recDay = c.day;
        EXPECT_EQ(Compose(record).date, c.expected);
    }
}

TEST(ComposeDisplay, DateLineLeavesOutTheWeekdayWhenTheDateHasNoDigitToRead)
{
    struct Case {
        std::int32_t year;
        std::uint8_t month;
        std::uint8_t day;
        std::wstring expected;
    };
    const Case cases[] = {
        {0xA014, 0x05, 0x03, L"a014-05-03  14:22:05 "},
        {0x2014, 0xB5, 0x03, L"2014-b5-03  14:22:05 "},
        {0x2014, 0x05, 0xC3, L"2014-05-c3  14:22:05 "},
        {-1, 0x05, 0x03, L"ffffffff-05-03  14:22:05 "},
    };
    for (const Case& c : cases) {
        RecordingData record = SampleClipFrame();
        record.recYear = c.year;
        record.recMonth = c.month;
        record.recDay = c.day;
        const DisplayLines lines = Compose(record);
        EXPECT_EQ(lines.date, c.expected);
        EXPECT_EQ(lines.settings, L"StyOn  WBauto  AutoExp");
    }
}

TEST(ComposeDisplay, SettingsLineJoinsStabiliserWhiteBalanceAndExposureMode)
{
    struct Case {
        std::int32_t stySwitch;
        std::int32_t whiteBalanceMode;
        bool isXavc;
        std::int32_t exposureMode;
        std::int32_t exposureBias;
        std::wstring expected;
    };
    const Case cases[] = {
        {0, 1, false, 0, 0, L"StyOn  WBauto  AutoExp"},
        {1, 1, false, 0, 0, L"StyOff WBauto  AutoExp"},
        {0, 1, false, 2, 2, L"StyOn  WBauto  ShutPrio(+2)"},
        {0, 1, false, 3, 2, L"StyOn  WBauto  AperPrio"},  // aperture priority shows no shift
        {0, 3, false, 4, -1, L"StyOn  WBcloD  ManuExp(-1)"},
        {0, 6, false, 1, 0, L"StyOn  WBmanu  GainPrio"},
        {0, 4, true, 0, 0, L"StyOn  WBkelv  AutoExp"},
        {0, 6, true, 0, 0, L"StyOn  WB  AutoExp"},  // beyond the XAVC table
        {7, 1, true, 0, 0, L"Sty WBauto  AutoExp"},  // an XAVC stabiliser byte of any value
        {0, 1, false, 5, 0, L"StyOn  WBauto   "},
        {0, 1, false, 7, 0, L"StyOn  WBauto  "},
        {0, 1, false, 7, 1, L"StyOn  WBauto  (+1)"},
        {0, 1, false, -1, 0, L"StyOn  WBauto  "},
    };
    for (const Case& c : cases) {
        RecordingData record = SampleClipFrame();
        record.stySwitch = c.stySwitch;
        record.whiteBalanceMode = c.whiteBalanceMode;
        record.exposureMode = c.exposureMode;
        record.exposureBias = c.exposureBias;
        EXPECT_EQ(Compose(record, KindOf(c.isXavc)).settings, c.expected);
    }
}

TEST(ComposeDisplay, ExposureLineJoinsShutterApertureGainFocusFocalLengthAndProfile)
{
    struct Case {
        const char* what;
        bool isXavc;
        std::int32_t shutterCode;
        std::int32_t cameraFlags;
        std::int32_t fNumberX100;
        std::int32_t gainDb;
        std::int32_t focusInfo;
        std::int32_t focalCode;
        std::int32_t xavcFlags;
        std::wstring expected;
    };
    const Case cases[] = {
        {"everything", true, 60, 0xA000, 280, 3, 0x0E, 42, 0, L"1/60 F2.8 +3dB A3.5m 42mm"},
        {"negative gain, no shutter", true, 0, 0, 280, -3, 0, 255, 0, L"F2.8 -3dB "},
        {"closed iris", true, 0, 0, 65281, 0, 0, 255, 0, L"Fcls  +0dB "},
        {"closed iris, negative gain", true, 0, 0, 65281, -6, 0, 255, 0, L"Fcls  -6dB "},
        {"widest iris value still open", true, 0, 0, 0xFF00, 0, 0, 255, 0, L"F652.8 +0dB "},
        {"two-digit aperture", true, 0, 0, 1100, 0, 0, 255, 0, L"F11.0 +0dB "},
        {"manual focus distance", false, 56, 0x8001, 280, 0, 0x8A, 255, 0, L"1/1000 F2.8 +0dB M2.5m "},
        {"focus beyond the scale", false, 56, 0x8001, 280, 0, 0x7F, 255, 0, L"1/1000 F2.8 +0dB A>33m "},
        {"focus without distance", false, 56, 0x8001, 280, 0, 0x01, 255, 0, L"1/1000 F2.8 +0dB Am "},
        {"manual focus without distance", false, 56, 0x8001, 280, 0, 0x83, 255, 0, L"1/1000 F2.8 +0dB Mm "},
        {"focus bit without another flag", false, 0, 0x8000, 280, 0, 0x0E, 255, 0, L"F2.8 +0dB "},
        {"zoom code 8", false, 0, 0, 280, 0, 0, 8, 0, L"F2.8 +0dB 40mm"},
        {"zoom code 0", false, 0, 0, 280, 0, 0, 0, 0, L"F2.8 +0dB 8mm"},
        {"zoom code 254", false, 0, 0, 280, 0, 0, 254, 0, L"F2.8 +0dB 1042mm"},
        {"255 in millimetres", false, 0, 0x2000, 280, 0, 0, 255, 0, L"F2.8 +0dB 255mm"},
        {"picture profile", true, 0, 0, 280, 0, 0, 255, 1, L"F2.8 +0dB PPactiv"},
        {"shared family", false, 280, 0x02, 280, 0, 0, 255, 0, L"1/100 F2.8 +0dB "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingData record = SampleClipFrame();
        record.modelText.clear();
        record.shutterCode = c.shutterCode;
        record.cameraFlags = c.cameraFlags;
        record.fNumberX100 = c.fNumberX100;
        record.gainDb = c.gainDb;
        record.focusInfo = c.focusInfo;
        record.focalCode = c.focalCode;
        record.xavcFlags = c.xavcFlags;
        EXPECT_EQ(Compose(record, KindOf(c.isXavc)).exposure, c.expected);
    }
}

TEST(ComposeDisplay, RealShutterModelsShowNoFocusAndARoundedShutter)
{
    RecordingData record = SampleClipFrame();
    record.modelText = L"ABX-V1";
    record.shutterCode = 54;  // 56250 / 54 = 1042
    record.cameraFlags = 0x8001;
    record.focusInfo = 0x0E;
    EXPECT_EQ(Compose(record).exposure, L"1/1000 F2.8 +0dB 40mm");

    record.modelText = L"HDR-CX550VE";
    EXPECT_EQ(Compose(record).exposure, L"1/1042 F2.8 +0dB A3.5m 40mm");
}

TEST(ComposeDisplay, ShowsGpsBoxAndCameraLineAfterTheThreeLines)
{
    struct Case {
        const char* what;
        std::int32_t cameraFlags;
        std::wstring gpsText;
        std::wstring modelText;
        std::wstring bitrateText;
        std::wstring camera;
        std::wstring gps;
        bool gpsShown;
    };
    const Case cases[] = {
        {"GPS flag without text keeps the box's text", 0x4000, L"", L"HDR-CX550VE", L"", L"HDR-CX550VE    ",
         L"earlier", true},
        {"GPS text shows the box", 0, L"N 48\u00B0 8' 12.3\"", L"", L"24000kbps 12f/GOP  25fps",
         L"24000kbps 12f/GOP  25fps", L"N 48\u00B0 8' 12.3\"", true},
        {"model and bitrate", 0, L"", L"HDR-CX550VE", L"24000kbps ", L"HDR-CX550VE    24000kbps ", L"earlier", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingData record = SampleClipFrame();
        record.cameraFlags = c.cameraFlags;
        record.gpsText = c.gpsText;
        record.modelText = c.modelText;
        record.bitrateText = c.bitrateText;
        DisplayLines lines;
        lines.gps = L"earlier";
        ComposeDisplay(record, ClipKind::TransportStream, lines);
        EXPECT_EQ(lines.camera, c.camera);
        EXPECT_EQ(lines.gps, c.gps);
        EXPECT_EQ(lines.gpsShown, c.gpsShown);
    }
}

TEST(ComposeDisplay, MissingDataLeavesLinesEmpty)
{
    RecordingData record = SampleClipFrame();
    record.dateTimeText = L"stale";
    record.settingsText = L"stale";
    record.exposureText = L"stale";
    record.recYear = 0;
    const DisplayLines noDate = {L"", L"", L"", L"HDR-CX550VE    ", L"", false};
    EXPECT_EQ(Compose(record), noDate);

    record = SampleClipFrame();
    record.cameraPackCount = 0;
    const DisplayLines noCameraPack = {L"2014-05-03  Sat 14:22:05 ", L"", L"", L"HDR-CX550VE    ", L"", false};
    EXPECT_EQ(Compose(record), noCameraPack);
}

TEST(ComposeDisplay, ShowsTheLinesTheExifReaderWroteAsTheyAre)
{
    RecordingData record;
    record.dateTimeText = L"2013:08:01 10:00:00";
    record.settingsText = L"WBauto AutoExp";
    record.exposureText = L"1/250 F4.0";
    record.modelText = L"DSC-HX20V";
    record.cameraFlags = camera_flag::kGpsValid;
    record.gpsText = L"N 1\u00B0 ";
    const DisplayLines expected = {L"2013:08:01 10:00:00", L"WBauto AutoExp", L"1/250 F4.0", L"DSC-HX20V    ",
                                   L"N 1\u00B0 ", true};
    EXPECT_EQ(Compose(record, ClipKind::Still), expected);
}

TEST(ShutterDenominator, FollowsTheMakerFamilyAndTheSource)
{
    struct Case {
        const char* what;
        std::int32_t cameraFlags;
        bool isXavc;
        std::int32_t shutterCode;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"shared family 280", 0x02, false, 280, 100},
        {"shared family 308", 0x02, false, 308, 90},
        {"shared family 30", 0x02, false, 30, 1000},
        {"shared family 28", 0x03, false, 28, 1000},
        {"shared family 27", 0x03, false, 27, 1041},
        {"shared family 5", 0x02, false, 5, 5555},
        {"shared family 4", 0x02, false, 4, 8000},
        {"shared family 0", 0x02, false, 0, 8000},
        {"shared family 1/11 shows as 1/10", 0x02, false, 2436, 10},
        {"shared family code too long for a shutter", 0x02, false, INT32_MAX, 0},
        {"XAVC records the denominator", 0, true, 60, 60},
        {"XAVC without shutter", 0, true, 0, 0},
        {"XAVC negative", 0, true, -5, 0},
        {"model table with variant", 0x11, false, 93, 600},
        {"model table code 56 with variant", 0x11, false, 56, 1000},
        {"model table code 56 without variant", 0x01, false, 56, 1000},
        {"model table code 5", 0x04, false, 5, 10000},
        {"unlisted code", 0x00, false, 112, 502},
        {"longest table code", 0x01, false, 156, 361},
        {"slow shutter 157", 0x01, false, 157, 2},
        {"slow shutter 300", 0x01, false, 300, 1},
        {"slow shutter 600 rounds to nothing", 0x01, false, 600, 0},
        {"code 0", 0x01, false, 0, 0},
        {"negative code", 0x01, false, -56, 0},
        {"most negative code", 0x01, false, INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingData record;
        record.cameraFlags = c.cameraFlags;
        record.shutterCode = c.shutterCode;
        EXPECT_EQ(ShutterDenominator(record, KindOf(c.isXavc)), c.expected);
    }
}

TEST(ShutterDenominator, RealShutterRuleDependsOnTheModelName)
{
    struct Case {
        std::wstring_view model;
        std::int32_t shutterCode;
        std::uint32_t expected;
        bool realShutter;
    };
    const Case cases[] = {
        {L"ABX-V1", 54, 1000, true},  // X at character 2
        {L"ABT-1", 54, 1000, true},  // T at character 2, five characters
        {L"ABCD-X1", 54, 1000, true},  // X at character 5
        {L"ABX-CX1", 54, 1042, false},  // CX at characters 4 and 5 wins
        {L"ABX1", 54, 1042, false},  // too short
        {L"ABCDEF", 54, 1042, false},
        {L"", 54, 1042, false},
        {L"ABX-V1", 150, 380, true},  // 375 rounds half away from zero
        {L"ABX-V1", 1, 56300, true},
        {L"ABX-V1", 300, 1, true},
    };
    for (const Case& c : cases) {
        RecordingData record;
        record.cameraFlags = 0x8001;
        record.shutterCode = c.shutterCode;
        record.modelText = c.model;
        EXPECT_EQ(ShutterDenominator(record, ClipKind::TransportStream), c.expected) << c.shutterCode;
        EXPECT_EQ(HasRealShutter(c.model), c.realShutter);
    }
}

TEST(ShutterDenominator, RealShutterStepsAreTensThenHundreds)
{
    struct Case {
        std::uint32_t denominator;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0, 0}, {100, 100}, {101, 100}, {105, 110}, {256, 260}, {1000, 1000},
        {1001, 1000}, {1041, 1000}, {1050, 1100}, {56250, 56300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundToRealShutterStep(c.denominator), c.expected) << c.denominator;
    }
}

TEST(ModelShutterNumerator, ListsTheTableModelsCodes)
{
    struct Case {
        std::int32_t code;
        float expected;
    };
    const Case cases[] = {
        {5, 50000.0f}, {9, 54000.0f}, {16, 56000.0f}, {32, 56000.0f}, {56, 56000.0f},
        {22, 55000.0f}, {93, 55800.0f}, {1, 56250.0f}, {112, 56250.0f}, {-1, 56250.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModelShutterNumerator(c.code), c.expected) << c.code;
    }
}

TEST(WeekdayOfDate, NormalisesLikeACalendarForAnyYear)
{
    struct Case {
        int year;
        int month;
        int day;
        int expected;
    };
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
