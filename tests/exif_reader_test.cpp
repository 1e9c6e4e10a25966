// Finding the Exif block of a JPEG still and walking its IFDs: byte orders, the JFIF segment in
// front, the headers that are refused, and files whose offsets, counts or links are not to be
// trusted.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>
#include <variant>
#include <memory>

#include "SaneLines.h"
#include "reading/Clip.h"
#include "core/ClipSource.h"
#include "core/RecordingData.h"
#include "fixtures/ExifBuilder.h"

namespace lumetrak {
namespace {

using namespace fixtures;

// Tests reading the Exif block of a JPEG still. The reader finds the block behind SOI or a JFIF
// APP0, walks IFD0 and the Exif and GPS IFDs in either byte order, chooses between dates, and
// refuses or trims what it cannot read. Most tests build a file from an ExifStill with
// BuildExifStill, change one thing, and read it through OpenStill, ReadExifBlock or a Clip. They
// compare the whole StillRecording with CameraStillValues or a smaller record. The last tests feed
// seeded noise, single damaged bytes and truncated files, and each result must be a refusal or
// sane lines. kBehindMagic is the read position given to ReadExifBlock.
constexpr std::int64_t kBehindMagic = 4;
// What a still that records no pixel dimensions is taken for.
constexpr PictureSize kSizeWithoutDimensions{16, 9};

// A still from a camera that writes the usual tags: IFD0 with model and date, an Exif IFD with
// the exposure.
ExifStill CameraStill(bool bigEndian)
{
    ExifStill still;
    still.bigEndian = bigEndian;
    still.ifd0 = {AsciiEntry(exif::kModel, "DSC-HX20V"), AsciiEntry(exif::kDateTime, "2014:05:03 12:34:56")};
    // CameraStillValues repeats every value here; the pixel sizes are written as LONG and read
    // into one PictureSize.
    still.exifIfd = std::vector<ExifEntry>{
        RationalEntry(exif::kExposureTime, 10, 1250),
        RationalEntry(exif::kFNumber, 56, 10),
        ShortEntry(exif::kExposureProgram, 2),
        ShortEntry(exif::kIsoSpeedRatings, 200),
        SignedRationalEntry(exif::kExposureBiasValue, 1, 3),
        LongEntry(exif::kPixelXDimension, 4896),
        LongEntry(exif::kPixelYDimension, 3672),
        ShortEntry(exif::kWhiteBalance, 0),
        ShortEntry(exif::kFocalLengthIn35mmFilm, 28),
    };
    return still;
}

// What the camera still holds, as the tags write it.
StillRecording CameraStillValues()
{
    // The rationals stay unreduced (10/1250 and 56/10), as stored, and are only reduced on the
    // display line.
    StillRecording values;
    values.recorded = "2014:05:03 12:34:56";
    values.model = "DSC-HX20V";
    values.exposureTime = Rational{10, 1250};
    values.fNumber = Rational{56, 10};
    values.exposureProgram = 2;
    values.isoSpeed = 200;
    values.exposureBias = SignedRational{1, 3};
    values.pictureSize = PictureSize{4896, 3672};
    values.whiteBalanceCode = 0;
    values.focalLength35mm = 28;
    return values;
}

// Only the date: what a block gives whose other values could not be read.
StillRecording DateOnly(const std::string& recorded)
{
    // Every field except the date stays at its default, so comparing with this record also checks
    // that nothing else was read.
    StillRecording values;
    values.recorded = recorded;
    return values;
}

void ExpectCameraStillLines(const StillReading& record)
{
    // On the exposure line, 10/1250 s shows as 1/125 and 56/10 as F5.6, followed by the ISO value
    // and the 35 mm focal length.
    EXPECT_TRUE(record.still == CameraStillValues());
    // The composer's tables test the lines; this one, that the values reach them.
    EXPECT_EQ(record.lines.exposure, L"1/125 F5.6 ISO200 28mm");
}

TEST(ExifReader, readsTheSameValuesFromALittleEndianAndABigEndianStill)
{
    // Both byte orders must give the same record and the same exposure line.
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        const StillReading reading = OpenStill(BuildExifStill(CameraStill(bigEndian)));
        ASSERT_TRUE(reading.recognised);
        ExpectCameraStillLines(reading);
    }
}

TEST(ExifReader, findsTheExifBlockBehindAJfifSegment)
{
    ExifStill still = CameraStill(false);
    // A JFIF APP0 segment now comes before APP1, so the reader must step over one segment to reach
    // the Exif block.
    still.app0First = true;
    const StillReading reading = OpenStill(BuildExifStill(still));
    ASSERT_TRUE(reading.recognised);
    ExpectCameraStillLines(reading);
}

// A file that can be opened once: a reader that came back to it would fail.
class OpenedOnceSource final : public ClipSource {
public:
    explicit OpenedOnceSource(std::vector<std::uint8_t> bytes) : memory_(std::move(bytes)) {}
    // opens_ counts every call, so only the first Open can succeed, even after a Close.
    bool Open() override { return opens_++ == 0 && memory_.Open(); }
    void Close() override { memory_.Close(); }
    bool IsOpen() const override { return memory_.IsOpen(); }
    std::int64_t Size() const override { return memory_.Size(); }
    std::size_t ReadAt(std::int64_t offset, std::uint8_t* destination, std::size_t count) override
    {
        return memory_.ReadAt(offset, destination, count);
    }

private:
    MemoryClipSource memory_;
    // Never reset, so a reader that closes and reopens the source gets a failure.
    int opens_ = 0;
};

// Clip::Open must read the still and close the source again. LinesOfFrame then answers for frame
// 10 with the still's lines, and the source stays closed, so the lines come from what was already
// read.
TEST(ExifReader, takesAStillForAClipOnceAndNeverReopensIt)
{
    OpenedOnceSource source(BuildExifStill(CameraStill(false)));
    auto opened = Clip::Open(source, HostFacts{});
    auto* clip = std::get_if<std::unique_ptr<Clip>>(&opened);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ((*clip)->Kind(), ClipKind::Still);
    EXPECT_FALSE(source.IsOpen());
    const FrameLines shown = (*clip)->LinesOfFrame(10, false);
    EXPECT_EQ(shown.outcome, FrameLines::Outcome::Shown);
    EXPECT_EQ(shown.lines, (*clip)->StillLines());
    EXPECT_FALSE(source.IsOpen());
}

TEST(ExifReader, refusesAJfifStillWithoutExif)
{
    // APP0, then the quantisation table, as a picture editor writes it.
    const std::vector<std::uint8_t> jfif = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0,
                                            0xFF, 0xDB, 0x00, 0x43, 0x00, 0xFF, 0xD9};
    // A JFIF APP0 followed by a marker other than APP1 is not recognised; the RefusedBlocks list
    // checks the same case on a built file.
    EXPECT_FALSE(OpenStill(jfif).recognised);
}

