/*
 * Tests the camera rules that turn raw recording values into figures. A shutter code becomes an
 * exposure time 1/d by maker and model, a denominator is rounded to a real shutter step, a zoom
 * code becomes millimetres, and a focus byte becomes mode and distance. Denominator reduces each
 * exposure time to its d and expects a numerator of 1, so the tables compare plain integers.
 */
#include <climits>
#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "ts/CameraRules.h"

namespace lumetrak::camera_rules {
namespace {

// The denominator d of the exposure time 1/d s a code stands for; 0 for none.
std::uint32_t Denominator(std::int32_t code, CameraMaker maker, std::string_view model = "")
{
    const std::optional<Rational> time = ExposureTimeOfCode(code, maker, model);
    // A returned 0 in the tables below means no exposure time.
    if (!time)
        return 0;
    EXPECT_EQ(time->numerator, 1u);
    return time->denominator;
}

TEST(ShutterCode, FollowsTheMakersTable)
{
    struct Case {
        const char* what;
        CameraMaker maker;
        std::int32_t shutterCode;
        std::uint32_t expected;
    };
    // Outside Panasonic and Canon, the model table divides a numerator by the code and rounds:
    // 56000/56 is 1000, 56250/112 is 502.2 giving 502, and 56250/156 is 360.6 giving 361. Codes
    // from 157 on follow the slow shutter cases, and zero or negative codes give none.
    const Case cases[] = {
        {"Panasonic 280", CameraMaker::Panasonic, 280, 100},
        {"Panasonic 308", CameraMaker::Panasonic, 308, 90},
        {"Panasonic 30", CameraMaker::Panasonic, 30, 1000},
        {"Canon 28", CameraMaker::Canon, 28, 1000},
        {"Canon 27", CameraMaker::Canon, 27, 1041},
        {"Panasonic 5", CameraMaker::Panasonic, 5, 5555},
        {"Panasonic 4", CameraMaker::Panasonic, 4, 8000},
        {"Panasonic 0", CameraMaker::Panasonic, 0, 8000},
        {"Panasonic 1/11 shows as 1/10", CameraMaker::Panasonic, 2436, 10},
        {"Panasonic code too long for a shutter", CameraMaker::Panasonic, INT32_MAX, 0},
        {"model table code 93", CameraMaker::Sony, 93, 600},
        {"model table code 56", CameraMaker::Sony, 56, 1000},
        {"model table code 5", CameraMaker::Jvc, 5, 10000},
        {"unlisted code of an unknown maker", CameraMaker::Unknown, 112, 502},
        {"longest table code", CameraMaker::Sony, 156, 361},
        {"slow shutter 157", CameraMaker::Sony, 157, 2},
        {"slow shutter 300", CameraMaker::Sony, 300, 1},
        {"slow shutter 600 rounds to nothing", CameraMaker::Sony, 600, 0},
        {"code 0", CameraMaker::Sony, 0, 0},
        {"negative code", CameraMaker::Sony, -56, 0},
        {"most negative code", CameraMaker::Sony, INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Denominator(c.shutterCode, c.maker), c.expected);
    }
}

TEST(ShutterCode, RealShutterRuleDependsOnTheModelName)
{
    struct Case {
        std::string_view model;
        std::int32_t shutterCode;
        std::uint32_t expected;
        bool realShutter;
    };
    // With a real shutter, code 54 gives 56250/54 = 1041.7, which would read 1042, rounded to the
    // step 1000. Code 150 gives 375, rounded to 380, and code 1 gives 56250, rounded to 56300.
    const Case cases[] = {
        {"ABX-V1", 54, 1000, true},  // X at character 2
        {"ABT-1", 54, 1000, true},  // T at character 2, five characters
        {"ABCD-X1", 54, 1000, true},  // X at character 5
        {"ABX-CX1", 54, 1042, false},  // CX at characters 4 and 5 wins
        {"ABX1", 54, 1042, false},  // too short
        {"ABCDEF", 54, 1042, false},
        {"", 54, 1042, false},
        {"ABX-V1", 150, 380, true},  // 375 rounds half away from zero
        {"ABX-V1", 1, 56300, true},
        {"ABX-V1", 300, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.shutterCode));
        EXPECT_EQ(Denominator(c.shutterCode, CameraMaker::Sony, c.model), c.expected);
        EXPECT_EQ(HasRealShutter(c.model), c.realShutter);
    }
    // Panasonic and Canon keep their own table whatever the model.
    EXPECT_EQ(Denominator(30, CameraMaker::Panasonic, "ABX-V1"), 1000u);
}

TEST(ShutterCode, RealShutterStepsAreTensThenHundreds)
{
    struct Case {
        std::uint32_t denominator;
        std::uint32_t expected;
    };
    // Below 1000 the step is ten, from 1000 up it is a hundred, and halves round up: 105 to 110,
    // 1050 to 1100, 1041 to 1000.
    const Case cases[] = {
        {0, 0}, {100, 100}, {101, 100}, {105, 110}, {256, 260}, {1000, 1000},
        {1001, 1000}, {1041, 1000}, {1050, 1100}, {56250, 56300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundToRealShutterStep(c.denominator), c.expected) << c.denominator;
}

TEST(ShutterCode, ModelTableListsItsCodes)
{
    struct Case {
        std::int32_t code;
        float expected;
    };
    // The numerator is 56250 for codes the table does not list, as 1, 112 and -1 show.
    const Case cases[] = {
        {5, 50000.0f}, {9, 54000.0f}, {16, 56000.0f}, {32, 56000.0f}, {56, 56000.0f},
        {22, 55000.0f}, {93, 55800.0f}, {1, 56250.0f}, {112, 56250.0f}, {-1, 56250.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModelShutterNumerator(c.code), c.expected) << c.code;
}

TEST(ZoomCode, RunsFromEightMillimetresInStepsOfAboutFour)
{
    // Code 255 gives no focal length, unlike 254, the highest code shown.
    const std::pair<int, std::optional<int>> cases[] = {{8, 40}, {0, 8}, {42, 179}, {254, 1042}, {255, std::nullopt}};
    for (const auto& [code, millimetres] : cases)
        EXPECT_EQ(FocalLengthOfZoomCode(code), millimetres) << code;
}

TEST(FocusByte, GivesModeAndDistance)
{
    struct Case {
        std::uint8_t byte;
        Focus expected;
    };
    // In these cases the top bit alone sets the first flag, and seven low bits all set (0x7F,
    // 0xFF) set the second. The distance is the low seven bits over four, 14 giving 3.5 and 10
    // giving 2.5, while low values 1 and 3 give none.
    const Case cases[] = {
        {0x0E, {false, false, 3.5}}, {0x8A, {true, false, 2.5}}, {0x7F, {false, true, std::nullopt}},
        {0xFF, {true, true, std::nullopt}}, {0x01, {false, false, std::nullopt}}, {0x83, {true, false, std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FocusOfByte(c.byte), c.expected) << static_cast<int>(c.byte);
}

}  // namespace
}  // namespace lumetrak::camera_rules
