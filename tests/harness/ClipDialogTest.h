#pragma once
// The fixture of the tests that show a clip: the editor lists the clip in its Information palette,
// opens a filter instance's settings and shows them, as a user who opens the filter does.
#include "ClipFiles.h"
#include "DialogDriver.h"
#include "EditorWindows.h"
#include "HostTest.h"
#include "ToolLines.h"

namespace host {

class ClipDialogTest : public HostTest {
protected:
    void TearDown() override;

    // The palette as given, then a new instance's settings created from the parent (the main
    // window when none) and shown. Answers the dialog, null when none opened.
    HWND OpenSettings(const PaletteSetup& palette, HWND parent = nullptr);
    // The same with the clip's path in the palette.
    HWND OpenClip(const std::wstring& clipPath) { return OpenSettings({.clipPath = clipPath}); }
    // A further instance's settings, in the palette already there.
    HWND OpenAnother();
    // Closes the settings of the instance that opened the dialog.
    void CloseSettings(HWND dialog);
    // Forgets an instance the editor released from inside one of its calls.
    void ForgetOpened(ICtsPlugInRenderer* instance);

    // What the command-line tool prints for the request, which must give lines. A test that
    // calls it first skips itself when the harness was not given the tool (ToolGiven).
    ShownLines ToolLinesFor(const std::wstring& clip, const ToolRequest& request);

    // The instance of the last dialog opened.
    ICtsPlugInRenderer* instance = nullptr;

private:
    HWND OpenInstance(HWND parent);

    std::vector<std::pair<ICtsPlugInRenderer*, HWND>> opened_;
};

}  // namespace host