struct RefusedBlock {
    const char* what;
    ExifStill still;
};

// Starts from the accepted camera still, so each refused case differs from a readable file only by
// what its lambda changes.
ExifStill Damaged(void (*damage)(ExifStill&))
{
    ExifStill still = CameraStill(false);
    damage(still);
    return still;
}

std::vector<RefusedBlock> RefusedBlocks()
{
    // APP1 lengths of 8 and 0 are refused, and so is one of 0xFFF0 that runs past the file. One
    // wrong signature byte, magic 43 in either byte order, a missing date, an empty IFD0, and an
    // IFD0 offset or date text past the end are refused too.
    return {
        {"a JFIF segment followed by another marker than APP1",
         Damaged([](ExifStill& s) { s.app0First = true; s.markerAfterApp0 = 0xFFDB; })},
        {"an APP1 segment of length 8", Damaged([](ExifStill& s) { s.app1Length = 8; })},
        {"an APP1 segment of length 0", Damaged([](ExifStill& s) { s.app1Length = 0; })},
        {"an APP1 segment longer than the file (a still cut short)", Damaged([](ExifStill& s) { s.app1Length = 0xFFF0; })},
        {"the signature Exif 00 01", Damaged([](ExifStill& s) { s.signature[5] = 1; })},
        {"the signature Exiv 00 00", Damaged([](ExifStill& s) { s.signature[3] = 'v'; })},
        {"magic 43", Damaged([](ExifStill& s) { s.magic = 43; })},
        {"magic 43 in a big-endian file", Damaged([](ExifStill& s) { s.bigEndian = true; s.magic = 43; })},
        {"no DateTime or DateTimeOriginal", Damaged([](ExifStill& s) { s.ifd0 = {AsciiEntry(exif::kModel, "X")}; })},
        {"an IFD0 without entries, pointing at no Exif IFD",
         Damaged([](ExifStill& s) { s.ifd0.clear(); s.exifIfd.reset(); })},
        {"an IFD0 offset past the end of the file", Damaged([](ExifStill& s) { s.ifd0Offset = 0x7FFFFFF0; })},
        {"a DateTime whose text lies past the end of the file",
         Damaged([](ExifStill& s) { s.ifd0 = {RawEntry(exif::kDateTime, tiff::kAscii, 20, 0x10000000)}; })},
    };
}

