// The values a still's standard Exif tags are read into: the exposure, the settings, the model
// and the picture size held against the host's frame, and the 35 mm focal length that the DSC-HX
// cameras do not record, estimated from their lens. The lines made of these values are the still
// composer's tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/RecordingData.h"
#include "fixtures/ExifBuilder.h"

namespace lumetrak {
namespace {

using namespace fixtures;

// Every still built by Read carries this date in IFD0. The date test shows that the text is kept
// as written, so expectations compare it as a string.
constexpr const char* kDate = "2014:05:03 12:34:56";
// What a still that records no pixel dimensions is taken for.
constexpr PictureSize kSizeWithoutDimensions{16, 9};

// A zero width and height stand for a host frame of unknown size. The "frame size unknown" case
// shows that such a frame never marks a picture as being of another shape.
struct HostFrame {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// A still dated 2014-05-03 whose Exif IFD holds the entries; a model when one is named.
StillReading Read(std::vector<ExifEntry> exifIfd, const std::string& model = "", HostFrame frame = {})
{
    // IFD0 always holds the date and gets a model entry only for a non-empty name, so the "no
    // model" case reads no model at all.
    ExifStill still;
    still.ifd0 = {AsciiEntry(exif::kDateTime, kDate)};
    if (!model.empty())
        still.ifd0.push_back(AsciiEntry(exif::kModel, model));
    still.exifIfd = std::move(exifIfd);
    const StillReading reading = OpenStill(BuildExifStill(still), frame.width, frame.height);
    // A failure here is recorded but the reading is still returned, so the caller's comparison
    // also reports what was read.
    EXPECT_TRUE(reading.recognised);
    return reading;
}

// The model and frame chosen here keep the picture the same shape as the host: 4896x3672 and
// 1440x1080 are both 4:3, so otherShapeThanHostFrame stays at its default.
TEST(ExifStandardTags, readTheExampleStillWhoseValuesReachTheLines)
{
    const StillReading reading = Read(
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
    // The whole recording is compared, so any field the reader sets beyond these makes the test
    // fail.
    StillRecording expected;
    expected.recorded = kDate;
    expected.exposureTime = Rational{1, 125};
    expected.fNumber = Rational{56, 10};
    expected.isoSpeed = 200;
    // Comes from the recorded 35 mm tag. No FocalLength entry is given, so no estimate is
    // involved.
    expected.focalLength35mm = 28;
    expected.whiteBalanceCode = 0;
    expected.exposureProgram = 2;
    expected.exposureBias = SignedRational{3, 10};
    expected.model = "DSC-HX20V";
    expected.pictureSize = PictureSize{4896, 3672};
    EXPECT_TRUE(reading.still == expected);
    EXPECT_EQ(reading.lines.date, L"2014-05-03  Sat  12:34:56");
    // White balance 0 shows as WBauto, program 2 as AutoExp, and bias 3/10 as 0.3EV.
    EXPECT_EQ(reading.lines.settings, L"WBauto AutoExp 0.3EV");
    // The F-number 56/10 is shown as F5.6.
    EXPECT_EQ(reading.lines.exposure, L"1/125 F5.6 ISO200 28mm");
    // The camera text is the model, three blanks, then the picture size as width x height.
    EXPECT_EQ(reading.Camera(), L"DSC-HX20V   4896x3672");
}

TEST(ExifStandardTags, keepTheDateTextAsWrittenWhateverItHolds)
{
    // A date missing its time, a truncated date, an all-zero date and a blank-filled date are each
    // stored verbatim, so checking a date is left to whatever shows it.
    const char* const dates[] = {"2014:05:03", "2014:05", "0000:00:00 00:00:00", "    :  :     :  :  "};
    for (const char* date : dates) {
        SCOPED_TRACE(date);
        ExifStill still;
        still.ifd0 = {AsciiEntry(exif::kDateTime, date)};
        const StillReading reading = OpenStill(BuildExifStill(still));
        ASSERT_TRUE(reading.recognised);
        EXPECT_EQ(reading.still.recorded, date);
    }
}

// What a case's entries add to a still that records nothing else.
using Values = void (*)(StillRecording&);
// Used for cases whose single entry adds nothing: ISO 0, exposure program 0, and a focal length
// from a still with no model to estimate from.
void Nothing(StillRecording&) {}

// A still without dimensions or model: the date, the size it is taken for, and what the entries
// add.
StillRecording DatedWith(Values values)
{
    StillRecording still;
    still.recorded = kDate;
    // Read writes no size tags, so every expectation built here carries the size a dimensionless
    // still is taken for.
    still.pictureSize = kSizeWithoutDimensions;
    values(still);
    return still;
}

// Rationals are kept as the pair written, even with a zero or 0xFFFFFFFF denominator or INT32_MIN
// over -1, whose quotient would not fit in 32 bits. Zero is dropped for ISO and program but kept
// for white balance.
TEST(ExifStandardTags, readEachValueAsWrittenAndLeaveItsShowingToTheComposer)
{
    const struct {
        const char* what;
        std::vector<ExifEntry> entries;
        Values values;
    } cases[] = {
        {"exposure time 1/60", {RationalEntry(exif::kExposureTime, 1, 60)}, [](StillRecording& s) { s.exposureTime = Rational{1, 60}; }},
        {"exposure time 0/0", {RationalEntry(exif::kExposureTime, 0, 0)}, [](StillRecording& s) { s.exposureTime = Rational{0, 0}; }},
        {"exposure time over the largest denominator", {RationalEntry(exif::kExposureTime, 1, 0xFFFFFFFF)},
         [](StillRecording& s) { s.exposureTime = Rational{1, 0xFFFFFFFF}; }},
        {"F-number 9/10", {RationalEntry(exif::kFNumber, 9, 10)}, [](StillRecording& s) { s.fNumber = Rational{9, 10}; }},
        {"F-number 4/0", {RationalEntry(exif::kFNumber, 4, 0)}, [](StillRecording& s) { s.fNumber = Rational{4, 0}; }},
        {"ISO", {ShortEntry(exif::kIsoSpeedRatings, 64)}, [](StillRecording& s) { s.isoSpeed = 64; }},
        {"ISO 0", {ShortEntry(exif::kIsoSpeedRatings, 0)}, Nothing},
        {"gain one step up", {ShortEntry(exif::kGainControl, 1)}, [](StillRecording& s) { s.gainControl = 1; }},
        {"gain two steps down", {ShortEntry(exif::kGainControl, 4)}, [](StillRecording& s) { s.gainControl = 4; }},
        {"gain 5, beyond Exif's steps", {ShortEntry(exif::kGainControl, 5)}, [](StillRecording& s) { s.gainControl = 5; }},
        {"35 mm", {ShortEntry(exif::kFocalLengthIn35mmFilm, 28)}, [](StillRecording& s) { s.focalLength35mm = 28; }},
        {"35 mm with zoom", {ShortEntry(exif::kFocalLengthIn35mmFilm, 28), RationalEntry(exif::kDigitalZoomRatio, 2, 1)},
         [](StillRecording& s) { s.focalLength35mm = 28; s.digitalZoom = Rational{2, 1}; }},
        {"zoom 0/0", {ShortEntry(exif::kFocalLengthIn35mmFilm, 28), RationalEntry(exif::kDigitalZoomRatio, 0, 0)},
         [](StillRecording& s) { s.focalLength35mm = 28; s.digitalZoom = Rational{0, 0}; }},
        {"zoom without 35 mm", {RationalEntry(exif::kDigitalZoomRatio, 2, 1)}, [](StillRecording& s) { s.digitalZoom = Rational{2, 1}; }},
        {"focal length of a camera without a rule for it", {RationalEntry(exif::kFocalLength, 43, 10)}, Nothing},
        {"white balance 0, automatic", {ShortEntry(exif::kWhiteBalance, 0)}, [](StillRecording& s) { s.whiteBalanceCode = 0; }},
        {"white balance 3", {ShortEntry(exif::kWhiteBalance, 3)}, [](StillRecording& s) { s.whiteBalanceCode = 3; }},
        {"program 0", {ShortEntry(exif::kExposureProgram, 0)}, Nothing},
        {"program 8", {ShortEntry(exif::kExposureProgram, 8)}, [](StillRecording& s) { s.exposureProgram = 8; }},
        {"bias -2/3", {SignedRationalEntry(exif::kExposureBiasValue, -2, 3)},
         [](StillRecording& s) { s.exposureBias = SignedRational{-2, 3}; }},
        {"bias 1/0", {SignedRationalEntry(exif::kExposureBiasValue, 1, 0)},
         [](StillRecording& s) { s.exposureBias = SignedRational{1, 0}; }},
        {"bias of the smallest numerator over -1", {SignedRationalEntry(exif::kExposureBiasValue, INT32_MIN, -1)},
         [](StillRecording& s) { s.exposureBias = SignedRational{INT32_MIN, -1}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh still holding only the date, so one case's values cannot
        // leak into the next.
        EXPECT_TRUE(Read(c.entries).still == DatedWith(c.values));
    }
}

// The host frame's shape decides otherShapeThanHostFrame. At 1920x1080, a 3840x2160 frame counts
// as the same shape and a 1440x1080 frame as another. With no size tags the picture is taken for
// 16:9, so a 640x480 frame differs.
TEST(ExifStandardTags, readTheModelWithoutBlanksAndMarkAPictureOfAnotherShapeThanTheHostFrame)
{
    const std::vector<ExifEntry> fullHd = {ShortEntry(exif::kPixelXDimension, 1920), ShortEntry(exif::kPixelYDimension, 1080)};
    const struct {
        const char* what;
        std::string model;
        std::vector<ExifEntry> entries;
        HostFrame frame;
        // An empty model reads as nullopt. Blanks around the name are trimmed, so "  CAM-1   "
        // reads as "CAM-1".
        std::optional<std::string> readModel;
        // A zero width leaves no picture size at all and marks no other shape, even against a
        // 1920x1080 frame.
        std::optional<PictureSize> pictureSize;
        bool otherShape;
    } cases[] = {
        {"same frame", "CAM-1", fullHd, {1920, 1080}, "CAM-1", PictureSize{1920, 1080}, false},
        {"same shape", "CAM-1", fullHd, {3840, 2160}, "CAM-1", PictureSize{1920, 1080}, false},
        {"another shape", "CAM-1", fullHd, {1440, 1080}, "CAM-1", PictureSize{1920, 1080}, true},
        {"frame size unknown", "CAM-1", fullHd, {}, "CAM-1", PictureSize{1920, 1080}, false},
        {"no size tags", "CAM-1", {}, {}, "CAM-1", kSizeWithoutDimensions, false},
        {"no size tags, a 4:3 frame", "CAM-1", {}, {640, 480}, "CAM-1", kSizeWithoutDimensions, true},
        {"a zero width", "CAM-1", {ShortEntry(exif::kPixelXDimension, 0)}, {1920, 1080}, "CAM-1", std::nullopt, false},
        {"blanks around the model", "  CAM-1   ", fullHd, {}, "CAM-1", PictureSize{1920, 1080}, false},
        {"no model", "", fullHd, {}, std::nullopt, PictureSize{1920, 1080}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StillRecording expected;
        expected.recorded = kDate;
        expected.model = c.readModel;
        expected.pictureSize = c.pictureSize;
        expected.otherShapeThanHostFrame = c.otherShape;
        EXPECT_TRUE(Read(c.entries, c.model, c.frame).still == expected);
    }
}

// At 4:3, a 4.3 mm lens gives 24 on the HX20V, but 26 at 16:9. A 50 mm lens gives 280, 279 or 281
// depending on the model. The 10 mm case, written as 100000000/10000000, gives 56, a fifth of 280.
// A recorded 35 mm value wins over any estimate, and digital zoom leaves the estimate unchanged.
TEST(ExifStandardTags, estimateThe35mmFocalLengthOfTheDscHxModelsFromTheLens)
{
    const std::vector<ExifEntry> fourThirds = {ShortEntry(exif::kPixelXDimension, 4896), ShortEntry(exif::kPixelYDimension, 3672)};
    const std::vector<ExifEntry> sixteenNinths = {ShortEntry(exif::kPixelXDimension, 4896), ShortEntry(exif::kPixelYDimension, 2752)};
    // Takes the base entries by value, so fourThirds and sixteenNinths stay unchanged for the
    // cases after.
    const auto with = [](std::vector<ExifEntry> entries, ExifEntry more) {
        entries.push_back(std::move(more));
        return entries;
    };
    const struct {
        const char* what;
        std::string model;
        std::vector<ExifEntry> entries;
        // nullopt where no estimate is made: a zero denominator, or a model outside the DSC-HX
        // rule.
        std::optional<std::uint16_t> focalLength35mm;
    } cases[] = {
        {"HX20V, 4:3", "DSC-HX20V", with(fourThirds, RationalEntry(exif::kFocalLength, 43, 10)), 24},
        {"HX20V, 16:9", "DSC-HX20V", with(sixteenNinths, RationalEntry(exif::kFocalLength, 43, 10)), 26},
        {"HX20V, 50 mm lens", "DSC-HX20V", with(fourThirds, RationalEntry(exif::kFocalLength, 500, 10)), 280},
        {"HX50V, 50 mm lens", "DSC-HX50V", with(fourThirds, RationalEntry(exif::kFocalLength, 500, 10)), 279},
        {"other HX, 50 mm lens", "DSC-HX9V", with(fourThirds, RationalEntry(exif::kFocalLength, 500, 10)), 281},
        {"no size tags count as 16:9", "DSC-HX9V", {RationalEntry(exif::kFocalLength, 500, 10)}, 306},
        {"with digital zoom", "DSC-HX20V",
         with(with(fourThirds, RationalEntry(exif::kFocalLength, 43, 10)), RationalEntry(exif::kDigitalZoomRatio, 3, 2)), 24},
        {"35 mm focal length recorded", "DSC-HX20V",
         with(with(fourThirds, RationalEntry(exif::kFocalLength, 43, 10)), ShortEntry(exif::kFocalLengthIn35mmFilm, 25)), 25},
        {"focal length without denominator", "DSC-HX20V", with(fourThirds, RationalEntry(exif::kFocalLength, 43, 0)), std::nullopt},
        {"a focal length whose product would wrap 32 bits", "DSC-HX20V",
         with(fourThirds, RationalEntry(exif::kFocalLength, 100000000, 10000000)), 56},
        {"another model", "DSC-W300", with(fourThirds, RationalEntry(exif::kFocalLength, 43, 10)), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the 35 mm value is compared, with the host frame left unknown.
        EXPECT_EQ(Read(c.entries, c.model).still.focalLength35mm, c.focalLength35mm);
    }
}

}  // namespace
}  // namespace lumetrak
