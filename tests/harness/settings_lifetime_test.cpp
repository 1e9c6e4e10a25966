// The settings dialog and its instance in every order an editor may call them in: the editor
// closes the settings and drops the instance from inside a call the dialog makes, drops an
// instance whose settings are open and unloads the plug-in, closes the settings from another
// thread than the dialog's, destroys the window that owns the dialog, or opens the settings from
// two threads at once. Each case ends with the instance's last Release answering 0, no dialog
// window left on any thread, and messages sent to where the window was doing nothing.
#include "ClipDialogTest.h"
#include "HostThread.h"

#include <commctrl.h>

#include <algorithm>

namespace host {
namespace {

constexpr int32_t kFirstFrame = 10;
constexpr int32_t kLaterFrame = kFirstFrame + 30;

BOOL CALLBACK CollectSettingsWindow(HWND window, LPARAM windows)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t caption[64] = {};
    GetWindowTextW(window, caption, 64);
    if (process == GetCurrentProcessId() && std::wstring(caption) == kSettingsCaption)
        reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}

// The settings dialogs open on any thread of the editor.
std::vector<HWND> SettingsWindowsOfAllThreads()
{
    std::vector<HWND> windows;
    EnumWindows(CollectSettingsWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// What a user does next to a dialog that is gone, sent to where its window was: a slider move
// ending, a click on "With bitrate", Cancel.
void UseWhereTheDialogWas(HWND dialog)
{
    SendMessageW(dialog, WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(GetDlgItem(dialog, kFrameSlider)));
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kBitrateBox, BN_CLICKED), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    PumpMessages();
}

class SettingsLifetime : public ClipDialogTest {
protected:
    // The built camcorder stream from frame 10 on, in a timeline of twice its rate, shown.
    HWND OpenStream()
    {
        host.Facts().firstFrame = kFirstFrame;
        host.Facts().lastFrame = kBuiltFrames - 1;
        return OpenClip(CamcorderStream());
    }

    // The editor's last Release of the instance, made while the plug-in may be inside a call.
    ULONG ReleaseInstance(ICtsPlugInRenderer* released)
    {
        ForgetOpened(released);
        return ReleaseOf(released);
    }
};

// --- The editor closes the settings and drops the instance inside a call the dialog makes

enum class Trigger { SliderRelease, BitrateClick, OkKey, CancelButton };
enum class Reaction {
    CloseAndRelease,        // closes the settings and drops the instance
    CancelQueuedMeanwhile,  // handles its messages, among them a Cancel the user gave meanwhile,
                            // and closes the settings and drops the instance when that ends them
    CloseThenCancelQueued,  // closes and drops, then handles its messages, a Cancel among them
};

struct InsideCase {
    const char* name;
    Trigger trigger;
    const char* during;  // the host call the editor reacts in
    Reaction reaction;
    std::vector<std::string> calls;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const InsideCase& c, std::ostream* os) { *os << c.name; }
};

class HostClosesInside : public SettingsLifetime, public testing::WithParamInterface<InsideCase> {
protected:
    void CloseAndRelease(ICtsPlugInRenderer* closing)
    {
        closeAnswers.push_back(closing->table->CloseSettings(closing));
        lastRelease = ReleaseInstance(closing);
    }

