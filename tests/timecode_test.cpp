/*
 * Table tests for time text: FormatTimecode splits seconds into hours, minutes, seconds and a
 * frame count at a given rate, absorbing floating-point noise just below a whole second or frame.
 * A zero, negative, NaN or infinite rate falls back to whole seconds; negative or NaN times show
 * zero and endless ones a fixed maximum. The millisecond helpers round to the nearest millisecond,
 * carry that rounding through every field and show a minus sign only when the rounded time is
 * nonzero.
 */
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "present/Timecode.h"

namespace lumetrak {
namespace {

TEST(Timecode, SplitsSecondsIntoFieldsThatStayBelowTheirUnits)
{
    constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        double frameRate;
        std::wstring expected;
    };
    // For example, 3661.5 s is 1 h, 1 min, 1 s and half a second, which at 25 frames a second is
    // frame 12.
    const Case cases[] = {
        {0.0, 25.0, L"00:00:00;00"},
        {3661.5, 25.0, L"01:01:01;12"},
        {59.72, 25.0, L"00:00:59;18"},
        {3582.0, 25.0, L"00:59:42;00"},
        {3599.96, 25.0, L"00:59:59;24"},
        {0.9999999999, 25.0, L"00:00:01;00"},  // floating-point noise below a whole second
        {17.0 / 25.0 - 1e-12, 25.0, L"00:00:00;17"},  // and below a whole frame
        {0.99999, 25.0, L"00:00:00;24"},  // a real part of a frame is no noise
        {360000.0, 25.0, L"100:00:00;00"},
        {29.0 * 1001.0 / 30000.0, 30000.0 / 1001.0, L"00:00:00;29"},
        {1.001, 30000.0 / 1001.0, L"00:00:01;00"},
        {0.999, 29.97, L"00:00:00;29"},  // the last frame of a fractional second
        {12.5, 0.0, L"00:00:12;00"},
        {12.5, -25.0, L"00:00:12;00"},
        {12.5, kNotANumber, L"00:00:12;00"},
        {12.5, kInfinity, L"00:00:12;00"},
        {-1.0, 25.0, L"00:00:00;00"},
        {kNotANumber, 25.0, L"00:00:00;00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTimecode(c.seconds, c.frameRate), c.expected) << c.seconds << " s at " << c.frameRate;
    }
}

TEST(Timecode, EndlessTimeStopsAtTheLongestTimeShown)
{
    // The cap is 10^12 seconds: 277777777 h make 999999997200 s, and 46 min 40 s add the last
    // 2800.
    EXPECT_EQ(FormatTimecode(std::numeric_limits<double>::infinity(), 25.0), L"277777777:46:40;00");
    EXPECT_EQ(FormatTimecode(1e300, 25.0), L"277777777:46:40;00");
}

TEST(MillisecondClock, RoundsToTheNearestMillisecondWithTheSignApart)
{
    struct Case {
        double seconds;
        std::wstring clock;
        std::wstring secondsText;
    };
    const Case cases[] = {
        {0.0, L"00:00:00,000", L"0.000"},
        {62.04, L"00:01:02,040", L"62.040"},
        {3599.9996, L"01:00:00,000", L"3600.000"},  // rounding carries into every field
        {360000.5, L"100:00:00,500", L"360000.500"},
        {-0.02, L"-00:00:00,020", L"-0.020"},  // a picture displayed before the first frame
        {-0.0001, L"00:00:00,000", L"0.000"},  // no minus before a time that rounds to none
        {std::numeric_limits<double>::quiet_NaN(), L"00:00:00,000", L"0.000"},
        {std::numeric_limits<double>::infinity(), L"277777777:46:40,000", L"1000000000000.000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MillisecondClockText(c.seconds, L','), c.clock) << c.seconds;
        EXPECT_EQ(MillisecondSecondsText(c.seconds), c.secondsText) << c.seconds;
    }
    // The separator before the milliseconds is a parameter: a comma in the table, a full stop
    // here.
    EXPECT_EQ(MillisecondClockText(1.5, L'.'), L"00:00:01.500");
}

}  // namespace
}  // namespace lumetrak
