// What the maker notes of Sony still cameras and of Panasonic cameras add to a still's settings
// and camera lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/RecordingData.h"
#include "fixtures/ExifBuilder.h"

namespace lumetrak {
namespace {

using namespace fixtures;

constexpr std::int64_t kBehindMagic = 4;

// A still whose standard tags give the settings line "WBauto AutoExp" and the camera line
// "CAM-1   5472x3648", with the maker note in its Exif IFD.
ExifStill StillWithMakerNote(MakerNote note, bool bigEndian = false)
{
    ExifStill still;
    still.bigEndian = bigEndian;
    still.ifd0 = {AsciiEntry(exif::kModel, "CAM-1"), AsciiEntry(exif::kDateTime, "2014:05:03 12:34:56")};
    still.exifIfd = std::vector<ExifEntry>{ShortEntry(exif::kWhiteBalance, 0), ShortEntry(exif::kExposureProgram, 2),
                                           ShortEntry(exif::kPixelXDimension, 5472), ShortEntry(exif::kPixelYDimension, 3648)};
    still.makerNote = std::move(note);
    return still;
}

StillReading Read(const ExifStill& still)
{
    const StillReading reading = OpenStill(BuildExifStill(still));
    EXPECT_TRUE(reading.recognised);
    return reading;
}

TEST(MakerNote, sonyNoteNamesTheWhiteBalanceAndMarksIntelligentAuto)
{
    const struct {
        const char* what;
        std::vector<ExifEntry> entries;
        const wchar_t* settings;
    } cases[] = {
        {"white balance 15", {LongEntry(exif::kSonyWhiteBalance, 15)}, L"WBflsh AutoExp"},
        {"white balance 16", {LongEntry(exif::kSonyWhiteBalance, 16)}, L"WBauto AutoExp"},
        {"white balance 2, a row without a name", {LongEntry(exif::kSonyWhiteBalance, 2)}, L"WBauto AutoExp"},
        {"intelligent auto, then white balance 5",
         {LongEntry(exif::kSonyIntelligentAuto, 1), LongEntry(exif::kSonyWhiteBalance, 5)}, L"WBdayL AutoExp iA"},
        {"intelligent auto off", {LongEntry(exif::kSonyIntelligentAuto, 0)}, L"WBauto AutoExp"},
        {"an IFD without entries", {}, L"WBauto AutoExp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StillReading record = Read(StillWithMakerNote(SonyMakerNote(c.entries)));
        EXPECT_EQ(record.lines.settings, c.settings);
        EXPECT_EQ(record.Camera(), L"CAM-1   5472x3648");
    }
}

// The maker's white balance stands where the standard one would, and the rest of the line stays
// whole (it once replaced the line's first six characters: " AutoExp" became "WBdayLxp").
TEST(MakerNote, whiteBalanceOfTheMakerStandsFirstEvenWithoutTheStandardOne)
{
    ExifStill still = StillWithMakerNote(SonyMakerNote({LongEntry(exif::kSonyWhiteBalance, 5)}));
    still.exifIfd->erase(still.exifIfd->begin());  // no standard white balance: " AutoExp"
    const StillReading reading = Read(still);
    EXPECT_EQ(reading.still.makerWhiteBalance, WhiteBalance::Daylight);
    EXPECT_FALSE(reading.still.whiteBalanceCode.has_value());
    EXPECT_EQ(reading.lines.settings, L"WBdayL AutoExp");
}

TEST(MakerNote, panasonicNoteAddsStabiliserNoiseReductionAndWhiteBalanceToTheSettings)
{
    const struct {
        const char* what;
        std::vector<ExifEntry> entries;
        const wchar_t* settings;
    } cases[] = {
        {"white balance 2", {ShortEntry(exif::kPanasonicWhiteBalance, 2)}, L"WBdayL AutoExp"},
        {"white balance 13", {ShortEntry(exif::kPanasonicWhiteBalance, 13)}, L"WBkelv AutoExp"},
        {"white balance 14", {ShortEntry(exif::kPanasonicWhiteBalance, 14)}, L"WBauto AutoExp"},
        {"white balance 0, a row without a name", {ShortEntry(exif::kPanasonicWhiteBalance, 0)}, L"WBauto AutoExp"},
        {"stabiliser 2", {ShortEntry(exif::kPanasonicImageStabilisation, 2)}, L"WBauto AutoExp StyOn "},
        {"stabiliser 6", {ShortEntry(exif::kPanasonicImageStabilisation, 6)}, L"WBauto AutoExp StyOn "},
        {"stabiliser 3", {ShortEntry(exif::kPanasonicImageStabilisation, 3)}, L"WBauto AutoExp StyOff"},
        {"stabiliser 1", {ShortEntry(exif::kPanasonicImageStabilisation, 1)}, L"WBauto AutoExp"},
        {"noise reduction 1", {ShortEntry(exif::kPanasonicNoiseReduction, 1)}, L"WBauto AutoExp  NR-1"},
        {"noise reduction 4", {ShortEntry(exif::kPanasonicNoiseReduction, 4)}, L"WBauto AutoExp  NR+2"},
        {"noise reduction 0", {ShortEntry(exif::kPanasonicNoiseReduction, 0)}, L"WBauto AutoExp"},
        {"noise reduction 5", {ShortEntry(exif::kPanasonicNoiseReduction, 5)}, L"WBauto AutoExp"},
        {"all, in the order met",
         {ShortEntry(exif::kPanasonicWhiteBalance, 3), ShortEntry(exif::kPanasonicImageStabilisation, 4),
          ShortEntry(exif::kPanasonicNoiseReduction, 2)},
         L"WBclou AutoExp StyOn   NR+1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(StillWithMakerNote(PanasonicMakerNote(c.entries))).lines.settings, c.settings);
    }
}

ExifEntry FirmwareEntry(std::vector<std::uint8_t> bytes) { return UndefinedEntry(exif::kPanasonicFirmwareVersion, bytes); }

ExifEntry LensEntry(const std::string& lens) { return AsciiEntry(exif::kPanasonicLensType, lens); }

TEST(MakerNote, panasonicNotePutsFirmwareBehindTheModelNameAndTheLensLast)
{
    const struct {
        const char* what;
        bool bigEndian;
        std::vector<ExifEntry> entries;
        const wchar_t* camera;
    } cases[] = {
        {"firmware 00 01 02 03", false, {FirmwareEntry({0, 1, 2, 3})}, L"CAM-1  fw102   5472x3648"},
        {"firmware 00 01 02 03, big-endian", true, {FirmwareEntry({0, 1, 2, 3})}, L"CAM-1  fw201   5472x3648"},
        {"firmware 0", false, {FirmwareEntry({0, 0, 0, 0})}, L"CAM-1   5472x3648"},
        {"firmware and lens", false, {FirmwareEntry({0, 0x21, 3, 0}), LensEntry("LENS 14-42   ")},
         L"CAM-1  fw123   5472x3648  LENS 14-42"},
        {"a lens text of one byte", false, {RawEntry(exif::kPanasonicLensType, tiff::kAscii, 1, 0x41)}, L"CAM-1   5472x3648"},
        {"a short lens text in place", false, {LensEntry("G1")}, L"CAM-1   5472x3648  G1"},
        {"a lens text past the end of the file", false, {RawEntry(exif::kPanasonicLensType, tiff::kAscii, 20, 0xFFFFFF00)},
         L"CAM-1   5472x3648"},
        {"a lens count whose upper bits are set", false,
         {[] { ExifEntry lens = LensEntry("LENS"); lens.count |= 0xFFFF0000; return lens; }()}, L"CAM-1   5472x3648  LENS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(StillWithMakerNote(PanasonicMakerNote(c.entries), c.bigEndian)).Camera(), c.camera);
    }
}

TEST(MakerNote, panasonicFirmwareInAClipsExifBlockFollowsTheModelName)
{
    const ExifStill still = StillWithMakerNote(PanasonicMakerNote({FirmwareEntry({0, 1, 2, 3})}));
    const ExifBlockReading block = ReadExifBlock(BuildExifStill(still), kBehindMagic, false, true);
    ASSERT_TRUE(block.accepted);
    EXPECT_EQ(block.Camera(), L"CAM-1  fw102");
}

MakerNote NoteWithHeader(const std::string& header, std::vector<ExifEntry> entries)
{
    MakerNote note;
    std::copy_n(header.begin(), std::min(header.size(), note.header.size()), note.header.begin());
    note.entries = std::move(entries);
    return note;
}

TEST(MakerNote, aNoteOfAnotherMakerOrWithAnInexactHeaderChangesNothing)
{
    const std::vector<ExifEntry> entries = {ShortEntry(exif::kPanasonicWhiteBalance, 2), LongEntry(exif::kSonyWhiteBalance, 5),
                                            FirmwareEntry({0, 1, 2, 3})};
    const std::string headers[] = {std::string("OLYMPUS\0II\0", 11), "Panasonic2", "SONY DSC", "sony dsc ", "Panasoni"};
    for (const std::string& header : headers) {
        SCOPED_TRACE(header);
        const StillReading record = Read(StillWithMakerNote(NoteWithHeader(header, entries)));
        EXPECT_EQ(record.lines.settings, L"WBauto AutoExp");
        EXPECT_EQ(record.Camera(), L"CAM-1   5472x3648");
    }
}

TEST(MakerNote, readsTheEntriesThatLieInsideTheNoteWhateverItsCount)
{
    constexpr std::uint32_t kHeaderAndFirstEntry = 12 + 2 + 12;
    const struct {
        std::uint32_t count;
        const wchar_t* settings;
    } cases[] = {
        {kHeaderAndFirstEntry, L"WBauto AutoExp iA"},
        {kHeaderAndFirstEntry + 11, L"WBauto AutoExp iA"},
        {0xFFFFFFFF, L"WBdayL AutoExp iA"},
        {0, L"WBauto AutoExp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        MakerNote note = SonyMakerNote({LongEntry(exif::kSonyIntelligentAuto, 1), LongEntry(exif::kSonyWhiteBalance, 5)});
        note.count = c.count;
        EXPECT_EQ(Read(StillWithMakerNote(note)).lines.settings, c.settings);
    }
}

}  // namespace
}  // namespace lumetrak
