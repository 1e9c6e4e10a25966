// Moving through the clip: a slider move that ends (the mouse released, a key let go) shows the lines of the frame under it and moves the editor's preview there, once per
// move; the "With bitrate" box adds the measurement to the camera line and takes it away again.
#include "ClipDialogTest.h"

#include <cstdint>

namespace host {
namespace {

constexpr int32_t kFirstFrame = 10;

// A 25 frames/s clip from frame 10 on, in a 50 frames/s timeline.
void ClipFromFrameTen(ClipFacts& facts)
{
    facts.clipRate = {25, 1};
    facts.firstFrame = kFirstFrame;
    facts.lastFrame = kBuiltFrames - 1;
    facts.timelineRate = {50, 1};
}

std::vector<std::string> Moved(int32_t timelineOffset)
{
    return {"SetPosition 2 " + std::to_string(timelineOffset) + " 1"};
}

struct ClipCase {
    const char* name;
    std::wstring (*clip)();  // empty when the file is not there
    int32_t lastFrame;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }
};

std::wstring SonyStream()
{
    return Sample(L"sony_25p.m2ts");
}

const auto kClips = testing::Values(ClipCase{"CamcorderStream", [] { return CamcorderStream(); }, kBuiltFrames - 1},
                                    ClipCase{"RemuxedStream", [] { return RemuxedStream(); }, kBuiltFrames - 1},
                                    ClipCase{"Mp4Movie", [] { return Mp4Movie(); }, kBuiltFrames - 1},
                                    ClipCase{"QuickTimeMovie", [] { return QuickTimeMovie(); }, kBuiltFrames - 1},
                                    ClipCase{"MatroskaMovie", [] { return MatroskaMovie(); }, kBuiltFrames - 1},
                                    ClipCase{"XavcClip", [] { return XavcClip(); }, kBuiltFrames - 1},
                                    ClipCase{"SonySampleStream", SonyStream, 99});

std::string ClipName(const testing::TestParamInfo<ClipCase>& info)
{
    return info.param.name;
}

class ClipCaseTest : public ClipDialogTest, public testing::WithParamInterface<ClipCase> {
protected:
    // Why the case cannot run here; null when it can.
    const char* Missing()
    {
        clip = GetParam().clip();
        if (clip.empty())
            return "the sample is not there";
        return ToolGiven() ? nullptr : "the harness was not given lumetrak.exe";
    }

    // The case's clip from the first frame on (frame 10 unless given), shown.
    HWND OpenCaseClip(int32_t firstFrame = kFirstFrame)
    {
        ClipFromFrameTen(host.Facts());
        host.Facts().firstFrame = firstFrame;
        host.Facts().lastFrame = GetParam().lastFrame;
        HWND dialog = OpenClip(clip);
        host.ClearCalls();
        return dialog;
    }

