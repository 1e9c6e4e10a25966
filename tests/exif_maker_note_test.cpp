// What the maker notes of Sony still cameras and of Panasonic cameras set in a still's values,
// and the notes that set nothing. The lines made of these values are the still composer's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/RecordingData.h"
#include "fixtures/ExifBuilder.h"

namespace lumetrak {
namespace {

using namespace fixtures;

// Checks which values the maker notes of two makers add to a still read from a built Exif JPEG,
// and which notes add none. Each test wraps a MakerNote in an ExifStill, turns it into bytes with
// BuildExifStill, and reads them back through OpenStill or ReadExifBlock. It then compares the
// whole StillRecording with the standard tag values plus what a per-case Values function sets, so
// any field a note sets by mistake fails the comparison. Byte order, header text and the note's
// declared count vary between tests. kBehindMagic is the read position handed to ReadExifBlock.
constexpr std::int64_t kBehindMagic = 4;

// A still whose standard tags give an automatic white balance, the normal programme, model and
// picture size, with the maker note in its Exif IFD.
ExifStill StillWithMakerNote(MakerNote note, bool bigEndian = false)
{
    ExifStill still;
    still.bigEndian = bigEndian;
    still.ifd0 = {AsciiEntry(exif::kModel, "CAM-1"), AsciiEntry(exif::kDateTime, "2014:05:03 12:34:56")};
    // These four values are repeated in StandardValuesAnd, so a change here needs the same change
    // there, or every comparison in the file fails.
    still.exifIfd = std::vector<ExifEntry>{ShortEntry(exif::kWhiteBalance, 0), ShortEntry(exif::kExposureProgram, 2),
                                           ShortEntry(exif::kPixelXDimension, 5472), ShortEntry(exif::kPixelYDimension, 3648)};
    still.makerNote = std::move(note);
    return still;
}

// What a case's note sets; the standard tags' values stay as they are.
using Values = void (*)(StillRecording&);
// Passed where a case expects the note to set no field, so the expected record holds only the
// standard values.
void Nothing(StillRecording&) {}

// The values of StillWithMakerNote's standard tags, and what the note sets.
StillRecording StandardValuesAnd(Values noteValues)
{
    // Starts from a default record, so any field that neither this function nor noteValues sets
    // must stay empty in what the reader gives.
    StillRecording still;
    still.recorded = "2014:05:03 12:34:56";
    still.model = "CAM-1";
    still.whiteBalanceCode = 0;
    still.exposureProgram = 2;
    still.pictureSize = PictureSize{5472, 3648};
    // Runs after the standard values, so a case can overwrite one of them as well as add a maker
    // value.
    noteValues(still);
    return still;
}

// A reading that is not recognised is flagged here, but its still is still returned, so the
// caller's comparison fails as well and the trace shows both.
StillRecording Read(const ExifStill& still)
{
    const StillReading reading = OpenStill(BuildExifStill(still));
    EXPECT_TRUE(reading.recognised);
    return reading.still;
}

// Codes 15 and 5 give Flash and Daylight, while 16 and 2 leave makerWhiteBalance empty, so the
// code table has gaps as well as an upper end. Intelligent auto 0 leaves the field unset rather
// than false, and an empty IFD adds nothing.
TEST(MakerNote, sonyNoteSetsTheWhiteBalanceItNamesAndIntelligentAuto)
{
    const struct {
        const char* what;
        std::vector<ExifEntry> entries;
        Values values;
    } cases[] = {
        {"white balance 15", {LongEntry(exif::kSonyWhiteBalance, 15)},
         [](StillRecording& s) { s.makerWhiteBalance = WhiteBalance::Flash; }},
        {"white balance 16", {LongEntry(exif::kSonyWhiteBalance, 16)}, Nothing},
        {"white balance 2, a row without a name", {LongEntry(exif::kSonyWhiteBalance, 2)}, Nothing},
        {"intelligent auto, then white balance 5", {LongEntry(exif::kSonyIntelligentAuto, 1), LongEntry(exif::kSonyWhiteBalance, 5)},
         [](StillRecording& s) { s.intelligentAuto = true; s.makerWhiteBalance = WhiteBalance::Daylight; }},
        {"intelligent auto off", {LongEntry(exif::kSonyIntelligentAuto, 0)}, Nothing},
        {"an IFD without entries", {}, Nothing},
    };
    // operator== compares the whole record, so the reader must set exactly the fields a case lists
    // and no others.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Read(StillWithMakerNote(SonyMakerNote(c.entries))) == StandardValuesAnd(c.values));
    }
}

TEST(MakerNote, whiteBalanceOfTheMakerIsKeptWithoutTheStandardOne)
{
    ExifStill still = StillWithMakerNote(SonyMakerNote({LongEntry(exif::kSonyWhiteBalance, 5)}));
    // The first Exif IFD entry is kWhiteBalance, as StillWithMakerNote lists it, so this erase
    // removes only the standard white balance and leaves the note in place.
    still.exifIfd->erase(still.exifIfd->begin());
    const StillRecording values = Read(still);
    EXPECT_EQ(values.makerWhiteBalance, WhiteBalance::Daylight);
    EXPECT_FALSE(values.whiteBalanceCode.has_value());
}

// Stabiliser codes 2, 4 and 6 give on, 3 gives off and 1 sets nothing, so the field has three
// states. Noise reduction keeps any non-zero value as read, 5 included, and drops only 0. White
// balance 14 and 0 set nothing. The last case checks that all three tags combine in one note.
TEST(MakerNote, panasonicNoteSetsWhiteBalanceStabiliserAndNoiseReduction)
{
    const struct {
        const char* what;
        std::vector<ExifEntry> entries;
        Values values;
    } cases[] = {
        {"white balance 2", {ShortEntry(exif::kPanasonicWhiteBalance, 2)},
         [](StillRecording& s) { s.makerWhiteBalance = WhiteBalance::Daylight; }},
        {"white balance 13", {ShortEntry(exif::kPanasonicWhiteBalance, 13)},
         [](StillRecording& s) { s.makerWhiteBalance = WhiteBalance::ColourTemperature; }},
        {"white balance 14", {ShortEntry(exif::kPanasonicWhiteBalance, 14)}, Nothing},
        {"white balance 0, a row without a name", {ShortEntry(exif::kPanasonicWhiteBalance, 0)}, Nothing},
        {"stabiliser 2", {ShortEntry(exif::kPanasonicImageStabilisation, 2)}, [](StillRecording& s) { s.stabiliserOn = true; }},
        {"stabiliser 6", {ShortEntry(exif::kPanasonicImageStabilisation, 6)}, [](StillRecording& s) { s.stabiliserOn = true; }},
        {"stabiliser 3", {ShortEntry(exif::kPanasonicImageStabilisation, 3)}, [](StillRecording& s) { s.stabiliserOn = false; }},
        {"stabiliser 1", {ShortEntry(exif::kPanasonicImageStabilisation, 1)}, Nothing},
        {"noise reduction 1", {ShortEntry(exif::kPanasonicNoiseReduction, 1)}, [](StillRecording& s) { s.noiseReduction = 1; }},
        {"noise reduction 4", {ShortEntry(exif::kPanasonicNoiseReduction, 4)}, [](StillRecording& s) { s.noiseReduction = 4; }},
        {"noise reduction 0", {ShortEntry(exif::kPanasonicNoiseReduction, 0)}, Nothing},
        {"noise reduction 5, kept as read", {ShortEntry(exif::kPanasonicNoiseReduction, 5)},
         [](StillRecording& s) { s.noiseReduction = 5; }},
        {"all",
         {ShortEntry(exif::kPanasonicWhiteBalance, 3), ShortEntry(exif::kPanasonicImageStabilisation, 4),
          ShortEntry(exif::kPanasonicNoiseReduction, 2)},
         [](StillRecording& s) { s.makerWhiteBalance = WhiteBalance::Cloudy; s.stabiliserOn = true; s.noiseReduction = 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Read(StillWithMakerNote(PanasonicMakerNote(c.entries))) == StandardValuesAnd(c.values));
    }
}

// A SHORT lies in the first two bytes of the value field, as the standard tags' do.
TEST(MakerNote, readsTheNotesShortValuesInEitherByteOrder)
{
    const MakerNote panasonic = PanasonicMakerNote({ShortEntry(exif::kPanasonicWhiteBalance, 2),
                                                    ShortEntry(exif::kPanasonicImageStabilisation, 2),
                                                    ShortEntry(exif::kPanasonicNoiseReduction, 1)});
    // Sony's tags are written as SHORT here, unlike the LONG entries of the first Sony test, so
    // both widths must give the same values.
    const MakerNote sony = SonyMakerNote({ShortEntry(exif::kSonyIntelligentAuto, 1), ShortEntry(exif::kSonyWhiteBalance, 5)});
    // The same notes in II and MM must give identical records.
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        EXPECT_TRUE(Read(StillWithMakerNote(panasonic, bigEndian)) == StandardValuesAnd([](StillRecording& s) {
                        s.makerWhiteBalance = WhiteBalance::Daylight;
                        s.stabiliserOn = true;
                        s.noiseReduction = 1;
                    }));
        EXPECT_TRUE(Read(StillWithMakerNote(sony, bigEndian)) == StandardValuesAnd([](StillRecording& s) {
                        s.intelligentAuto = true;
                        s.makerWhiteBalance = WhiteBalance::Daylight;
                    }));
    }
}

// The four bytes are read as one integer in the file's byte order; see the worked values in the
// next test.
ExifEntry FirmwareEntry(std::vector<std::uint8_t> bytes) { return UndefinedEntry(exif::kPanasonicFirmwareVersion, bytes); }

ExifEntry LensEntry(const std::string& lens) { return AsciiEntry(exif::kPanasonicLensType, lens); }

// Firmware bytes 00 01 02 03 give 0x03020100 in an II file and 0x00010203 in an MM file; bytes 00
// 21 03 00 in II give 0x00032100. Four zero bytes set nothing. The lens loses its trailing blanks.
// A one-byte lens text, or one whose offset lies past the file, sets nothing. A count with its
// upper bits set still gives the whole text.
TEST(MakerNote, panasonicNoteSetsTheFirmwareVersionInTheFilesByteOrderAndTheLens)
{
    const struct {
        const char* what;
        bool bigEndian;
        std::vector<ExifEntry> entries;
        Values values;
    } cases[] = {
        {"firmware 00 01 02 03", false, {FirmwareEntry({0, 1, 2, 3})}, [](StillRecording& s) { s.firmwareVersion = 0x03020100; }},
        {"firmware 00 01 02 03, big-endian", true, {FirmwareEntry({0, 1, 2, 3})},
         [](StillRecording& s) { s.firmwareVersion = 0x00010203; }},
        {"firmware 0", false, {FirmwareEntry({0, 0, 0, 0})}, Nothing},
        {"firmware and lens, without the lens's blanks", false, {FirmwareEntry({0, 0x21, 3, 0}), LensEntry("LENS 14-42   ")},
         [](StillRecording& s) { s.firmwareVersion = 0x00032100; s.lens = "LENS 14-42"; }},
        {"a lens text of one byte", false, {RawEntry(exif::kPanasonicLensType, tiff::kAscii, 1, 0x41)}, Nothing},
        {"a short lens text in place", false, {LensEntry("G1")}, [](StillRecording& s) { s.lens = "G1"; }},
        {"a lens text past the end of the file", false, {RawEntry(exif::kPanasonicLensType, tiff::kAscii, 20, 0xFFFFFF00)}, Nothing},
        {"a lens count whose upper bits are set", false,
         {[] { ExifEntry lens = LensEntry("LENS"); lens.count |= 0xFFFF0000; return lens; }()},
         [](StillRecording& s) { s.lens = "LENS"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Read(StillWithMakerNote(PanasonicMakerNote(c.entries), c.bigEndian)) == StandardValuesAnd(c.values));
    }
}

TEST(MakerNote, panasonicFirmwareInAClipsExifBlockReachesTheCameraLine)
{
    const ExifStill still = StillWithMakerNote(PanasonicMakerNote({FirmwareEntry({0, 1, 2, 3})}));
    // The last argument reads the block as part of a clip, which leaves out the picture size.
    const ExifBlockReading block = ReadExifBlock(BuildExifStill(still), kBehindMagic, false, true);
    ASSERT_TRUE(block.accepted);
    StillRecording expected = StandardValuesAnd([](StillRecording& s) { s.firmwareVersion = 0x03020100; });
    // A clip's Exif block gives no picture size, so the expected record drops the size that
    // StandardValuesAnd sets.
    expected.pictureSize.reset();
    EXPECT_TRUE(block.still == expected);
    // The firmware 0x03020100 reaches the camera line as fw102, two blanks behind the model.
    EXPECT_EQ(block.Camera(), L"CAM-1  fw102");
}

MakerNote NoteWithHeader(const std::string& header, std::vector<ExifEntry> entries)
{
    MakerNote note;
    // Copies at most header.size() bytes and cuts a longer text; header bytes past a shorter text
    // keep the MakerNote default.
    std::copy_n(header.begin(), std::min(header.size(), note.header.size()), note.header.begin());
    note.entries = std::move(entries);
    return note;
}

TEST(MakerNote, aNoteOfAnotherMakerOrWithAnInexactHeaderChangesNothing)
{
    // Both makers' tags are present, so a header taken for either maker would set a value and fail
    // the comparison.
    const std::vector<ExifEntry> entries = {ShortEntry(exif::kPanasonicWhiteBalance, 2), LongEntry(exif::kSonyWhiteBalance, 5),
                                            FirmwareEntry({0, 1, 2, 3})};
    // The first header holds NUL bytes, so it is built with an explicit length of 11; built from
    // the literal alone, it would stop at the first NUL. The other headers differ from a maker's
    // name in case, in length or in trailing characters.
    const std::string headers[] = {std::string("OLYMPUS\0II\0", 11), "Panasonic2", "SONY DSC", "sony dsc ", "Panasoni"};
    for (const std::string& header : headers) {
        SCOPED_TRACE(header);
        EXPECT_TRUE(Read(StillWithMakerNote(NoteWithHeader(header, entries))) == StandardValuesAnd(Nothing));
    }
}

TEST(MakerNote, readsTheEntriesThatLieInsideTheNoteWhateverItsCount)
{
    // A 12-byte header, a 2-byte entry count and one 12-byte entry make 26. A count of 26 covers
    // only the first entry, and 26 + 11 = 37 still ends one byte short of the second entry.
    // 0xFFFFFFFF reaches past the file, yet both entries inside it are read. 0 covers neither
    // entry.
    constexpr std::uint32_t kHeaderAndFirstEntry = 12 + 2 + 12;
    const struct {
        std::uint32_t count;
        Values values;
    } cases[] = {
        {kHeaderAndFirstEntry, [](StillRecording& s) { s.intelligentAuto = true; }},
        {kHeaderAndFirstEntry + 11, [](StillRecording& s) { s.intelligentAuto = true; }},
        {0xFFFFFFFF, [](StillRecording& s) { s.intelligentAuto = true; s.makerWhiteBalance = WhiteBalance::Daylight; }},
        {0, Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        MakerNote note = SonyMakerNote({LongEntry(exif::kSonyIntelligentAuto, 1), LongEntry(exif::kSonyWhiteBalance, 5)});
        // Only the declared count changes; the entries themselves stay in the built file.
        note.count = c.count;
        EXPECT_TRUE(Read(StillWithMakerNote(note)) == StandardValuesAnd(c.values));
    }
}

}  // namespace
}  // namespace lumetrak
