/*
 * Opens filter instances' settings dialogs through their tables and pairs each dialog with its
 * opener, so TearDown can close any still open. OpenInstance finds the new dialog by comparing the
 * settings windows before and after CreateSettings; ForgetOpened drops pairs for released
 * instances.
 */
#include "ClipDialogTest.h"

#include <algorithm>

namespace host {

void ClipDialogTest::TearDown()
{
    // A dialog holds its instance: the editor closes the settings before its last Release.
    for (const auto& [opener, dialog] : opened_) {
        // A dialog a test already closed is skipped.
        if (IsWindow(dialog))
            opener->table->CloseSettings(opener);
    }
    opened_.clear();
    HostTest::TearDown();
}

HWND ClipDialogTest::OpenSettings(const PaletteSetup& palette, HWND parent)
{
    AddInformationPalette(hostWindow, palette);
    return OpenInstance(parent ? parent : hostWindow);
}

HWND ClipDialogTest::OpenAnother()
{
    return OpenInstance(hostWindow);
}

HWND ClipDialogTest::OpenInstance(HWND parent)
{
    const std::vector<HWND> before = SettingsWindows();
    instance = NewInstance();
    if (!instance)
        return nullptr;
    EXPECT_EQ(instance->table->CreateSettings(instance, parent), S_OK);
    std::vector<HWND> dialogs = SettingsWindows();
    // Keeps only windows absent before, so zero or several new dialogs give null and record
    // nothing.
    std::erase_if(dialogs, [&before](HWND window) { return std::ranges::find(before, window) != before.end(); });
    if (dialogs.size() != 1)
        return nullptr;
    // Recorded before ShowSettings, so TearDown still closes it if showing fails.
    opened_.emplace_back(instance, dialogs.front());
    EXPECT_EQ(instance->table->ShowSettings(instance, 1), S_OK);
    PumpMessages();
    return dialogs.front();
}

void ClipDialogTest::CloseSettings(HWND dialog)
{
    for (const auto& [opener, window] : opened_) {
        if (window == dialog) {
            // The loop does not stop, so every pair with this window is closed.
            EXPECT_EQ(opener->table->CloseSettings(opener), S_OK);
        }
    }
    PumpMessages();
}

void ClipDialogTest::ForgetOpened(ICtsPlugInRenderer* released)
{
    std::erase_if(opened_, [released](const auto& entry) { return entry.first == released; });
    Forget(released);
}

ShownLines ClipDialogTest::ToolLinesFor(const std::wstring& clip, const ToolRequest& request)
{
    const ToolAnswer answer = RunTool(clip, request);
    EXPECT_EQ(answer.exitCode, 0) << answer.errors;
    EXPECT_TRUE(answer.lines.has_value()) << answer.errors;
    return answer.lines.value_or(ShownLines{});
}

}  // namespace host