    std::wstring clip;
};

// --- Slider released by the mouse

class SliderDrag : public ClipCaseTest {};

TEST_P(SliderDrag, ShowsTheFrameUnderTheSliderAndMovesThePreview)
{
    if (const char* missing = Missing())
        GTEST_SKIP() << missing;
    HWND dialog = OpenCaseClip();
    ASSERT_NE(dialog, nullptr);
    const int32_t frame = kFirstFrame + 30;

    DragSliderTo(dialog, frame);

    EXPECT_EQ(SliderPosition(dialog), frame);
    // 30 frames at 25 frames/s are 1.2 s, 60 frames of the 50 frames/s timeline.
    EXPECT_EQ(host.Calls(), Moved(60));
    EXPECT_EQ(ControlText(dialog, kOffsetLabel), "@00:00:01;05");
    EXPECT_EQ(LinesShown(dialog), ToolLinesFor(clip, {.frame = frame, .shownBefore = kFirstFrame}));
}

INSTANTIATE_TEST_SUITE_P(Clips, SliderDrag, kClips, ClipName);

// --- Slider moved by the keyboard

struct KeyCase {
    const char* name;
    WPARAM key;
    int32_t position;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class SliderKeys : public ClipDialogTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(SliderKeys, MoveTheSliderAndShowTheFrameWhenTheMoveEnds)
{
    const KeyCase& c = GetParam();
    if (!ToolGiven())
        GTEST_SKIP() << "the harness was not given lumetrak.exe";
    ClipFromFrameTen(host.Facts());
    HWND dialog = OpenClip(CamcorderStream());
    ASSERT_NE(dialog, nullptr);
    const int32_t start = kFirstFrame + 30;
    DragSliderTo(dialog, start);
    ASSERT_TRUE(Focus(dialog, kFrameSlider));
    host.ClearCalls();

    PressKey(c.key);
    PumpMessages();

    ASSERT_EQ(SliderPosition(dialog), c.position);
    // Once for the move, in timeline frames (twice the clip's).
    EXPECT_EQ(host.Calls(), Moved(2 * (c.position - kFirstFrame)));
    // The tool reads on from an earlier frame only.
    const std::optional<int> before = c.position > start ? std::optional<int>(start) : std::nullopt;
    EXPECT_EQ(LinesShown(dialog), ToolLinesFor(CamcorderStream(), {.frame = c.position, .shownBefore = before}));
}

// A page is a fifth of the slider's range (239 frames): 47.
INSTANTIATE_TEST_SUITE_P(Keys, SliderKeys,
                         testing::Values(KeyCase{"Right", VK_RIGHT, kFirstFrame + 31},
                                         KeyCase{"Left", VK_LEFT, kFirstFrame + 29},
                                         KeyCase{"Home", VK_HOME, kFirstFrame},
                                         KeyCase{"End", VK_END, kBuiltFrames - 1},
                                         KeyCase{"PageDown", VK_NEXT, kFirstFrame + 30 + 47},
                                         KeyCase{"PageUpToTheFirstFrame", VK_PRIOR, kFirstFrame}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// --- The position told to the editor

struct PositionCase {
    const char* name;
    RatePair clipRate;
    RatePair timelineRate;
    int32_t frames;          // the slider's distance from the first frame
    int32_t timelineOffset;  // the same distance in timeline frames
    const char* offset;      // what the dialog shows for it

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }
};

class SliderPosition : public ClipDialogTest, public testing::WithParamInterface<PositionCase> {};

TEST_P(SliderPosition, IsTheTimelineOffsetOfTheFrame)
{
    const PositionCase& c = GetParam();
    ClipFromFrameTen(host.Facts());
    host.Facts().clipRate = c.clipRate;
    host.Facts().timelineRate = c.timelineRate;
    HWND dialog = OpenClip(CamcorderStream());
    ASSERT_NE(dialog, nullptr);
    host.ClearCalls();

    DragSliderTo(dialog, kFirstFrame + c.frames);

    EXPECT_EQ(host.Calls(), Moved(c.timelineOffset));
    EXPECT_EQ(ControlText(dialog, kOffsetLabel), c.offset);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, SliderPosition,
    testing::Values(PositionCase{"SameRates", {25, 1}, {25, 1}, 30, 30, "@00:00:01;05"},
                    PositionCase{"TimelineTwiceTheClip", {25, 1}, {50, 1}, 30, 60, "@00:00:01;05"},
                    PositionCase{"NtscTimelineTwiceTheClip", {30000, 1001}, {60000, 1001}, 30, 60, "@00:00:01;00"},
                    // 15.5 timeline frames: the preview goes to the frame that holds the clip's.
                    PositionCase{"TimelineHalfTheClip", {50, 1}, {25, 1}, 31, 15, "@00:00:00;31"},
                    PositionCase{"OffsetBeyond32Bits", {1, 1}, {INT32_MAX, 1}, 30, INT32_MAX, "@00:00:30;00"}),
    [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

// --- "With bitrate"

// From the clip's frame 0, which every seek reaches from the start of the file whatever came
// before: the measured lines there do not depend on what the dialog showed first.
class BitrateBox : public ClipCaseTest {};

TEST_P(BitrateBox, AddsTheMeasurementToTheCameraLineAndTakesItAway)
{
    if (const char* missing = Missing())
        GTEST_SKIP() << missing;
    HWND dialog = OpenCaseClip(0);
    ASSERT_NE(dialog, nullptr);
    const int32_t later = 30;
    const ShownLines plain = ToolLinesFor(clip, {.frame = later, .shownBefore = 0});
    const ShownLines measured = ToolLinesFor(clip, {.frame = later, .shownBefore = 0, .withBitrate = true});
    ASSERT_NE(measured.camera, plain.camera) << "the tool measured nothing";

    ClickBitrateBox(dialog);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kBitrateBox), BST_CHECKED);
    EXPECT_EQ(host.Calls(), Moved(0)) << "a refresh tells the editor's preview first";
    EXPECT_EQ(LinesShown(dialog), ToolLinesFor(clip, {.frame = 0, .withBitrate = true}));

    DragSliderTo(dialog, later);
    EXPECT_EQ(LinesShown(dialog), measured) << "the measurement stays on for other frames";

    ClickBitrateBox(dialog);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kBitrateBox), BST_UNCHECKED);
    EXPECT_EQ(ControlText(dialog, kCameraLine), plain.camera);
}

INSTANTIATE_TEST_SUITE_P(Clips, BitrateBox, kClips, ClipName);

// --- A frame the clip does not reach

// The editor says the clip runs to frame 999; the XAVC clip's records end at frame 249. (A
// transport stream is sought by estimate, which stops short of the file's end and shows the
// pictures found there.)
class FailedSeek : public ClipDialogTest {};

TEST_F(FailedSeek, ClearsTheLinesAndLeavesTheControlsUsable)
{
    if (!ToolGiven())
        GTEST_SKIP() << "the harness was not given lumetrak.exe";
    ClipFromFrameTen(host.Facts());
    host.Facts().lastFrame = 999;
    HWND dialog = OpenClip(XavcClip());
    ASSERT_NE(dialog, nullptr);
    host.ClearCalls();

    DragSliderTo(dialog, 900);

    EXPECT_EQ(host.Calls(), Moved(2 * (900 - kFirstFrame)));
    for (int id : {kOffsetLabel, kDateLine, kSettingsLine, kExposureLine, kCameraLine, kGpsBox})
        EXPECT_EQ(ControlText(dialog, id), " ") << "control " << id;
    EXPECT_FALSE(ControlShown(dialog, kGpsBox));
    EXPECT_EQ(ControlText(dialog, kClipLengthLabel), "00:00:39;15");
    EXPECT_TRUE(ControlEnabled(dialog, kFrameSlider));
    EXPECT_TRUE(ControlEnabled(dialog, kBitrateBox));

    DragSliderTo(dialog, kFirstFrame + 30);
    EXPECT_EQ(LinesShown(dialog), ToolLinesFor(XavcClip(), {.frame = kFirstFrame + 30}))
        << "a frame the clip has is shown again";
}

}  // namespace
}  // namespace host
