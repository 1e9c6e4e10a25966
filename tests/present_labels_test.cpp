/*
 * Pins down how recordings are presented as text: the exact blanks in each label, the bounds of
 * every lookup table, the row order of the two step tables, and the decimal, fixed-point and
 * hexadecimal number helpers. Each test runs a small table of cases through one function and
 * compares whole wide strings, so a missing or doubled blank fails as surely as a wrong word.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/RecordingData.h"
#include "present/Labels.h"
#include "present/NumberText.h"

namespace lumetrak {
namespace {

TEST(Labels, KeepTheBlanksTheLinesUseAsSeparators)
{
    struct Case {
        std::wstring_view label;
        std::wstring expected;
    };
    // The last three video exposure mode rows differ only in their blanks (one, one, none), so a
    // shifted row index shows up here.
    const Case cases[] = {
        {labels::kStabiliser[0], L"On "},
        {labels::kIrisClosed, L"cls "},
        {labels::kGainSuffix, L"dB "},
        {labels::kWhiteBalancePrefix, L" WB"},
        {labels::kKilobitsPerSecond, L"kbps "},
        {labels::kFramesPerGop, L"f/GOP  "},
        {labels::kNoiseReductionPrefix, L"  NR"},
        {labels::kFirmwarePrefix, L"  fw"},
        {labels::kGainControlPrefix, L" Gain"},
        {labels::kIsoPrefix, L" ISO"},
        {labels::kIntelligentAuto, L" iA"},
        {labels::kFrameSizeMismatch, L" (!)"},
        {labels::kGpsDirectionPrefix, L" ->"},
        {labels::kMinuteMark, L"' "},
        {labels::kNoiseReductionStep[0], L"0 "},
        {labels::kGainControlStep[0], L"0 "},
        {labels::kVideoExposureMode[5], L" "},
        {labels::kVideoExposureMode[6], L" "},
        {labels::kVideoExposureMode[7], L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::wstring(c.label), c.expected);
    }
}

TEST(Labels, DegreeLabelIsTheDegreeSignAndABlankOnEveryPlatform)
{
    // ASSERT stops the test when the size is wrong, so the two index reads below never go past the
    // end of the view.
    ASSERT_EQ(labels::kDegree.size(), 2u);
    // Compared as a number against 0xB0, the Unicode and Latin-1 degree sign, so the check holds
    // whatever the source encoding or the width of wchar_t.
    EXPECT_EQ(static_cast<std::uint32_t>(labels::kDegree[0]), 0xB0u);
    EXPECT_EQ(labels::kDegree[1], L' ');
    EXPECT_EQ(labels::kSecondMark, L"\"");
}

TEST(Labels, LookupsGiveTheRowInsideTheTableAndNothingOutside)
{
    struct Case {
        const char* table;
        // Rows are taken as signed 64-bit values so that negative and extreme indices can be tried
        // against each table.
        std::wstring_view (*lookup)(std::int64_t);
        std::int64_t rowCount;
        std::wstring lastRow;
    };
    const Case cases[] = {
        {"stabiliser", labels::Stabiliser, 2, L"Off"},
        {"transport-stream white balance", labels::WhiteBalanceTransportStream, 7, L"manu"},
        {"XAVC white balance", labels::WhiteBalanceXavc, 6, L"manu"},
        {"video exposure mode", labels::VideoExposureMode, 8, L""},
        {"still exposure program", labels::StillExposureProgram, 9, L"Lands."},
        {"Exif white balance", labels::ExifWhiteBalance, 2, L"WBmanu"},
        {"still maker white balance", labels::StillMakerWhiteBalance, 16, L"dFlr"},
        {"noise reduction step", labels::NoiseReductionStep, 5, L"+2"},
        {"gain control step", labels::GainControlStep, 5, L"-2"},
        {"focus mode", labels::FocusMode, 2, L"M"},
        {"weekday", labels::Weekday, 7, L"Sat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // rowCount - 1 is the last row inside the table: the weekday table has 7 rows, so row 6
        // must give Sat.
        EXPECT_EQ(std::wstring(c.lookup(c.rowCount - 1)), c.lastRow);
        // One past the end, -1 and both int64 extremes must all give an empty view; the extremes
        // check that no index, however far out, wraps around into the table.
        EXPECT_TRUE(c.lookup(c.rowCount).empty());
        EXPECT_TRUE(c.lookup(-1).empty());
        EXPECT_TRUE(c.lookup(std::numeric_limits<std::int64_t>::max()).empty());
        EXPECT_TRUE(c.lookup(std::numeric_limits<std::int64_t>::min()).empty());
    }
}

TEST(Labels, StepTablesHoldTheSameStepsInTheirOwnOrder)
{
    // Both tables hold the same steps in different orders: noise reduction runs 0, -1, +1, ...,
    // +2, while gain control runs 0, +1, ..., -1 at row 3 and -2 last.
    EXPECT_EQ(labels::NoiseReductionStep(1), L"-1");
    EXPECT_EQ(labels::NoiseReductionStep(2), L"+1");
    EXPECT_EQ(labels::GainControlStep(1), L"+1");
    EXPECT_EQ(labels::GainControlStep(3), L"-1");
}

TEST(Labels, StillMakerWhiteBalanceFollowsTheWhiteBalanceItNames)
{
    // The WhiteBalance enumerators are cast and used directly as rows, so Unknown gives an empty
    // label, and reordering the enum would shift every label here.
    EXPECT_TRUE(labels::StillMakerWhiteBalance(static_cast<std::int64_t>(WhiteBalance::Unknown)).empty());
    EXPECT_EQ(labels::StillMakerWhiteBalance(static_cast<std::int64_t>(WhiteBalance::Daylight)), L"dayL");
    EXPECT_EQ(labels::StillMakerWhiteBalance(static_cast<std::int64_t>(WhiteBalance::BlackAndWhite)), L"_B&W");
}

TEST(NumberText, DecimalsAreZeroPaddedAfterTheSign)
{
    struct Case {
        std::int64_t value;
        int minimumDigits;
        std::wstring expected;
    };
    // minimumDigits counts digits only, so -5 with 2 gives -05 with the sign in front. The int64
    // minimum has no positive counterpart, and it must still print whole.
    const Case cases[] = {
        {0, 1, L"0"},
        {-3, 1, L"-3"},
        {1041, 1, L"1041"},
        {5, 2, L"05"},
        {-5, 2, L"-05"},
        {123, 2, L"123"},
        {std::numeric_limits<std::int64_t>::min(), 2, L"-9223372036854775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecimalText(c.value, c.minimumDigits), c.expected) << c.value;
    }
}

TEST(NumberText, FixedPointIsCorrectlyRoundedWithAPointAndBlankPadding)
{
    struct Case {
        double value;
        int decimals;
        int width;
        std::wstring expected;
    };
    // width is the minimum total length, padded with leading blanks: 7.0 at width 6 becomes three
    // blanks and 7.0, while 11.0 at width 2 is kept whole. Rounding works on the stored binary
    // value: 2.8f widened to double is 2.79999995..., which must still give 2.8. 1e20 with no
    // decimals must print all 21 digits, not an exponent.
    const Case cases[] = {
        {2.8f, 1, 2, L"2.8"},  // the aperture arrives in single precision
        {11.0, 1, 2, L"11.0"},
        {0.0, 1, 2, L"0.0"},
        {-1.5, 1, 2, L"-1.5"},
        {0.25, 1, 0, L"0.2"},  // an exact tie goes to the even digit
        {0.35, 1, 0, L"0.3"},  // 0.35 is stored a little below itself
        {2.5, 0, 0, L"2"},
        {3.5, 0, 0, L"4"},
        {1234.5678, 2, 0, L"1234.57"},
        {7.0, 1, 6, L"   7.0"},
        {1e20, 0, 0, L"100000000000000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FixedText(c.value, c.decimals, c.width), c.expected) << c.value;
    }
}

TEST(NumberText, HexadecimalIsLowerCasePaddedOrUpperCaseBare)
{
    // HexText pads with zeros up to the digit count and never cuts: 0x12345 at 4 digits keeps all
    // five, and 0xFFFFFFFF checks the full 32-bit range.
    EXPECT_EQ(HexText(0x5, 2), L"05");
    EXPECT_EQ(HexText(0x2014, 4), L"2014");
    EXPECT_EQ(HexText(0x3a, 2), L"3a");
    EXPECT_EQ(HexText(0x12345, 4), L"12345");
    EXPECT_EQ(HexText(0xFFFFFFFFu, 4), L"ffffffff");
    // UpperHexText takes no width, so zero still prints as the single digit 0.
    EXPECT_EQ(UpperHexText(0x5), L"5");
    EXPECT_EQ(UpperHexText(0xA014), L"A014");
    EXPECT_EQ(UpperHexText(0), L"0");
}

}  // namespace
}  // namespace lumetrak