    std::vector<HRESULT> closeAnswers;
    ULONG lastRelease = 0xFFFF;
};

void Trigger(HWND dialog, Trigger trigger)
{
    switch (trigger) {
    case Trigger::SliderRelease:
        return DragSliderTo(dialog, kLaterFrame);
    case Trigger::BitrateClick:
        return ClickBitrateBox(dialog);
    case Trigger::OkKey:
        Focus(dialog, kBitrateBox);
        PressKey(VK_RETURN);
        return PumpMessages();
    case Trigger::CancelButton:
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        return PumpMessages();
    }
}

TEST_P(HostClosesInside, TheDialogGoesOnceItsHandlerReturns)
{
    const InsideCase& c = GetParam();
    HWND dialog = OpenStream();
    ASSERT_NE(dialog, nullptr);
    ICtsPlugInRenderer* closing = instance;
    auto handleQueuedCancel = [dialog] {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        PumpMessages();
    };
    switch (c.reaction) {
    case Reaction::CloseAndRelease:
        host.Set(c.during, CallingBack([this, closing] { CloseAndRelease(closing); }));
        break;
    case Reaction::CancelQueuedMeanwhile:
        host.Set(c.during, CallingBack(handleQueuedCancel));
        host.Set("EndSettings", CallingBack([this, closing] { CloseAndRelease(closing); }));
        break;
    case Reaction::CloseThenCancelQueued:
        host.Set(c.during, CallingBack([this, closing, handleQueuedCancel] {
                     CloseAndRelease(closing);
                     handleQueuedCancel();
                 }));
        break;
    }
    host.ClearCalls();

    Trigger(dialog, c.trigger);

    EXPECT_EQ(host.Calls(), c.calls);
    EXPECT_EQ(closeAnswers, std::vector<HRESULT>{S_OK});
    EXPECT_EQ(lastRelease, 0u) << "the editor's last Release of the instance";
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(host.References("IHostServiceProvider"), 2) << "the host and the information object";
    UseWhereTheDialogWas(dialog);
}

// The slider's first frame is 10: a click on "With bitrate" there tells the preview offset 0.
INSTANTIATE_TEST_SUITE_P(
    Calls, HostClosesInside,
    testing::Values(
        InsideCase{"SliderReleaseInSetPosition", Trigger::SliderRelease, "SetPosition", Reaction::CloseAndRelease,
                   {"SetPosition 2 60 1"}},
        InsideCase{"BitrateClickInSetPosition", Trigger::BitrateClick, "SetPosition", Reaction::CloseAndRelease,
                   {"SetPosition 2 0 1"}},
        InsideCase{"CancelQueuedDuringSetPosition",
                   Trigger::SliderRelease,
                   "SetPosition",
                   Reaction::CancelQueuedMeanwhile,
                   {"SetPosition 2 60 1", "NotifyChanged", "EndSettings 0"}},
        // The closed dialog tells the host nothing more, of an instance the host dropped.
        InsideCase{"CancelQueuedAfterCloseInSetPosition", Trigger::SliderRelease, "SetPosition",
                   Reaction::CloseThenCancelQueued, {"SetPosition 2 60 1"}},
        // Once closed, the settings are not ended again: the instance they were of may be gone.
        InsideCase{"OkInNotifyChanged", Trigger::OkKey, "NotifyChanged", Reaction::CloseAndRelease, {"NotifyChanged"}},
        InsideCase{"CancelInNotifyChanged", Trigger::CancelButton, "NotifyChanged", Reaction::CloseAndRelease,
                   {"NotifyChanged"}},
        InsideCase{"OkInEndSettings", Trigger::OkKey, "EndSettings", Reaction::CloseAndRelease,
                   {"NotifyChanged", "EndSettings 1"}},
        InsideCase{"CancelInEndSettings", Trigger::CancelButton, "EndSettings", Reaction::CloseAndRelease,
                   {"NotifyChanged", "EndSettings 0"}}),
    [](const testing::TestParamInfo<InsideCase>& info) { return std::string(info.param.name); });

// --- The editor drops an instance whose settings are open, and unloads the plug-in

enum class Drop {
    LastReleaseOnDialogThread,
    LastReleaseOnAnotherThread,
    ShutdownWhileInstanceHeld,  // the editor calls Shutdown first, and drops the instance after
};

struct DropCase {
    const char* name;
    Drop drop;
    bool dialogOnAnotherThread;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
};

class LastRelease : public SettingsLifetime, public testing::WithParamInterface<DropCase> {};

TEST_P(LastRelease, ClosesTheDialogAndLeavesNothingToRunAfterUnloading)
{
    const DropCase& c = GetParam();
    AddInformationPalette(hostWindow, {.clipPath = CamcorderStream()});
    ICtsPlugInRenderer* dropped = NewInstance();
    ASSERT_NE(dropped, nullptr);
    HostThread other;
    auto open = [this, dropped] {
        EXPECT_EQ(dropped->table->CreateSettings(dropped, hostWindow), S_OK);
        EXPECT_EQ(dropped->table->ShowSettings(dropped, 1), S_OK);
    };
    c.dialogOnAnotherThread ? other.Run(open) : open();
    const std::vector<HWND> dialogs = SettingsWindowsOfAllThreads();
    ASSERT_EQ(dialogs.size(), 1u);

    Forget(dropped);
    ULONG lastRelease = 0xFFFF;
    switch (c.drop) {
    case Drop::LastReleaseOnDialogThread:
        lastRelease = ReleaseOf(dropped);
        break;
    case Drop::LastReleaseOnAnotherThread:
        other.Run([&] { lastRelease = ReleaseOf(dropped); });
        break;
    case Drop::ShutdownWhileInstanceHeld:
        EXPECT_EQ(shutdown(), 1);
        EXPECT_EQ(SettingsWindowsOfAllThreads(), std::vector<HWND>{}) << "Shutdown left a dialog open";
        lastRelease = ReleaseOf(dropped);
        break;
    }

    EXPECT_EQ(lastRelease, 0u) << "the editor's last Release of the instance";
    EXPECT_EQ(SettingsWindowsOfAllThreads(), std::vector<HWND>{});
    UnloadPlugIn();
    UseWhereTheDialogWas(dialogs.front());
    other.Run([&] { UseWhereTheDialogWas(dialogs.front()); });
}

INSTANTIATE_TEST_SUITE_P(
    Orders, LastRelease,
    testing::Values(DropCase{"OnTheDialogsThread", Drop::LastReleaseOnDialogThread, false},
                    DropCase{"OnAnotherThread", Drop::LastReleaseOnAnotherThread, false},
                    DropCase{"OnTheThreadOfADialogOfAnotherThread", Drop::LastReleaseOnDialogThread, true},
                    DropCase{"AfterShutdown", Drop::ShutdownWhileInstanceHeld, false},
                    DropCase{"AfterShutdownWithTheDialogOnAnotherThread", Drop::ShutdownWhileInstanceHeld, true}),
    [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

// --- CloseSettings from another thread than the dialog's

struct ThreadCase {
    const char* name;
    bool dialogOnAnotherThread;  // else CloseSettings comes from another thread

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }
};

class CloseFromAnotherThread : public SettingsLifetime, public testing::WithParamInterface<ThreadCase> {};

TEST_P(CloseFromAnotherThread, AnswersOnceTheWindowIsGone)
{
    AddInformationPalette(hostWindow, {.clipPath = CamcorderStream()});
    ICtsPlugInRenderer* opened = NewInstance();
    ASSERT_NE(opened, nullptr);
    HostThread other;
    auto open = [this, opened] { EXPECT_EQ(opened->table->CreateSettings(opened, hostWindow), S_OK); };
    auto close = [opened] {
        HRESULT answers[2] = {opened->table->CloseSettings(opened), S_OK};
        const bool gone = SettingsWindowsOfAllThreads().empty();
        answers[1] = opened->table->CloseSettings(opened);
        EXPECT_EQ(answers[0], S_OK);
        EXPECT_TRUE(gone) << "CloseSettings answered while the window was still there";
        EXPECT_EQ(answers[1], E_INVALIDARG) << "closed a second time";
        EXPECT_EQ(opened->table->ShowSettings(opened, 1), E_FAIL);
    };
    if (GetParam().dialogOnAnotherThread) {
        other.Run(open);
        close();
    } else {
        open();
        other.Run(close);
    }

    EXPECT_EQ(SettingsWindowsOfAllThreads(), std::vector<HWND>{});
    // The settings open again, on this thread.
    EXPECT_EQ(opened->table->CreateSettings(opened, hostWindow), S_OK);
    EXPECT_EQ(SettingsWindows().size(), 1u);
    EXPECT_EQ(opened->table->CloseSettings(opened), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Threads, CloseFromAnotherThread,
                         testing::Values(ThreadCase{"DialogHereCloseThere", false},
                                         ThreadCase{"DialogThereCloseHere", true}),
                         [](const testing::TestParamInfo<ThreadCase>& info) { return std::string(info.param.name); });

// --- The window that owns the dialog is destroyed

enum class Reopen { CreateSettings, ShowSettings };

struct OwnerCase {
    const char* name;
    Reopen reopen;
    bool ownedByMainWindow;  // the new dialog's owner: the main window, else none

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }
};

class OwnerGone : public SettingsLifetime, public testing::WithParamInterface<OwnerCase> {};

TEST_P(OwnerGone, TheSettingsOpenAgain)
{
    const OwnerCase& c = GetParam();
    AddInformationPalette(hostWindow, {.clipPath = CamcorderStream()});
    HWND projectWindow = NewEditorWindow(L"ORVEN project");
    AddInformationPalette(projectWindow, {.clipPath = XavcClip()});
    ICtsPlugInRenderer* opened = NewInstance();
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->table->CreateSettings(opened, projectWindow), S_OK);
    ASSERT_EQ(opened->table->ShowSettings(opened, 1), S_OK);
    const std::vector<HWND> first = SettingsWindows();
    ASSERT_EQ(first.size(), 1u);

    DestroyWindow(projectWindow);
    PumpMessages();
    ASSERT_FALSE(IsWindow(first.front())) << "the dialog went with its owner";
    EXPECT_EQ(opened->table->IsSettingsHidden(opened), 1);

    if (c.reopen == Reopen::CreateSettings) {
        EXPECT_EQ(opened->table->CreateSettings(opened, hostWindow), S_OK);
        EXPECT_EQ(opened->table->ShowSettings(opened, 1), S_OK);
    } else {
        EXPECT_EQ(opened->table->ShowSettings(opened, 1), S_OK);
    }

    const std::vector<HWND> again = SettingsWindows();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(IsWindowVisible(again.front()));
    EXPECT_EQ(GetWindow(again.front(), GW_OWNER), c.ownedByMainWindow ? hostWindow : nullptr);
    EXPECT_EQ(opened->table->IsSettingsHidden(opened), 0);
    EXPECT_EQ(opened->table->CreateSettings(opened, hostWindow), S_FALSE) << "the new dialog is there";
    EXPECT_EQ(opened->table->CloseSettings(opened), S_OK);
    EXPECT_FALSE(IsWindow(again.front()));
    EXPECT_EQ(opened->table->CloseSettings(opened), E_INVALIDARG);
}

// Showing builds the dialog for the window the settings were opened from, gone with its owner.
INSTANTIATE_TEST_SUITE_P(Reopenings, OwnerGone,
                         testing::Values(OwnerCase{"ByCreateSettings", Reopen::CreateSettings, true},
                                         OwnerCase{"ByShowSettings", Reopen::ShowSettings, false}),
                         [](const testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

// --- Two threads open the settings of one instance at once

class ConcurrentSettings : public SettingsLifetime {};

TEST_F(ConcurrentSettings, OneDialogIsBuiltAndTheOtherCallFindsIt)
{
    AddInformationPalette(hostWindow, {.clipPath = CamcorderStream()});
    // Long enough for the second call to arrive while the first builds its dialog.
    host.Set("GetService IHostSettingsSite", Delayed(20));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ICtsPlugInRenderer* opened = NewInstance();
        ASSERT_NE(opened, nullptr);
        host.ClearCalls();
        HostThread first;
        HostThread second;
        // Both threads wait at one gate, opened once both are there.
        HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HRESULT answers[2] = {E_UNEXPECTED, E_UNEXPECTED};
        auto open = [&](int i) {
            WaitForSingleObject(gate, INFINITE);
            answers[i] = opened->table->CreateSettings(opened, hostWindow);
        };
        first.Start([&] { open(0); });
        second.Start([&] { open(1); });
        SetEvent(gate);
        first.Wait();
        second.Wait();
        CloseHandle(gate);

        std::sort(std::begin(answers), std::end(answers));
        EXPECT_EQ(std::vector<HRESULT>(std::begin(answers), std::end(answers)), (std::vector<HRESULT>{S_OK, S_FALSE}));
        EXPECT_EQ(SettingsWindowsOfAllThreads().size(), 1u);
        EXPECT_EQ(host.CountCalls("GetService IHostSettingsSite"), 1u) << "a second dialog was built";
        EXPECT_EQ(opened->table->CloseSettings(opened), S_OK);
        EXPECT_EQ(SettingsWindowsOfAllThreads(), std::vector<HWND>{});
        Drop(opened);
    }
}

}  // namespace
}  // namespace host
