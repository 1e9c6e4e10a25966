// Clips the dialog cannot show: the editor says there is no video, or the file cannot be opened
// or read. The lines become single spaces (the date line says so when there is no video or no
// file to open), the slider and the check box are disabled, the clip's length stays, and no
// message box stops the editor.
#include "ClipDialogTest.h"

namespace host {
namespace {

constexpr char kNoVideo[] = "*** Has no video stream! ***";
constexpr char kNotOpened[] = "*** Cannot open the clip's file! ***";
// The editor's default clip: frames 100 to 349 at 25 frames/s.
constexpr char kTenSeconds[] = "00:00:10;00";

void ExpectClearedAndDisabled(HWND dialog, const char* dateLine)
{
    EXPECT_EQ(ControlText(dialog, kDateLine), dateLine);
    for (int id : {kOffsetLabel, kSettingsLine, kExposureLine, kCameraLine, kGpsBox})
        EXPECT_EQ(ControlText(dialog, id), " ") << "control " << id;
    EXPECT_FALSE(ControlShown(dialog, kGpsBox));
    EXPECT_FALSE(ControlEnabled(dialog, kFrameSlider));
    EXPECT_FALSE(ControlEnabled(dialog, kBitrateBox));
    EXPECT_EQ(ControlText(dialog, kClipLengthLabel), kTenSeconds);
}

class ClipWithoutVideo : public ClipDialogTest {};

TEST_F(ClipWithoutVideo, SaysSoAndOffersNothingToMove)
{
    host.Facts().hasVideo = 0;

    HWND dialog = OpenClip(CamcorderStream());

    ASSERT_NE(dialog, nullptr);
    ExpectClearedAndDisabled(dialog, kNoVideo);
}

struct UnreadableCase {
    const char* name;
    std::wstring (*clip)();
    const char* dateLine;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
};

class UnreadableClip : public ClipDialogTest, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableClip, ShowsSingleSpacesOrThatTheFileIsNotThere)
{
    HWND dialog = OpenClip(GetParam().clip());

    ASSERT_NE(dialog, nullptr);
    ExpectClearedAndDisabled(dialog, GetParam().dateLine);
}

std::vector<uint8_t> Text(const std::string& text)
{
    return {text.begin(), text.end()};
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableClip,
    testing::Values(UnreadableCase{"Missing", MissingClip, kNotOpened},
                    UnreadableCase{"MissingOnLongPath", MissingClipOnLongPath, kNotOpened},
                    UnreadableCase{"Empty", [] { return WriteClip(L"empty.m2ts", {}); }, " "},
                    UnreadableCase{"Text", [] { return WriteClip(L"notes.m2ts", Text("Shot list, day 2\r\n")); }, " "},
                    UnreadableCase{"JpegWithoutExif",
                                   [] { return WriteClip(L"plain.jpg", {0xFF, 0xD8, 0xFF, 0xD9}); }, " "}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
