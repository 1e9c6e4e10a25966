#include <gtest/gtest.h>

#include <string>

#include "fixtures/ClipUnderTest.h"
#include "fixtures/ExifBuilder.h"
#include "fixtures/Mp4ExifBuilder.h"

namespace lumetrak {
namespace {

using fixtures::ClipUnderTest;
using fixtures::ExifBox;
using fixtures::Mp4ExifClip;

// The Exif block of a still taken at the given time, from its JPEG start on.
std::vector<std::uint8_t> ExifBlock(const std::string& dateTime)
{
    fixtures::ExifStill still;
    still.ifd0 = {fixtures::AsciiEntry(fixtures::exif::kModel, "Canon EOS 5D"),
                  fixtures::AsciiEntry(fixtures::exif::kDateTime, dateTime)};
    still.exifIfd = std::vector<fixtures::ExifEntry>{fixtures::ShortEntry(fixtures::exif::kPixelXDimension, 1920),
                                                      fixtures::ShortEntry(fixtures::exif::kPixelYDimension, 1080)};
    std::vector<std::uint8_t> bytes = fixtures::BuildExifStill(still);
    bytes.resize(bytes.size() - 2);  // the block alone, without the still's end-of-image marker
    return bytes;
}

const std::vector<std::uint8_t> kFirstBlock = ExifBlock("2012:03:04 05:06:07");
const std::vector<std::uint8_t> kOtherBlock = ExifBlock("1999:12:31 23:59:59");

struct Reading {
    bool recognised;
    std::wstring date;
};

Reading Open(const Mp4ExifClip& description)
{
    const std::vector<std::uint8_t> bytes = fixtures::BuildMp4WithExif(description);
    ClipUnderTest under(bytes);
    const bool recognised = under.clip != nullptr;
    // Recognised or not, the clip can be opened again, with the same answer.
    ClipUnderTest again(bytes);
    EXPECT_EQ(again.clip != nullptr, recognised);
    if (!recognised) {
        EXPECT_EQ(under.refusal, ClipRefusal::Mp4WithoutRecordingData);
        return {false, L""};
    }
    EXPECT_EQ(under.clip->Kind(), ClipKind::Mp4WithExif);
    const DisplayLines lines = under.clip->StillLines();
    // A clip's Exif block has no image size to show on the camera line.
    EXPECT_EQ(lines.camera.find(L"1920x1080"), std::wstring::npos) << lines.camera;
    EXPECT_EQ(under.clip->LinesOfFrame(0, false).lines, lines);
    return {true, lines.date};
}

struct LocatorCase {
    std::string name;
    Mp4ExifClip clip;
    bool found;
    std::wstring dateStart;  // the date line starts with this when found
};

void PrintTo(const LocatorCase& c, std::ostream* out) { *out << c.name; }

Mp4ExifClip Described(ExifBox box, auto adjust)
{
    Mp4ExifClip clip;
    clip.box = box;
    clip.exifBlock = kFirstBlock;
    adjust(clip);
    return clip;
}

std::vector<LocatorCase> LocatorCases()
{
    const std::size_t block = kFirstBlock.size();
    // Sizes that make the target box exactly n bytes long.
    auto padTo = [block](std::size_t n) { return [block, n](Mp4ExifClip& c) { c.bytesAfterBlock = n - 8 - c.bytesBeforeBlock - block; }; };
    return {
        {"UserDataBlock", Described(ExifBox::UserData, [](auto&) {}), true, L"2012-03-04"},
        {"UserDataOfAQuickTimeBrand", Described(ExifBox::UserData, [](auto& c) { c.brand = "qt  "; }), true, L"2012-03-04"},
        {"UserDataOfAnotherBrand", Described(ExifBox::UserData, [](auto& c) { c.brand = "isom"; }), false, L""},
        {"UserDataOfTheLargestSize", Described(ExifBox::UserData, padTo(0x30000)), true, L"2012-03-04"},
        {"UserDataOneByteTooLarge", Described(ExifBox::UserData, padTo(0x30001)), false, L""},
        {"UserDataPassingOverAUuidBox",
         Described(ExifBox::UserData, [](auto& c) { c.passedOverBlock = kOtherBlock; }), true, L"2012-03-04"},
        {"UserDataLookingAtTheFirstTargetOnly",
         Described(ExifBox::UserData, [](auto& c) { c.exifBlock = std::vector<std::uint8_t>(64, 0x11); c.secondBlock = kFirstBlock; }),
         false, L""},
        {"UserDataEndingTheFile", Described(ExifBox::UserData, [](auto& c) { c.targetAtTheEndOfTheFile = true; }), false, L""},
        {"UuidBlock", Described(ExifBox::Uuid, [](auto&) {}), true, L"2012-03-04"},
        {"UuidOfTheLargestSize", Described(ExifBox::Uuid, padTo(0x200)), true, L"2012-03-04"},
        {"UuidOneByteTooLarge", Described(ExifBox::Uuid, padTo(0x201)), false, L""},
        // "Exif" in the last four of the 256 bytes searched, and one byte further.
        {"UuidAtTheEndOfItsWindow", Described(ExifBox::Uuid, [](auto& c) { c.bytesBeforeBlock = 246; }), true, L"2012-03-04"},
        {"UuidPastItsWindow", Described(ExifBox::Uuid, [](auto& c) { c.bytesBeforeBlock = 247; }), false, L""},
        {"UuidPassingOverAUserDataBox",
         Described(ExifBox::Uuid, [](auto& c) { c.passedOverBlock = kOtherBlock; }), true, L"2012-03-04"},
        {"UuidLookingAtTheFirstTargetOnly",
         Described(ExifBox::Uuid, [](auto& c) { c.exifBlock = std::vector<std::uint8_t>(300, 0x11); c.secondBlock = kFirstBlock; }),
         false, L""},
        // The block's own six bytes in front of "Exif" missing: "Exif" at the first byte searched.
        {"ExifAtTheFirstByteSearched", Described(ExifBox::Uuid, [](auto& c) {
             c.exifBlock.erase(c.exifBlock.begin(), c.exifBlock.begin() + 6);
             c.bytesBeforeBlock = 0;
         }),
         false, L""},
    };
}

class AnMp4ExifLocator : public testing::TestWithParam<LocatorCase> {};

TEST_P(AnMp4ExifLocator, findsTheBlockOnlyWhereTheCamerasPutIt)
{
    const LocatorCase& c = GetParam();
    const Reading reading = Open(c.clip);
    EXPECT_EQ(reading.recognised, c.found);
    if (c.found) {
        EXPECT_EQ(reading.date.rfind(c.dateStart, 0), 0u) << reading.date;
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, AnMp4ExifLocator, testing::ValuesIn(LocatorCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumetrak
