// Damaged clips of every kind in the dialog, as a user opens the filter on a broken copy: cut
// short, bytes flipped, sizes and offsets at 0, all ones and beyond the file. The plug-in answers
// every call with its status, the dialog shows single spaces or sane lines at the slider's first,
// middle and last frames and beyond the clip, and the editor lives on.
#include "ClipDialogTest.h"
#include "fixtures/HostileFiles.h"

#include <algorithm>

namespace host {
namespace {

using lumetrak::fixtures::DamagedClip;
using lumetrak::fixtures::kDamagedClipFrames;

// A line the dialog can show: no control character (texts from the file come escaped), and no
// longer than the dialog's widest control holds many times over (UTF-8 bytes).
constexpr std::size_t kLongestLine = 400;

void ExpectSaneLines(HWND dialog, int position)
{
    for (int id : {kOffsetLabel, kDateLine, kSettingsLine, kExposureLine, kCameraLine, kGpsBox}) {
        const std::string text = ControlText(dialog, id);
        EXPECT_LE(text.size(), kLongestLine) << "control " << id << " at " << position;
        EXPECT_TRUE(std::ranges::none_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
            << "control " << id << " at " << position << ": " << text;
    }
}

class HostileClip : public ClipDialogTest, public testing::WithParamInterface<DamagedClip> {};

TEST_P(HostileClip, ShowsSaneLinesAcrossTheSliderAndCloses)
{
    const DamagedClip& clip = GetParam();
    // The editor's clip runs twice as long as the file's: the slider's end lies beyond it.
    host.Facts().firstFrame = 0;
    host.Facts().lastFrame = 2 * kDamagedClipFrames;
    const std::wstring name(clip.name.begin(), clip.name.end());
    const std::wstring extension(clip.extension.begin(), clip.extension.end());

    HWND dialog = OpenClip(WriteClip(name + extension, clip.bytes));

    ASSERT_NE(dialog, nullptr);
    ExpectSaneLines(dialog, 0);
    if (ControlEnabled(dialog, kFrameSlider)) {
        for (int position : {kDamagedClipFrames / 2, kDamagedClipFrames - 1, 2 * kDamagedClipFrames, 0}) {
            DragSliderTo(dialog, position);
            ASSERT_TRUE(IsWindow(dialog)) << "at " << position;
            EXPECT_EQ(SliderPosition(dialog), position);
            ExpectSaneLines(dialog, position);
        }
    }
    CloseSettings(dialog);
    EXPECT_FALSE(IsWindow(dialog));
}

INSTANTIATE_TEST_SUITE_P(Files, HostileClip, testing::ValuesIn(lumetrak::fixtures::DamagedClips()),
                         [](const testing::TestParamInfo<DamagedClip>& info) { return info.param.name; });

}  // namespace
}  // namespace host
