// A picture of the dialog as the screen shows it, showing the built camcorder stream 30 frames
// past its first with the bitrate measured, from a copied card's folders more than 300 characters
// deep with "&" in a folder's name, written as dialog.bmp into the folder the harness writes
// into, so that a reader can look at what a user sees: the path's line ends in the file name.
#include "ClipDialogTest.h"

#include <cstdio>
#include <filesystem>

namespace host {
namespace {

class DialogPicture : public ClipDialogTest {};

TEST_F(DialogPicture, ShowsTheBuiltClip)
{
    host.Facts().firstFrame = 0;
    host.Facts().lastFrame = kBuiltFrames - 1;
    HWND dialog = OpenClip(CamcorderStreamOnLongPath());
    ASSERT_NE(dialog, nullptr);
    DragSliderTo(dialog, 30);
    ClickBitrateBox(dialog);
    SetWindowPos(dialog, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages();
    std::filesystem::path folder = Paths().output.empty() ? std::filesystem::temp_directory_path()
                                                          : std::filesystem::path(Paths().output);
    const std::wstring file = (folder / L"dialog.bmp").wstring();

    const std::optional<Picture> picture = WriteScreenPicture(dialog, file);

    ASSERT_TRUE(picture.has_value()) << "nothing captured or written to " << Utf8(file.c_str());
    RECT frame{};
    GetWindowRect(dialog, &frame);
    EXPECT_EQ(picture->width, frame.right - frame.left);
    EXPECT_EQ(picture->height, frame.bottom - frame.top);
    EXPECT_FALSE(picture->plain) << "the screen showed nothing where the dialog is";
    std::printf("the dialog's picture: %s\n", Utf8(file.c_str()).c_str());
}

}  // namespace
}  // namespace host
