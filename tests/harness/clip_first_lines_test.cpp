// What the dialog shows once it has opened: the clip's length from the editor's facts, and the
// lines of the clip's first frame (or of a still) as the command-line tool prints them.
#include "ClipDialogTest.h"

#include <cstdint>
#include <regex>

namespace host {
namespace {

std::wstring RateText(RatePair rate)
{
    return std::to_wstring(rate.numerator) + L"/" + std::to_wstring(rate.denominator);
}

std::wstring SizeText(FrameSize size)
{
    return std::to_wstring(size.width) + L"x" + std::to_wstring(size.height);
}

// --- The clip's length

struct LengthCase {
    const char* name;
    RatePair clipRate;
    int32_t firstFrame;
    int32_t lastFrame;
    RatePair timelineRate;
    const char* length;  // null: any timecode without a sign
    bool rangeSet;       // the slider spans [first frame, last frame]

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }
};

class ClipLength : public ClipDialogTest, public testing::WithParamInterface<LengthCase> {};

TEST_P(ClipLength, FromTheFramesAndTheRateInUse)
{
    const LengthCase& c = GetParam();
    ClipFacts& facts = host.Facts();
    facts.clipRate = c.clipRate;
    facts.firstFrame = c.firstFrame;
    facts.lastFrame = c.lastFrame;
    facts.timelineRate = c.timelineRate;

    HWND dialog = OpenClip(CamcorderStream());
    ASSERT_NE(dialog, nullptr);

    const std::string length = ControlText(dialog, kClipLengthLabel);
    if (c.length) {
        EXPECT_EQ(length, c.length);
    } else {
        EXPECT_TRUE(std::regex_match(length, std::regex("[0-9]{2,}:[0-9]{2}:[0-9]{2};[0-9]{2}"))) << length;
    }
    if (c.rangeSet) {
        EXPECT_EQ(SliderMinimum(dialog), c.firstFrame);
        EXPECT_EQ(SliderMaximum(dialog), c.lastFrame);
    }
}

// An unusable clip rate gives way to the timeline's, and an unusable timeline rate to 25 frames/s.
INSTANTIATE_TEST_SUITE_P(
    Facts, ClipLength,
    testing::Values(LengthCase{"TenSeconds", {25, 1}, 100, 349, {50, 1}, "00:00:10;00", true},
                    LengthCase{"Ntsc", {30000, 1001}, 0, 299, {30000, 1001}, "00:00:10;00", true},
                    LengthCase{"OneHour", {25, 1}, 0, 89999, {25, 1}, "01:00:00;00", true},
                    // The widest clip counts 2^32 frames: the count needs 64 bits, the range 32.
                    LengthCase{"WidestClip", {25, 1}, INT32_MIN, INT32_MAX, {25, 1}, "47721:51:31;21", true},
                    LengthCase{"ZeroClipNumerator", {0, 1}, 100, 349, {50, 1}, "00:00:05;00", false},
                    LengthCase{"NegativeClipNumerator", {-25, 1}, 100, 349, {50, 1}, "00:00:05;00", false},
                    LengthCase{"ZeroClipDenominator", {25, 0}, 100, 349, {50, 1}, "00:00:05;00", false},
                    LengthCase{"ZeroTimelineDenominator", {25, 1}, 100, 349, {50, 0}, "00:00:10;00", true},
                    LengthCase{"ZeroDenominators", {25, 0}, 100, 349, {50, 0}, "00:00:10;00", false},
                    LengthCase{"NoRatesAtAll", {0, 0}, 100, 349, {0, 0}, "00:00:10;00", false},
                    LengthCase{"LastFrameBeforeFirst", {25, 1}, 349, 100, {50, 1}, nullptr, false}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

// --- The first lines

struct FirstLinesCase {
    const char* name;
    std::wstring (*clip)();  // empty when the file is not there
    RatePair clipRate;
    int32_t firstFrame;
    int32_t lastFrame;
    FrameSize frameSize;
    bool still;
    std::optional<bool> shapeMark;  // a still's " (!)": its picture is not of the timeline's shape

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const FirstLinesCase& c, std::ostream* os) { *os << c.name; }
};

class FirstLines : public ClipDialogTest, public testing::WithParamInterface<FirstLinesCase> {};

TEST_P(FirstLines, AreTheToolsForTheFirstFrame)
{
    const FirstLinesCase& c = GetParam();
    const std::wstring clip = c.clip();
    if (clip.empty())
        GTEST_SKIP() << "the sample is not there";
    if (!ToolGiven())
        GTEST_SKIP() << "the harness was not given lumetrak.exe";
    ClipFacts& facts = host.Facts();
    facts.clipRate = c.clipRate;
    facts.firstFrame = c.firstFrame;
    facts.lastFrame = c.lastFrame;
    facts.frameSize = c.frameSize;
    const ShownLines expected =
        ToolLinesFor(clip, {.rate = RateText(c.clipRate),
                           .frame = c.firstFrame,
                           .frameSize = c.still ? SizeText(c.frameSize) : std::wstring()});

    HWND dialog = OpenClip(clip);
    ASSERT_NE(dialog, nullptr);

    EXPECT_EQ(LinesShown(dialog), expected);
    EXPECT_EQ(ControlText(dialog, kFileNameLabel), Utf8(clip.c_str()));
    if (c.still) {
        // One picture: nothing to move through, no stream to measure.
        EXPECT_FALSE(ControlEnabled(dialog, kFrameSlider));
        EXPECT_FALSE(ControlEnabled(dialog, kBitrateBox));
        EXPECT_EQ(ControlText(dialog, kOffsetLabel), "");
        if (c.shapeMark) {
            EXPECT_EQ(expected.camera.find(" (!)") != std::string::npos, *c.shapeMark) << expected.camera;
        }
        return;
    }
    EXPECT_TRUE(ControlEnabled(dialog, kFrameSlider));
    EXPECT_TRUE(ControlEnabled(dialog, kBitrateBox));
    EXPECT_EQ(ControlText(dialog, kOffsetLabel), "@00:00:00,00");
    EXPECT_EQ(SliderMinimum(dialog), c.firstFrame);
    EXPECT_EQ(SliderMaximum(dialog), c.lastFrame);
    EXPECT_EQ(SliderPosition(dialog), c.firstFrame);
}

std::wstring SonyStream()
{
    return Sample(L"sony_25p.m2ts");
}
std::wstring PanasonicStream()
{
    return Sample(L"panasonic_50p_ip.m2ts");
}
std::wstring SonyStill()
{
    return Sample(L"Sony.jpg");
}
std::wstring PanasonicStill()
{
    return Sample(L"Panasonic.jpg");
}
std::wstring GpsStill()
{
    return Sample(L"GPS.jpg");
}

constexpr FrameSize kFullHd = {1920, 1080};
constexpr FrameSize kFourThirds = {1440, 1080};

// The built clips' frames count from 0: the editor's first frame is the file's frame of that number.
INSTANTIATE_TEST_SUITE_P(
    Clips, FirstLines,
    testing::Values(
        FirstLinesCase{"CamcorderStream", [] { return CamcorderStream(); }, {25, 1}, 12, 249, kFullHd, false, {}},
        FirstLinesCase{"CamcorderStreamWithWideName", [] { return CamcorderStreamWithWideName(); }, {25, 1}, 0, 249,
                       kFullHd, false, {}},
        FirstLinesCase{"RemuxedStream", [] { return RemuxedStream(); }, {25, 1}, 12, 249, kFullHd, false, {}},
        FirstLinesCase{"Mp4Movie", [] { return Mp4Movie(); }, {25, 1}, 7, 249, kFullHd, false, {}},
        FirstLinesCase{"QuickTimeMovie", [] { return QuickTimeMovie(); }, {25, 1}, 7, 249, kFullHd, false, {}},
        FirstLinesCase{"MatroskaMovie", [] { return MatroskaMovie(); }, {25, 1}, 7, 249, kFullHd, false, {}},
        FirstLinesCase{"XavcClip", [] { return XavcClip(); }, {25, 1}, 7, 249, kFullHd, false, {}},
        FirstLinesCase{"StillOfOtherShape", [] { return BuiltStill(); }, {25, 1}, 0, 0, kFullHd, true, true},
        FirstLinesCase{"StillOfTimelineShape", [] { return BuiltStill(); }, {25, 1}, 0, 0, kFourThirds, true, false},
        FirstLinesCase{"SonySampleStream", SonyStream, {25, 1}, 0, 99, kFullHd, false, {}},
        FirstLinesCase{"PanasonicSampleStream", PanasonicStream, {50, 1}, 3, 99, kFullHd, false, {}},
        FirstLinesCase{"SonySampleStill", SonyStill, {25, 1}, 0, 0, kFullHd, true, true},
        FirstLinesCase{"PanasonicSampleStill", PanasonicStill, {25, 1}, 0, 0, kFourThirds, true, false},
        FirstLinesCase{"GpsSampleStill", GpsStill, {25, 1}, 0, 0, kFullHd, true, {}}),
    [](const testing::TestParamInfo<FirstLinesCase>& info) { return std::string(info.param.name); });

// The editor keeps its own handles on the clip, for writing and deleting too: the dialog's
// reading must share the file with them.
class SharedClipFile : public ClipDialogTest {};

TEST_F(SharedClipFile, IsReadWhileTheEditorHoldsItOpen)
{
    if (!ToolGiven())
        GTEST_SKIP() << "the harness was not given lumetrak.exe";
    const std::wstring clip = CamcorderStream();
    host.Facts().clipRate = {25, 1};
    host.Facts().firstFrame = 0;
    const ShownLines expected = ToolLinesFor(clip, {.frame = 0});
    HANDLE held = CreateFileW(clip.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    HWND dialog = OpenClip(clip);
    if (dialog) {
        EXPECT_EQ(LinesShown(dialog), expected);
    }
    CloseHandle(held);
    ASSERT_NE(dialog, nullptr);
}

// --- The GPS box

struct EditCase {
    const char* name;
    UINT message;
    WPARAM wParam;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

// The position is for reading: what a user types, deletes, cuts or clears leaves it as the clip
// gives it.
class GpsBox : public ClipDialogTest, public testing::WithParamInterface<EditCase> {};

TEST_P(GpsBox, KeepsThePositionTheClipGives)
{
    HWND dialog = OpenClip(CamcorderStream());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ControlShown(dialog, kGpsBox));
    const std::string position = ControlText(dialog, kGpsBox);
    HWND box = GetDlgItem(dialog, kGpsBox);
    ASSERT_TRUE(Focus(box));
    SendMessageW(box, EM_SETSEL, 0, -1);

    SendMessageW(box, GetParam().message, GetParam().wParam, 1);

    EXPECT_EQ(ControlText(dialog, kGpsBox), position);
}

INSTANTIATE_TEST_SUITE_P(Edits, GpsBox,
                         testing::Values(EditCase{"TypedCharacter", WM_CHAR, 'x'},
                                         EditCase{"Backspace", WM_CHAR, VK_BACK},
                                         EditCase{"Cut", WM_CUT, 0}, EditCase{"Clear", WM_CLEAR, 0}),
                         [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