// On refusal, the read position must be back at kBehindMagic and the record must be empty;
// OpenStill must then also refuse the same bytes.
TEST(ExifReader, refusesABlockItCannotReadAndLeavesTheReadPositionBehindTheMagic)
{
    for (const RefusedBlock& refused : RefusedBlocks()) {
        SCOPED_TRACE(refused.what);
        const std::vector<std::uint8_t> bytes = BuildExifStill(refused.still);
        const ExifBlockReading block = ReadExifBlock(bytes, kBehindMagic, refused.still.app0First, false);
        EXPECT_FALSE(block.accepted);
        EXPECT_EQ(block.readPosition, kBehindMagic);
        EXPECT_TRUE(block.still == StillRecording{});
        EXPECT_FALSE(OpenStill(bytes).recognised);
    }
}

TEST(ExifReader, takesTheDateTimeOriginalOfTheExifIfdOverTheDateTimeOfIfd0)
{
    ExifStill still = CameraStill(false);
    // A DateTimeOriginal in the Exif IFD wins over the DateTime in IFD0.
    still.exifIfd->push_back(AsciiEntry(exif::kDateTimeOriginal, "2013:01:02 03:04:05"));
    EXPECT_EQ(OpenStill(BuildExifStill(still)).still.recorded, "2013:01:02 03:04:05");
}

TEST(ExifReader, takesTheDateMetLastWhenOneIfdHoldsBoth)
{
    ExifStill still = CameraStill(false);
    // Both dates are in IFD0 with the original first, and the DateTime met later is kept, so
    // within one IFD the order decides and the tag does not.
    still.ifd0 = {AsciiEntry(exif::kDateTimeOriginal, "2013:01:02 03:04:05"), AsciiEntry(exif::kDateTime, "2014:05:03 12:34:56")};
    EXPECT_EQ(OpenStill(BuildExifStill(still)).still.recorded, "2014:05:03 12:34:56");
}

TEST(ExifReader, readsA16BitValueFromTheFirstTwoBytesOfTheValueFieldInEitherByteOrder)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        ExifStill still = CameraStill(bigEndian);
        // Only the ISO entry remains, as a SHORT, so in MM the value must come from the first two
        // bytes of the four-byte field.
        still.exifIfd = std::vector<ExifEntry>{ShortEntry(exif::kIsoSpeedRatings, 200)};
        EXPECT_EQ(OpenStill(BuildExifStill(still)).still.isoSpeed, 200);
    }
}

TEST(ExifReader, readsAPictureSizeStoredAsLongWholeInABigEndianFile)
{
    ExifStill still = CameraStill(true);
    // 70000 needs more than 16 bits, so the width is read as a LONG, while the height is a SHORT
    // in the same IFD.
    still.exifIfd = std::vector<ExifEntry>{LongEntry(exif::kPixelXDimension, 70000), ShortEntry(exif::kPixelYDimension, 3000)};
    EXPECT_EQ(OpenStill(BuildExifStill(still)).still.pictureSize, (PictureSize{70000, 3000}));
}

TEST(ExifReader, keepsNoExposureProgramAbove8)
{
    ExifStill still = CameraStill(false);
    still.ifd0.push_back(ShortEntry(exif::kExposureProgram, 3));
    // IFD0 gives programme 3 and the Exif IFD gives 9. The 9 is dropped and the 3 stays, so a
    // value above 8 does not overwrite an earlier valid one.
    still.exifIfd = std::vector<ExifEntry>{ShortEntry(exif::kExposureProgram, 9)};
    EXPECT_EQ(OpenStill(BuildExifStill(still)).still.exposureProgram, 3);
}

TEST(ExifReader, recognisesADateWithCountZeroButReadsNothingElse)
{
    ExifStill still = CameraStill(false);
    // ifd0[1] is the DateTime. With count 0 the block is still recognised, but the record is empty
    // and every line, camera included, is blank.
    still.ifd0[1].count = 0;
    const StillReading reading = OpenStill(BuildExifStill(still));
    EXPECT_TRUE(reading.recognised);
    EXPECT_TRUE(reading.still == StillRecording{});
    EXPECT_EQ(reading.lines.date + reading.lines.settings + reading.lines.exposure + reading.Camera(), L"");
}

