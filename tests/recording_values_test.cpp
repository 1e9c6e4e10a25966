// The values a frame's recording data stands for, as --json gives them beside the lines: from
// built clips whose values are known, and from the sample stills as ExifTool reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "CommandRun.h"
#include "fixtures/ClipUnderTest.h"
#include "fixtures/ExifBuilder.h"
#include "fixtures/TransportStreamBuilder.h"
#include "present/RecordingValues.h"

namespace lumetrak {
namespace {

namespace fs = std::filesystem;
using command_run::RunLumetrak;
using nlohmann::json;

TEST(RecordingValueTexts, AreTheFormsTheJsonLinesUse)
{
    // The year is padded to four digits, so year 999 appears as "0999".
    EXPECT_EQ(MomentText(CalendarMoment{2015, 2, 28, 18, 30, 0}), "2015-02-28T18:30:00");
    EXPECT_EQ(MomentText(CalendarMoment{999, 1, 2, 3, 4, 5}), "0999-01-02T03:04:05");
    // Both signs and half-hour parts are covered: 570 minutes is 9 h 30 and gives "+09:30", and
    // zero is written with a plus sign.
    const std::pair<int, const char*> offsets[] = {{60, "+01:00"}, {-180, "-03:00"}, {570, "+09:30"}, {0, "+00:00"}, {-930, "-15:30"}};
    for (const auto& [minutes, text] : offsets)
        EXPECT_EQ(UtcOffsetText(minutes), text);
    EXPECT_EQ(ExposureTimeText(Rational{1, 500}), "1/500");
    // Whole seconds are written without a denominator: 2/1 gives "2", not "2/1".
    EXPECT_EQ(ExposureTimeText(Rational{2, 1}), "2");
    EXPECT_EQ(WhiteBalanceName(WhiteBalance::ColourTemperature), "colour temperature");
    // Unknown yields an empty optional instead of a text.
    EXPECT_FALSE(WhiteBalanceName(WhiteBalance::Unknown).has_value());
}

// A Sony camcorder's picture as the builder writes it: every value the entries stand for.
TEST(ACamcordersValues, AreWhatItsEntriesWereWrittenWith)
{
    // The entries lambda captures written by reference, so the change to gps->status further down
    // reaches the second clip built from the same options.
    fixtures::SonyLikeValues written;
    written.timeZoneCode = 0x26;  // three hours west
    // Hemisphere letter, degrees, minutes, and seconds in hundredths: 2442 stands for 24.42 s, as
    // the expectation below works out.
    written.gps->latitude = {'S', 33, 51, 2442};
    written.gps->longitude = {'W', 70, 38, 5402};
    written.gps->belowSeaLevel = true;
    fixtures::CamcorderClipOptions options;
    options.frames = 12;
    options.entries = [&written](int) { return fixtures::SonyLikeEntries(written); };
    fixtures::ClipUnderTest under(fixtures::BuildTransportStream(fixtures::CamcorderClip(options)));
    ASSERT_NE(under.clip, nullptr);
    const RecordingValues values = under.clip->LinesOfFrame(0, false).values;
    // The date, exposure, f-number, focal length, model and stabiliser are the defaults of
    // SonyLikeValues; only the zone and position were set here.
    EXPECT_EQ(values.recorded, (CalendarMoment{2014, 5, 3, 14, 22, 5}));
    EXPECT_EQ(values.utcOffsetMinutes, -180);
    EXPECT_EQ(values.exposureTime, (Rational{1, 1000}));
    EXPECT_EQ(values.fNumber, 2.8);
    EXPECT_EQ(values.gainDb, 0);
    // This clip gives a gain of 0 dB and no ISO value.
    EXPECT_FALSE(values.iso.has_value());
    EXPECT_EQ(values.focalLengthMillimetres, 40);
    EXPECT_EQ(values.whiteBalance, WhiteBalance::Auto);
    EXPECT_EQ(values.stabiliserOn, true);
    EXPECT_EQ(values.model, "HDR-CX550VE");
    // South and west make the decimal degrees negative: 33 + 51/60 + 24.42/3600 ≈ 33.8568, so the
    // latitude is about -33.8568.
    EXPECT_NEAR(values.latitude.value_or(0), -(33 + 51 / 60.0 + 24.42 / 3600), 1e-6);
    EXPECT_NEAR(values.longitude.value_or(0), -(70 + 38 / 60.0 + 54.02 / 3600), 1e-6);
    // belowSeaLevel turns the altitude negative.
    EXPECT_EQ(values.altitudeMetres, -25.0);

    // A receiver without a fix gives no position.
    written.gps->status = 'V';
    // A new clip must be built because the first one's bytes were written before the status
    // changed.
    fixtures::ClipUnderTest voidFix(fixtures::BuildTransportStream(fixtures::CamcorderClip(options)));
    ASSERT_NE(voidFix.clip, nullptr);
    EXPECT_FALSE(voidFix.clip->LinesOfFrame(0, false).values.latitude.has_value());
}

TEST(AStillsValues, AreWhatItsTagsWereWrittenWith)
{
    using namespace fixtures;
    ExifStill still;
    // The model is written with leading and trailing spaces and is expected back trimmed.
    still.ifd0 = {AsciiEntry(exif::kDateTime, "2014:05:03 12:34:56"), AsciiEntry(exif::kModel, "  DSC-HX20V ")};
    // 10/1250 is expected back reduced to 1/125, 56/10 as 5.6, and white balance code 1 as Manual.
    still.exifIfd = std::vector<ExifEntry>{RationalEntry(exif::kExposureTime, 10, 1250), RationalEntry(exif::kFNumber, 56, 10),
                                           ShortEntry(exif::kIsoSpeedRatings, 200), ShortEntry(exif::kWhiteBalance, 1),
                                           ShortEntry(exif::kFocalLengthIn35mmFilm, 28)};
    still.gpsIfd = std::vector<ExifEntry>{AsciiEntry(exif::kGpsLatitudeRef, "N"), RationalsEntry(exif::kGpsLatitude, {{35, 1}, {40, 1}, {1234, 100}}),
                                          AsciiEntry(exif::kGpsLongitudeRef, "E"),
                                          RationalsEntry(exif::kGpsLongitude, {{139, 1}, {45, 1}, {678, 100}})};
    ClipUnderTest under(BuildExifStill(still));
    ASSERT_NE(under.clip, nullptr);
    // A still's values come from StillValues, not from LinesOfFrame.
    const RecordingValues values = under.clip->StillValues();
    EXPECT_EQ(values.recorded, (CalendarMoment{2014, 5, 3, 12, 34, 56}));
    // No UTC offset is expected, and no altitude because none is written.
    EXPECT_FALSE(values.utcOffsetMinutes.has_value());
    EXPECT_EQ(values.exposureTime, (Rational{1, 125}));
    EXPECT_EQ(values.fNumber, 5.6);
    EXPECT_EQ(values.iso, 200);
    EXPECT_EQ(values.focalLengthMillimetres, 28);
    EXPECT_EQ(values.whiteBalance, WhiteBalance::Manual);
    EXPECT_EQ(values.model, "DSC-HX20V");
    EXPECT_NEAR(values.latitude.value_or(0), 35 + 40 / 60.0 + 12.34 / 3600, 1e-6);
    EXPECT_NEAR(values.longitude.value_or(0), 139 + 45 / 60.0 + 6.78 / 3600, 1e-6);
    EXPECT_FALSE(values.altitudeMetres.has_value());
}

TEST(CalendarArithmetic, CountsSecondsFromTheEpochAndBackAcrossLeapDaysAndCenturies)
{
    struct Case {
        CalendarMoment moment;
        std::int64_t seconds;
    };
    // The cases cross the epoch both ways (-1 is the last second of 1969), pass 2000's leap day,
    // pass 1900 (no leap day, a century not divisible by 400) and reach 2^31 seconds in 2038, past
    // the range of a signed 32-bit count, and 1600, far below it.
    const Case cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0},
        {{1969, 12, 31, 23, 59, 59}, -1},
        {{2000, 2, 29, 12, 0, 0}, 951825600},
        {{2000, 3, 1, 0, 0, 0}, 951868800},
        {{2024, 2, 29, 23, 59, 59}, 1709251199},
        {{1900, 3, 1, 0, 0, 0}, -2203891200},
        {{2038, 1, 19, 3, 14, 8}, 2147483648},
        {{1600, 1, 1, 0, 0, 0}, -11676096000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MomentText(c.moment));
        EXPECT_EQ(SecondsSinceEpoch(c.moment), c.seconds);
        // Each case is checked in both directions, so the two functions must be exact inverses.
        EXPECT_EQ(MomentAtSeconds(c.seconds), c.moment);
    }
}

