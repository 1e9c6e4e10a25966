// The lines a still's standard Exif tags become: date with weekday, exposure, settings, camera
// with the picture size, and the estimated focal length of the DSC-HX cameras.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/RecordingData.h"
#include "fixtures/ExifBuilder.h"

namespace lumetrak {
namespace {

using namespace fixtures;

// The size of the frame the still is shown in. 0 by 0 means unknown, and the camera line then
// never adds the mismatch mark.
struct HostFrame {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// A still dated 2014-05-03 whose Exif IFD holds the entries; a model when one is named.
StillReading LinesOf(std::vector<ExifEntry> exifIfd, const std::string& model = "", HostFrame frame = {})
{
    // IFD0 always gets the same date, and gets a model only when one is named, so an empty model
    // leaves the camera line without one.
    ExifStill still;
    still.ifd0 = {AsciiEntry(exif::kDateTime, "2014:05:03 12:34:56")};
    if (!model.empty())
        still.ifd0.push_back(AsciiEntry(exif::kModel, model));
    still.exifIfd = std::move(exifIfd);
    // The frame's width and height go to OpenStill so the camera line can compare the picture's
    // shape with the frame's.
    const StillReading reading = OpenStill(BuildExifStill(still), frame.width, frame.height);
    EXPECT_TRUE(reading.recognised);
    return reading;
}

std::wstring DateLineOf(const std::string& dateText)
{
    // Only IFD0's date is set, and recognition is not checked, so malformed date texts can be fed
    // through.
    ExifStill still;
    still.ifd0 = {AsciiEntry(exif::kDateTime, dateText)};
    return OpenStill(BuildExifStill(still)).lines.date;
}

TEST(ExifLines, showTheExampleStillWithEveryTag)
{
    // 4896x3672 is 4:3, as is the 1440x1080 frame, so the camera line has no (!) mark. A bias of
    // 3/10 shows as 0.3EV with no plus sign. White balance 0 shows as WBauto and program 2 as
    // AutoExp.
    const StillReading record = LinesOf(
        {
            RationalEntry(exif::kExposureTime, 1, 125),
            RationalEntry(exif::kFNumber, 56, 10),
            ShortEntry(exif::kExposureProgram, 2),
            ShortEntry(exif::kIsoSpeedRatings, 200),
            SignedRationalEntry(exif::kExposureBiasValue, 3, 10),
            ShortEntry(exif::kPixelXDimension, 4896),
            ShortEntry(exif::kPixelYDimension, 3672),
            ShortEntry(exif::kWhiteBalance, 0),
            ShortEntry(exif::kFocalLengthIn35mmFilm, 28),
        },
        "DSC-HX20V", {1440, 1080});
    EXPECT_EQ(record.lines.date, L"2014-05-03  Sat  12:34:56");
    EXPECT_EQ(record.lines.settings, L"WBauto AutoExp 0.3EV");
    EXPECT_EQ(record.lines.exposure, L"1/125 F5.6 ISO200 28mm");
    EXPECT_EQ(record.Camera(), L"DSC-HX20V   4896x3672");
}

TEST(ExifLines, dateLineHasTheWeekdayOfTheDateAlone)
{
    // Only the date part decides the weekday. 1969-12-31 23:59:59 is one second before the Unix
    // epoch and 2038-01-19 03:14:08 one second past the largest signed 32-bit time, and both still
    // get a weekday. A date alone keeps a trailing space. Shorter text, the zero date and the
    // blank date get no weekday: their colons turn to dashes and a single space stays.
    const struct {
        const char* dateText;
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
        SCOPED_TRACE(c.dateText);
        EXPECT_EQ(DateLineOf(c.dateText), c.line);
    }
}

TEST(ExifLines, shutterSpeedIsAFractionOfASecondOrWholeSeconds)
{
    // A numerator at least as large as the denominator gives whole seconds: 7/7 is 1s, 3/2 and 5/2
    // both show 2s, and 10/3 shows 3s. 10/1250 and 10/2500 are cut down by their numerator to
    // 1/125 and 1/250. 0/30 stays as written, while 0/0 shows 0s.
    const struct {
        std::uint32_t numerator;
        std::uint32_t denominator;
        const wchar_t* text;
    } cases[] = {
        {10, 1250, L"1/125"}, {1, 60, L"1/60"}, {10, 2500, L"1/250"}, {2, 1, L"2s"}, {1, 1, L"1s"},
        {3, 2, L"2s"}, {5, 2, L"2s"}, {10, 3, L"3s"}, {0, 0, L"0s"}, {0, 30, L"0/30"}, {7, 7, L"1s"},
        {1, 0xFFFFFFFF, L"1/4294967295"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator);
        EXPECT_EQ(LinesOf({RationalEntry(exif::kExposureTime, c.numerator, c.denominator)}).lines.exposure, c.text);
    }
}

TEST(ExifLines, fNumberHasOneDecimalAndIsNeverBelow1)
{
    // One decimal is always shown: 9/10 becomes F1.0, and 4/0 shows as F4.0, just as 4/1 does.
    const struct {
        std::uint32_t numerator;
        std::uint32_t denominator;
        const wchar_t* text;
    } cases[] = {
        {28, 10, L" F2.8"}, {9, 10, L" F1.0"}, {71, 10, L" F7.1"}, {4, 1, L" F4.0"}, {4, 0, L" F4.0"}, {0, 10, L" F0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator);
        EXPECT_EQ(LinesOf({RationalEntry(exif::kFNumber, c.numerator, c.denominator)}).lines.exposure, c.text);
    }
}

TEST(ExifLines, exposureLineAddsIsoGainAnd35mmFocalLengthWithTheDigitalZoom)
{
    // Each part brings its own leading space, so with no exposure time the line starts with one.
    // ISO 0 is left out. Gain codes 1 and 2 show as +1 and +2 and code 4 as -2, while 0 and 5 add
    // nothing. The zoom shows as x with two decimals, only beside a 35 mm focal length and never
    // for 1/1 or 0/0. A plain FocalLength with no model named adds nothing.
    const struct {
        const char* what;
        std::vector<ExifEntry> entries;
        const wchar_t* exposure;
    } cases[] = {
        {"ISO", {ShortEntry(exif::kIsoSpeedRatings, 64)}, L" ISO64"},
        {"ISO 0", {ShortEntry(exif::kIsoSpeedRatings, 0)}, L""},
        {"gain +1", {ShortEntry(exif::kGainControl, 1)}, L" Gain+1"},
        {"gain -2", {ShortEntry(exif::kGainControl, 4)}, L" Gain-2"},
        {"gain 0", {ShortEntry(exif::kGainControl, 0)}, L""},
        {"gain 5", {ShortEntry(exif::kGainControl, 5)}, L""},
        {"35 mm", {ShortEntry(exif::kFocalLengthIn35mmFilm, 28)}, L" 28mm"},
        {"35 mm with zoom", {ShortEntry(exif::kFocalLengthIn35mmFilm, 28), RationalEntry(exif::kDigitalZoomRatio, 2, 1)}, L" 28x2.00mm"},
        {"zoom 1/1", {ShortEntry(exif::kFocalLengthIn35mmFilm, 28), RationalEntry(exif::kDigitalZoomRatio, 1, 1)}, L" 28mm"},
        {"zoom 0/0", {ShortEntry(exif::kFocalLengthIn35mmFilm, 28), RationalEntry(exif::kDigitalZoomRatio, 0, 0)}, L" 28mm"},
        {"zoom without 35 mm", {RationalEntry(exif::kDigitalZoomRatio, 2, 1)}, L""},
        {"focal length of another camera", {RationalEntry(exif::kFocalLength, 43, 10)}, L""},
        {"all", {ShortEntry(exif::kIsoSpeedRatings, 100), ShortEntry(exif::kGainControl, 2), ShortEntry(exif::kFocalLengthIn35mmFilm, 35)},
         L" ISO100 Gain+2 35mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LinesOf(c.entries).lines.exposure, c.exposure);
    }
}

TEST(ExifLines, settingsLineHasWhiteBalanceExposureProgramAndBias)
{
    // White balance is read by its lowest bit, so 3 counts as manual. Program 0 adds nothing. The
    // bias shows one decimal, so -2/3 rounds to -0.7, and a zero denominator drops it. INT32_MIN
    // over -1 is expected as a positive 2147483648.0, outside the int32 range.
    const struct {
        const char* what;
        std::vector<ExifEntry> entries;
        const wchar_t* settings;
    } cases[] = {
        {"white balance 0", {ShortEntry(exif::kWhiteBalance, 0)}, L"WBauto"},
        {"white balance 1", {ShortEntry(exif::kWhiteBalance, 1)}, L"WBmanu"},
        {"white balance 3, by its lowest bit", {ShortEntry(exif::kWhiteBalance, 3)}, L"WBmanu"},
        {"program 0", {ShortEntry(exif::kExposureProgram, 0)}, L""},
        {"program 1", {ShortEntry(exif::kExposureProgram, 1)}, L" ManuExp"},
        {"program 8", {ShortEntry(exif::kExposureProgram, 8)}, L" Lands."},
        {"bias -2/3", {SignedRationalEntry(exif::kExposureBiasValue, -2, 3)}, L" -0.7EV"},
        {"bias 0/10", {SignedRationalEntry(exif::kExposureBiasValue, 0, 10)}, L" 0.0EV"},
        {"bias 1/0", {SignedRationalEntry(exif::kExposureBiasValue, 1, 0)}, L""},
        {"bias of the smallest numerator over -1",
         {SignedRationalEntry(exif::kExposureBiasValue, INT32_MIN, -1)}, L" 2147483648.0EV"},
        {"all", {ShortEntry(exif::kWhiteBalance, 1), ShortEntry(exif::kExposureProgram, 4), SignedRationalEntry(exif::kExposureBiasValue, 1, 3)},
         L"WBmanu ShutPrio 0.3EV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LinesOf(c.entries).lines.settings, c.settings);
    }
}

TEST(ExifLines, cameraLineHasTheModelAndThePictureSizeMarkedWhenTheHostFrameHasAnotherShape)
{
    // Three spaces join the model and the size, and (!) follows the size when the frame is known
    // and differs in shape. 1920x1080 in a 3840x2160 frame keeps 16:9 and stays unmarked; in
    // 1440x1080 it is marked. With no size tags the size reads 16x9, marked in a 640x480 frame. A
    // zero width drops the size, blanks around the model are trimmed, and no model empties the
    // line even when sizes exist.
    const std::vector<ExifEntry> fullHd = {ShortEntry(exif::kPixelXDimension, 1920), ShortEntry(exif::kPixelYDimension, 1080)};
    const struct {
        const char* what;
        std::string model;
        std::vector<ExifEntry> entries;
        HostFrame frame;
        const wchar_t* camera;
    } cases[] = {
        {"same frame", "CAM-1", fullHd, {1920, 1080}, L"CAM-1   1920x1080"},
        {"same shape", "CAM-1", fullHd, {3840, 2160}, L"CAM-1   1920x1080"},
        {"another shape", "CAM-1", fullHd, {1440, 1080}, L"CAM-1   1920x1080 (!)"},
        {"frame size unknown", "CAM-1", fullHd, {}, L"CAM-1   1920x1080"},
        {"no size tags", "CAM-1", {}, {}, L"CAM-1   16x9"},
        {"no size tags, a 4:3 frame", "CAM-1", {}, {640, 480}, L"CAM-1   16x9 (!)"},
        {"a zero width", "CAM-1", {ShortEntry(exif::kPixelXDimension, 0)}, {1920, 1080}, L"CAM-1"},
        {"blanks around the model", "  CAM-1   ", fullHd, {}, L"CAM-1   1920x1080"},
        {"no model", "", fullHd, {}, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LinesOf(c.entries, c.model, c.frame).Camera(), c.camera);
    }
}

TEST(ExifLines, estimateTheFocalLengthOfTheDscHxModelsFromTheLens)
{
    // The same width with two heights gives one 4:3 still and one 16:9 still.
    const std::vector<ExifEntry> fourThirds = {ShortEntry(exif::kPixelXDimension, 4896), ShortEntry(exif::kPixelYDimension, 3672)};
    const std::vector<ExifEntry> sixteenNinths = {ShortEntry(exif::kPixelXDimension, 4896), ShortEntry(exif::kPixelYDimension, 2752)};
    // Appends one entry to a copy, so the shared size vectors stay the same from case to case.
    const auto with = [](std::vector<ExifEntry> entries, ExifEntry more) {
        entries.push_back(std::move(more));
        return entries;
    };
    // The HX20V expectations at 4:3 run about 5.6 times the lens length: 4.3 mm gives 24 and 50 mm
    // gives 280. 100000000/10000000 is a 10 mm lens, hence 56. The HX50V and the other HX model
    // give 279 and 281 for 50 mm. 16:9, or missing size tags, gives more: 26 against 24. A
    // recorded 35 mm length takes precedence, while a zero denominator or another model gives
    // nothing.
    const struct {
        const char* what;
        std::string model;
        std::vector<ExifEntry> entries;
        const wchar_t* exposure;
    } cases[] = {
        {"HX20V, 4:3", "DSC-HX20V", with(fourThirds, RationalEntry(exif::kFocalLength, 43, 10)), L" 24mm"},
        {"HX20V, 16:9", "DSC-HX20V", with(sixteenNinths, RationalEntry(exif::kFocalLength, 43, 10)), L" 26mm"},
        {"HX20V, 50 mm lens", "DSC-HX20V", with(fourThirds, RationalEntry(exif::kFocalLength, 500, 10)), L" 280mm"},
        {"HX50V, 50 mm lens", "DSC-HX50V", with(fourThirds, RationalEntry(exif::kFocalLength, 500, 10)), L" 279mm"},
        {"other HX, 50 mm lens", "DSC-HX9V", with(fourThirds, RationalEntry(exif::kFocalLength, 500, 10)), L" 281mm"},
        {"no size tags count as 16:9", "DSC-HX9V", {RationalEntry(exif::kFocalLength, 500, 10)}, L" 306mm"},
        {"with digital zoom", "DSC-HX20V",
         with(with(fourThirds, RationalEntry(exif::kFocalLength, 43, 10)), RationalEntry(exif::kDigitalZoomRatio, 3, 2)), L" 24x1.50mm"},
        {"35 mm focal length recorded", "DSC-HX20V",
         with(with(fourThirds, RationalEntry(exif::kFocalLength, 43, 10)), ShortEntry(exif::kFocalLengthIn35mmFilm, 25)), L" 25mm"},
        {"focal length without denominator", "DSC-HX20V", with(fourThirds, RationalEntry(exif::kFocalLength, 43, 0)), L""},
        {"a focal length whose product would wrap 32 bits", "DSC-HX20V",
         with(fourThirds, RationalEntry(exif::kFocalLength, 100000000, 10000000)), L" 56mm"},
        {"another model", "DSC-W300", with(fourThirds, RationalEntry(exif::kFocalLength, 43, 10)), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LinesOf(c.entries, c.model).lines.exposure, c.exposure);
    }
}

}  // namespace
}  // namespace lumetrak