TEST(ExifReader, leavesOutEveryValueWhoseOffsetPointsPastTheEndOfTheFile)
{
    // Every entry except the date points far past the end of the built file, including the Exif,
    // GPS and maker-note offsets.
    constexpr std::uint32_t kPastTheEnd = 0xFFFFFF00;
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        ExifStill still;
        still.bigEndian = bigEndian;
        still.ifd0 = {
            AsciiEntry(exif::kDateTime, "2014:05:03 12:34:56"),
            RawEntry(exif::kModel, tiff::kAscii, 12, kPastTheEnd),
            RawEntry(exif::kExposureTime, tiff::kRational, 1, kPastTheEnd),
            RawEntry(exif::kFNumber, tiff::kRational, 1, kPastTheEnd),
            RawEntry(exif::kExposureBiasValue, tiff::kSignedRational, 1, kPastTheEnd),
            RawEntry(exif::kFocalLength, tiff::kRational, 1, kPastTheEnd),
            RawEntry(exif::kDigitalZoomRatio, tiff::kRational, 1, kPastTheEnd),
            RawEntry(exif::kMakerNote, tiff::kUndefined, 100, kPastTheEnd),
            RawEntry(exif::kGpsIfdPointer, tiff::kLong, 1, kPastTheEnd),
            RawEntry(exif::kExifIfdPointer, tiff::kLong, 1, kPastTheEnd),
        };
        const StillReading reading = OpenStill(BuildExifStill(still));
        ASSERT_TRUE(reading.recognised);
        StillRecording expected = DateOnly("2014:05:03 12:34:56");
        // No readable pixel dimensions remain, so the still takes the 16x9 fallback size.
        expected.pictureSize = kSizeWithoutDimensions;
        EXPECT_TRUE(reading.still == expected);
        EXPECT_FALSE(reading.lines.gpsShown);
    }
}

// IFD0 at 8; with n entries the Exif IFD follows at 8 + 2 + 12 n + 4.
std::uint32_t ExifIfdPosition(std::size_t ifd0Entries) { return static_cast<std::uint32_t>(8 + 2 + 12 * ifd0Entries + 4); }

TEST(ExifReader, endsTheWalkAtAnIfdThatPointsBackAtItselfOrAtIfd0)
{
    ExifStill backToIfd0;
    // Both IFD pointers lead back to offset 8, IFD0 itself.
    backToIfd0.ifd0 = {AsciiEntry(exif::kDateTime, "2014:05:03 12:34:56"), RawEntry(exif::kExifIfdPointer, tiff::kLong, 1, 8),
                       RawEntry(exif::kGpsIfdPointer, tiff::kLong, 1, 8)};

    ExifStill backToItself;
    backToItself.ifd0 = {AsciiEntry(exif::kDateTime, "2014:05:03 12:34:56")};
    // With the pointer to the Exif IFD, IFD0 has two entries, so the Exif IFD starts at 8 + 2 + 24
    // + 4 = 38, and its own pointers lead to 38 again.
    backToItself.exifIfd = std::vector<ExifEntry>{
        ShortEntry(exif::kIsoSpeedRatings, 100),
        RawEntry(exif::kExifIfdPointer, tiff::kLong, 1, ExifIfdPosition(2)),
        RawEntry(exif::kGpsIfdPointer, tiff::kLong, 1, ExifIfdPosition(2)),
    };

    for (const ExifStill& still : {backToIfd0, backToItself}) {
        const StillReading reading = OpenStill(BuildExifStill(still));
        ASSERT_TRUE(reading.recognised);
        EXPECT_EQ(reading.still.recorded, "2014:05:03 12:34:56");
        EXPECT_FALSE(reading.still.gps.has_value());
    }
    // The ISO value from the looping IFD is still read.
    EXPECT_EQ(OpenStill(BuildExifStill(backToItself)).still.isoSpeed, 100);
}

