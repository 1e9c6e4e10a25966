// The values a frame's recording data stands for, as --json gives them beside the lines: from
// built clips whose values are known, and from the sample stills as ExifTool reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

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
    EXPECT_EQ(MomentText(CalendarMoment{2015, 2, 28, 18, 30, 0}), "2015-02-28T18:30:00");
    EXPECT_EQ(MomentText(CalendarMoment{999, 1, 2, 3, 4, 5}), "0999-01-02T03:04:05");
    const std::pair<int, const char*> offsets[] = {{60, "+01:00"}, {-180, "-03:00"}, {570, "+09:30"}, {0, "+00:00"}, {-930, "-15:30"}};
    for (const auto& [minutes, text] : offsets)
        EXPECT_EQ(UtcOffsetText(minutes), text);
    EXPECT_EQ(ExposureTimeText(Rational{1, 500}), "1/500");
    EXPECT_EQ(ExposureTimeText(Rational{2, 1}), "2");
    EXPECT_EQ(WhiteBalanceName(WhiteBalance::ColourTemperature), "colour temperature");
    EXPECT_FALSE(WhiteBalanceName(WhiteBalance::Unknown).has_value());
}

// A Sony camcorder's picture as the builder writes it: every value the entries stand for.
TEST(ACamcordersValues, AreWhatItsEntriesWereWrittenWith)
{
    fixtures::SonyLikeValues written;
    written.timeZoneCode = 0x26;  // three hours west
    written.gps->latitude = {'S', 33, 51, 2442};
    written.gps->longitude = {'W', 70, 38, 5402};
    written.gps->belowSeaLevel = true;
    fixtures::CamcorderClipOptions options;
    options.frames = 12;
    options.entries = [&written](int) { return fixtures::SonyLikeEntries(written); };
    fixtures::ClipUnderTest under(fixtures::BuildTransportStream(fixtures::CamcorderClip(options)));
    ASSERT_NE(under.clip, nullptr);
    const RecordingValues values = under.clip->LinesOfFrame(0, false).values;
    EXPECT_EQ(values.recorded, (CalendarMoment{2014, 5, 3, 14, 22, 5}));
    EXPECT_EQ(values.utcOffsetMinutes, -180);
    EXPECT_EQ(values.exposureTime, (Rational{1, 1000}));
    EXPECT_EQ(values.fNumber, 2.8);
    EXPECT_EQ(values.gainDb, 0);
    EXPECT_FALSE(values.iso.has_value());
    EXPECT_EQ(values.focalLengthMillimetres, 40);
    EXPECT_EQ(values.whiteBalance, WhiteBalance::Auto);
    EXPECT_EQ(values.stabiliserOn, true);
    EXPECT_EQ(values.model, "HDR-CX550VE");
    EXPECT_NEAR(values.latitude.value_or(0), -(33 + 51 / 60.0 + 24.42 / 3600), 1e-6);
    EXPECT_NEAR(values.longitude.value_or(0), -(70 + 38 / 60.0 + 54.02 / 3600), 1e-6);
    EXPECT_EQ(values.altitudeMetres, -25.0);

    // A receiver without a fix gives no position.
    written.gps->status = 'V';
    fixtures::ClipUnderTest voidFix(fixtures::BuildTransportStream(fixtures::CamcorderClip(options)));
    ASSERT_NE(voidFix.clip, nullptr);
    EXPECT_FALSE(voidFix.clip->LinesOfFrame(0, false).values.latitude.has_value());
}

TEST(AStillsValues, AreWhatItsTagsWereWrittenWith)
{
    using namespace fixtures;
    ExifStill still;
    still.ifd0 = {AsciiEntry(exif::kDateTime, "2014:05:03 12:34:56"), AsciiEntry(exif::kModel, "  DSC-HX20V ")};
    still.exifIfd = std::vector<ExifEntry>{RationalEntry(exif::kExposureTime, 10, 1250), RationalEntry(exif::kFNumber, 56, 10),
                                           ShortEntry(exif::kIsoSpeedRatings, 200), ShortEntry(exif::kWhiteBalance, 1),
                                           ShortEntry(exif::kFocalLengthIn35mmFilm, 28)};
    still.gpsIfd = std::vector<ExifEntry>{AsciiEntry(exif::kGpsLatitudeRef, "N"), RationalsEntry(exif::kGpsLatitude, {{35, 1}, {40, 1}, {1234, 100}}),
                                          AsciiEntry(exif::kGpsLongitudeRef, "E"),
                                          RationalsEntry(exif::kGpsLongitude, {{139, 1}, {45, 1}, {678, 100}})};
    ClipUnderTest under(BuildExifStill(still));
    ASSERT_NE(under.clip, nullptr);
    const RecordingValues values = under.clip->StillValues();
    EXPECT_EQ(values.recorded, (CalendarMoment{2014, 5, 3, 12, 34, 56}));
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

// ExifTool's reading of a still, its numbers as they are (-n).
json ExifToolReading(const fs::path& still)
{
    const command_run::ScratchFolder folder;
    const std::string command = "exiftool -n -j -DateTimeOriginal -ExposureTime -FNumber -ISO -FocalLengthIn35mmFormat "
                                "-Model -GPSLatitude -GPSLongitude " +
                                command_run::ShellWord(still.string()) + " >" + command_run::ShellWord((folder / "out").string()) +
                                " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return json();
    return json::parse(command_run::ReadText(folder / "out"))[0];
}

double Seconds(const std::string& exposureTime)
{
    const std::size_t slash = exposureTime.find('/');
    if (slash == std::string::npos)
        return std::stod(exposureTime);
    return std::stod(exposureTime.substr(0, slash)) / std::stod(exposureTime.substr(slash + 1));
}

TEST(TheSampleStillsValues, AgreeWithExifTool)
{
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
        std::string date = theirs["DateTimeOriginal"];
        date[4] = '-';
        date[7] = '-';
        date[10] = 'T';
        EXPECT_EQ(ours["recorded"], date);
        EXPECT_EQ(ours["model"], theirs["Model"]);
        EXPECT_NEAR(ours["f_number"].get<double>(), theirs["FNumber"].get<double>(), 1e-9);
        if (theirs.contains("ExposureTime")) {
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
        if (theirs.contains("FocalLengthIn35mmFormat")) {
            EXPECT_EQ(ours["focal_length_mm"], theirs["FocalLengthIn35mmFormat"]);
        }
        if (theirs.contains("GPSLatitude")) {
            EXPECT_NEAR(ours["latitude"].get<double>(), theirs["GPSLatitude"].get<double>(), 1e-6);
            EXPECT_NEAR(ours["longitude"].get<double>(), theirs["GPSLongitude"].get<double>(), 1e-6);
        } else {
            EXPECT_TRUE(ours["latitude"].is_null());
        }
    }
}

}  // namespace
}  // namespace lumetrak