TEST(CalendarArithmetic, KnowsWhichFiguresNameAMoment)
{
    // 2000-02-29 exists (divisible by 400) while 1900-02-29 and 2023-02-29 do not; April has no
    // 31st; month 0 or 13, day 0, hour 24, minute 60 and second 60 are all rejected, so no leap
    // second is accepted.
    const std::pair<CalendarMoment, bool> cases[] = {
        {{2000, 2, 29, 0, 0, 0}, true},     {{1900, 2, 29, 0, 0, 0}, false},  {{2023, 2, 29, 0, 0, 0}, false},
        {{2024, 4, 31, 0, 0, 0}, false},    {{2024, 12, 31, 23, 59, 59}, true}, {{2024, 0, 1, 0, 0, 0}, false},
        {{2024, 13, 1, 0, 0, 0}, false},    {{2024, 1, 0, 0, 0, 0}, false},   {{2024, 1, 1, 24, 0, 0}, false},
        {{2024, 1, 1, 0, 60, 0}, false},    {{2024, 1, 1, 0, 0, 60}, false},
    };
    for (const auto& [moment, named] : cases)
        EXPECT_EQ(IsCalendarMoment(moment), named) << MomentText(moment);
}

// A camcorder records its clock's time zone: the moment in UTC is the clock less the zone, into
// another day or year where the zone takes it there.
TEST(ACamcordersValues, PutTheClockInUtcByTheTimeZoneItRecords)
{
    struct Case {
        const char* name;
        // The date and time figures are binary-coded decimal, so 0x2014 is read as the year 2014
        // and 0x23 as hour 23.
        std::uint16_t year;
        std::uint8_t month, day, hour, minute;
        std::uint8_t timeZoneCode;  // half-hours, 0x20 west
        std::optional<CalendarMoment> utc;
    };
    // Worked cases: 0x26 is west with 6 half-hours, so 14:22 gives 17:22; 0x13 is 19 half-hours
    // east, so 08:10 less 9 h 30 gives 22:40 the day before; 0x2A is 5 h west, taking 23:30 on 31
    // December to 04:30 on 1 January; the seconds, 5, are the written default.
    const Case cases[] = {
        {"an hour east", 0x2014, 0x05, 0x03, 0x14, 0x22, 0x02, CalendarMoment{2014, 5, 3, 13, 22, 5}},
        {"three hours west", 0x2014, 0x05, 0x03, 0x14, 0x22, 0x26, CalendarMoment{2014, 5, 3, 17, 22, 5}},
        {"nine and a half east, the day before", 0x2014, 0x05, 0x03, 0x08, 0x10, 0x13, CalendarMoment{2014, 5, 2, 22, 40, 5}},
        {"five west, into the new year", 0x2014, 0x12, 0x31, 0x23, 0x30, 0x2A, CalendarMoment{2015, 1, 1, 4, 30, 5}},
        {"a leap day behind Greenwich", 0x2016, 0x03, 0x01, 0x00, 0x30, 0x02, CalendarMoment{2016, 2, 29, 23, 30, 5}},
        {"a day the calendar lacks", 0x2014, 0x02, 0x30, 0x12, 0x00, 0x02, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::SonyLikeValues written;
        written.yearBcd = c.year;
        written.monthBcd = c.month;
        written.dayBcd = c.day;
        written.hourBcd = c.hour;
        written.minuteBcd = c.minute;
        written.timeZoneCode = c.timeZoneCode;
        fixtures::CamcorderClipOptions options;
        options.frames = 12;
        // The clip is rebuilt inside the loop after written has been set, since the lambda reads
        // written only when the clip is built.
        options.entries = [&written](int) { return fixtures::SonyLikeEntries(written); };
        fixtures::ClipUnderTest under(fixtures::BuildTransportStream(fixtures::CamcorderClip(options)));
        ASSERT_NE(under.clip, nullptr);
        // A clock date that names no calendar day, such as 30 February, yields no UTC moment at
        // all.
        EXPECT_EQ(under.clip->LinesOfFrame(0, false).values.utc, c.utc);
    }
}

// A still records no time zone; its GPS time stamp is in UTC, on the date stamp's day or, without
// one, on the day that puts it nearest the camera's clock.
TEST(AStillsValues, TakeTheUtcMomentFromTheGpsTimeStamp)
{
    using namespace fixtures;
    using Triplet = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    struct Case {
        const char* name;
        const char* clock;
        Triplet time;
        const char* date;  // nullptr: no date stamp
        std::optional<CalendarMoment> utc;
    };
    // Without a date stamp the day is chosen nearest the clock: 22:30 against a clock at 00:30 on
    // the 13th lies 2 h back on the 12th rather than 22 h ahead, and 03:00 against 22:00 on 31
    // December lies 5 h ahead in the new year. Seconds of 24.50 are cut to 24. A date stamp in
    // another form or naming no day falls back to the clock's day, while hour 24 or a zero
    // denominator gives nothing.
    const Case cases[] = {
        {"an hour behind the clock", "2002:07:13 15:58:28", {{14, 1}, {58, 1}, {24, 1}}, nullptr, CalendarMoment{2002, 7, 13, 14, 58, 24}},
        {"the evening before a clock east of Greenwich", "2002:07:13 00:30:00", {{22, 1}, {30, 1}, {0, 1}}, nullptr,
         CalendarMoment{2002, 7, 12, 22, 30, 0}},
        {"the new year behind a clock west of it", "2002:12:31 22:00:00", {{3, 1}, {0, 1}, {0, 1}}, nullptr,
         CalendarMoment{2003, 1, 1, 3, 0, 0}},
        {"on its own date, whatever the clock", "2002:07:13 15:58:28", {{1, 1}, {0, 1}, {0, 1}}, "2002:07:15",
         CalendarMoment{2002, 7, 15, 1, 0, 0}},
        {"a fraction of a second dropped", "2002:07:13 15:58:28", {{14, 1}, {58, 1}, {2450, 100}}, "2002:07:13",
         CalendarMoment{2002, 7, 13, 14, 58, 24}},
        {"a date in another form: by the clock", "2002:07:13 15:58:28", {{14, 1}, {0, 1}, {0, 1}}, "2002-07-13",
         CalendarMoment{2002, 7, 13, 14, 0, 0}},
        {"a date the calendar lacks: by the clock", "2002:07:13 15:58:28", {{14, 1}, {0, 1}, {0, 1}}, "2002:02:30",
         CalendarMoment{2002, 7, 13, 14, 0, 0}},
        {"an hour past the day", "2002:07:13 15:58:28", {{24, 1}, {0, 1}, {0, 1}}, "2002:07:13", std::nullopt},
        {"no denominator", "2002:07:13 15:58:28", {{14, 1}, {58, 0}, {24, 1}}, "2002:07:13", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExifStill still;
        still.ifd0 = {AsciiEntry(exif::kDateTime, c.clock)};
        // The same position is written in every case; only the time stamp and the optional date
        // stamp vary.
        still.gpsIfd = std::vector<ExifEntry>{AsciiEntry(exif::kGpsLatitudeRef, "N"), RationalsEntry(exif::kGpsLatitude, {{54, 1}, {59, 1}, {228, 10}}),
                                              AsciiEntry(exif::kGpsLongitudeRef, "W"), RationalsEntry(exif::kGpsLongitude, {{1, 1}, {54, 1}, {51, 1}}),
                                              RationalsEntry(exif::kGpsTimeStamp, c.time)};
        if (c.date)
            still.gpsIfd->push_back(AsciiEntry(exif::kGpsDateStamp, c.date));
        ClipUnderTest under(BuildExifStill(still));
        ASSERT_NE(under.clip, nullptr);
        EXPECT_EQ(under.clip->StillValues().utc, c.utc);
    }
}

// ExifTool's reading of a still, its numbers as they are (-n).
json ExifToolReading(const fs::path& still)
{
    // The scratch folder receives ExifTool's output through a shell redirect, and its standard
    // error is discarded.
    const command_run::ScratchFolder folder;
    const std::string command = "exiftool -n -j -DateTimeOriginal -ExposureTime -FNumber -ISO -FocalLengthIn35mmFormat "
                                "-Model -GPSLatitude -GPSLongitude " +
                                command_run::ShellWord(still.string()) + " >" + command_run::ShellWord((folder / "out").string()) +
                                " 2>/dev/null";
    // A failing command returns a null json, which the caller's is_object assertion then reports.
    if (std::system(command.c_str()) != 0)
        return json();
    // -j makes ExifTool write an array with one object per file; only one file is read, so element
    // 0 is taken.
    return json::parse(command_run::ReadText(folder / "out"))[0];
}

// "1/125" gives 0.008 and "2" gives 2.0, so a text exposure time can be compared with ExifTool's
// number.
double Seconds(const std::string& exposureTime)
{
    const std::size_t slash = exposureTime.find('/');
    if (slash == std::string::npos)
        return std::stod(exposureTime);
    return std::stod(exposureTime.substr(0, slash)) / std::stod(exposureTime.substr(slash + 1));
}

TEST(TheSampleStillsValues, AgreeWithExifTool)
{
    // The samples folder comes from a compile definition; the test is skipped when that folder or
    // ExifTool is absent, not failed.
    const fs::path samples(LUMETRAK_SAMPLES_DIR);
    if (!fs::is_directory(samples))
        GTEST_SKIP() << "no samples folder at " << samples;
    if (std::system("command -v exiftool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "exiftool is not installed";
    for (const char* name : {"Sony.jpg", "Panasonic.jpg", "GPS.jpg"}) {
        SCOPED_TRACE(name);
        const json theirs = ExifToolReading(samples / name);
        ASSERT_TRUE(theirs.is_object());
        const command_run::ToolRun run = RunLumetrak({"--json", (samples / name).string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const json ours = json::parse(run.out)["values"];
        // ExifTool's "YYYY:MM:DD HH:MM:SS" is rewritten in place to "YYYY-MM-DDTHH:MM:SS", the
        // form MomentText gives, by overwriting characters 4, 7 and 10.
        std::string date = theirs["DateTimeOriginal"];
        date[4] = '-';
        date[7] = '-';
        date[10] = 'T';
        EXPECT_EQ(ours["recorded"], date);
        EXPECT_EQ(ours["model"], theirs["Model"]);
        EXPECT_NEAR(ours["f_number"].get<double>(), theirs["FNumber"].get<double>(), 1e-9);
        if (theirs.contains("ExposureTime")) {
            // The exposure time is compared as seconds because this program writes it as text such
            // as "1/500" while ExifTool with -n writes a number.
            EXPECT_NEAR(Seconds(ours["exposure_time"]), theirs["ExposureTime"].get<double>(), 1e-9);
        } else {
            EXPECT_TRUE(ours["exposure_time"].is_null());
        }
        // ExifTool writes 0 where a still records no ISO.
        if (theirs.value("ISO", 0) != 0) {
            EXPECT_EQ(ours["iso"], theirs["ISO"]);
        } else {
            EXPECT_TRUE(ours["iso"].is_null());
        }
        // The focal length is compared only when ExifTool reports one; nothing is required of it
        // otherwise.
        if (theirs.contains("FocalLengthIn35mmFormat")) {
            EXPECT_EQ(ours["focal_length_mm"], theirs["FocalLengthIn35mmFormat"]);
        }
        if (theirs.contains("GPSLatitude")) {
            EXPECT_NEAR(ours["latitude"].get<double>(), theirs["GPSLatitude"].get<double>(), 1e-6);
            EXPECT_NEAR(ours["longitude"].get<double>(), theirs["GPSLongitude"].get<double>(), 1e-6);
        } else {
            // Only the latitude is checked for null when ExifTool finds no position.
            EXPECT_TRUE(ours["latitude"].is_null());
        }
    }
}

}  // namespace
}  // namespace lumetrak