TEST(ExifReader, cutsATextAtTheWorkingBufferAndTrustsNoCountOfFourBillion)
{
    // 200 characters, longer than the reader keeps.
    const std::string longModel(200, 'M');
    for (const std::uint32_t count : {201u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        ExifStill still = CameraStill(false);
        still.exifIfd.reset();
        still.ifd0[0] = AsciiEntry(exif::kModel, longModel);
        // 201 is one more than the text's length, and 0xFFFFFFFF is a count no file could hold.
        still.ifd0[0].count = count;
        const StillReading reading = OpenStill(BuildExifStill(still));
        ASSERT_TRUE(reading.recognised);
        // Both counts give the first 103 characters: the text is cut at the working buffer, and
        // the huge count neither causes a refusal nor is followed.
        EXPECT_EQ(reading.still.model, std::string(103, 'M'));
    }
}

TEST(ExifReader, readsAnExifBlockInsideAClipWithoutItsPictureSize)
{
    const std::vector<std::uint8_t> bytes = BuildExifStill(CameraStill(false));
    // The last argument reads the block as part of a clip, so the picture size is left out of the
    // record.
    const ExifBlockReading block = ReadExifBlock(bytes, kBehindMagic, false, true);
    ASSERT_TRUE(block.accepted);
    StillRecording expected = CameraStillValues();
    expected.pictureSize.reset();
    EXPECT_TRUE(block.still == expected);
}

// Deterministic on every platform: the standard engine, not the standard distributions.
std::vector<std::uint8_t> NoiseBytes(std::mt19937& engine, std::size_t count)
{
    // Each byte takes the low 8 bits of one 32-bit engine output.
    std::vector<std::uint8_t> bytes(count);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(engine() & 0xFF);
    return bytes;
}

TEST(ExifReader, refusesGarbageBehindAnExifHeaderWithoutReadingOutsideTheFile)
{
    // The fixed seed makes every round repeat exactly, so a failing round number can be rerun.
    std::mt19937 engine(20140503);
    for (int round = 0; round < 300; ++round) {
        const bool bigEndian = round % 2 == 1;
        // SOI, then APP1 with length 0x0100, then the Exif signature.
        std::vector<std::uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE1, 0x01, 0x00, 'E', 'x', 'i', 'f', 0, 0};
        // A valid TIFF header in the round's byte order points IFD0 at 8, so only the 300 noise
        // bytes behind it decide the outcome.
        const std::vector<std::uint8_t> header =
            bigEndian ? std::vector<std::uint8_t>{'M', 'M', 0, 42, 0, 0, 0, 8} : std::vector<std::uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0};
        bytes.insert(bytes.end(), header.begin(), header.end());
        const std::vector<std::uint8_t> noise = NoiseBytes(engine, 300);
        bytes.insert(bytes.end(), noise.begin(), noise.end());
        EXPECT_FALSE(OpenStill(bytes).recognised) << "round " << round;
    }
}

TEST(ExifReader, survivesEveryByteOfAFullStillTurnedToGarbage)
{
    ExifStill still = CameraStill(false);
    // A focal length, a Panasonic note with firmware and lens, and a GPS IFD make the damaged
    // bytes reach every reading path.
    still.exifIfd->push_back(RationalEntry(exif::kFocalLength, 43, 10));
    still.makerNote = PanasonicMakerNote({LongEntry(exif::kPanasonicFirmwareVersion, 0x03020100),
                                          RawEntry(exif::kPanasonicLensType, tiff::kAscii, 12, 8)});
    still.gpsIfd = std::vector<ExifEntry>{AsciiEntry(exif::kGpsLatitudeRef, "N"), RationalsEntry(exif::kGpsLatitude, {{1, 1}, {2, 1}, {3, 1}}),
                                          AsciiEntry(exif::kGpsLongitudeRef, "E"), RationalsEntry(exif::kGpsLongitude, {{1, 1}, {2, 1}, {3, 1}})};
    const std::vector<std::uint8_t> original = BuildExifStill(still);
    // Starting at 4 keeps SOI and the APP1 marker intact. Each later byte takes three values in
    // turn. A refusal passes, and a recognised reading must give sane lines.
    for (std::size_t at = 4; at < original.size(); ++at) {
        for (const std::uint8_t garbage : {0x00, 0xFF, 0x7F}) {
            std::vector<std::uint8_t> bytes = original;
            bytes[at] = garbage;
            const StillReading reading = OpenStill(bytes);
            if (reading.recognised) {
                EXPECT_TRUE(SaneLines(reading.lines)) << "byte " << at << " turned to " << int{garbage};
            }
        }
    }
}

TEST(ExifReader, refusesAStillCutShortInsideItsExifBlock)
{
    const std::vector<std::uint8_t> whole = BuildExifStill(CameraStill(false));
    const std::size_t exifEnd = whole.size() - 2;  // the end-of-image marker follows the block
    // Every cut shorter than the block is refused, while the cut just before the end-of-image
    // marker is accepted, so the reader does not need that marker.
    for (std::size_t length = 0; length < exifEnd; ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(OpenStill(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length))).recognised);
    }
    EXPECT_TRUE(OpenStill(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(exifEnd))).recognised);
}

}  // namespace
}  // namespace lumetrak
