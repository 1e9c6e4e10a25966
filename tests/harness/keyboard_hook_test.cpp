// Keys in a modeless dialog inside the editor: the editor's own loop takes them from the queue,
// and the plug-in's message hook hands those meant for one of its dialogs to the dialog's
// keyboard handling first (Tab, Shift+Tab, Enter, Escape), leaving the loop a null message.
// Keys for the editor's own windows pass unchanged, with any number of dialogs open or none.
#include "ClipDialogTest.h"

#include <algorithm>

namespace host {
namespace {

constexpr UINT kMessageForDestroyedWindow = 0x36A;

std::vector<std::string> Told(int ok)
{
    return {"NotifyChanged", "EndSettings " + std::to_string(ok)};
}

// What the loop made of the key going down in the window: the first of its keyboard messages,
// as they were or as the hook left them.
std::optional<MSG> KeyDownTaken(const std::vector<MSG>& taken, HWND window)
{
    for (const MSG& message : taken) {
        const UINT number = message.message;
        const bool keyOrNull = number == WM_KEYDOWN || number == WM_KEYUP || number == WM_NULL ||
                               number == kMessageForDestroyedWindow;
        if (message.hwnd == window && keyOrNull)
            return message;
    }
    return std::nullopt;
}

// The key reached the window as it was sent, and the loop left it so.
void ExpectUnchanged(const std::vector<MSG>& taken, const KeyRecorder& recorder, WPARAM key)
{
    const std::optional<MSG> down = KeyDownTaken(taken, recorder.Window());
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(down->wParam, key);
    const std::vector<KeyRecorder::Received>& keys = recorder.Keys();
    EXPECT_NE(std::ranges::find(keys, KeyRecorder::Received{WM_KEYDOWN, key}), keys.end());
    EXPECT_NE(std::ranges::find(keys, KeyRecorder::Received{WM_KEYUP, key}), keys.end());
}

// --- Keys in the dialog

struct DialogKeyCase {
    const char* name;
    int focus;
    WPARAM key;
    bool withShift;
    int focusAfter;  // 0: the key ends the dialog
    std::vector<std::string> calls;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const DialogKeyCase& c, std::ostream* os) { *os << c.name; }
};

class DialogKeys : public ClipDialogTest, public testing::WithParamInterface<DialogKeyCase> {};

TEST_P(DialogKeys, AreHandledByTheDialogAndReachTheLoopAsNullMessages)
{
    const DialogKeyCase& c = GetParam();
    HWND dialog = OpenClip(CamcorderStream());
    ASSERT_NE(dialog, nullptr);
    // The camcorder stream has a GPS position: its box is shown and takes the focus in turn.
    ASSERT_TRUE(ControlShown(dialog, kGpsBox));
    ASSERT_TRUE(Focus(dialog, c.focus));
    host.ClearCalls();

    const std::vector<MSG> taken = PressKey(c.key, c.withShift);

    const std::optional<MSG> down = KeyDownTaken(taken, GetDlgItem(dialog, c.focus));
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->message, static_cast<UINT>(WM_NULL));
    EXPECT_EQ(host.Calls(), c.calls);
    if (c.focusAfter)
        EXPECT_EQ(FocusedControl(dialog), c.focusAfter);
    else
        EXPECT_FALSE(IsWindowVisible(dialog));
}

// Tab order: OK (hidden), Cancel, the GPS box, the slider, the check box.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeys,
    testing::Values(DialogKeyCase{"TabFromCancel", IDCANCEL, VK_TAB, false, kGpsBox, {}},
                    DialogKeyCase{"TabFromGpsBox", kGpsBox, VK_TAB, false, kFrameSlider, {}},
                    DialogKeyCase{"TabFromSlider", kFrameSlider, VK_TAB, false, kBitrateBox, {}},
                    DialogKeyCase{"TabFromBitrateBox", kBitrateBox, VK_TAB, false, IDCANCEL, {}},
                    DialogKeyCase{"ShiftTabFromCancel", IDCANCEL, VK_TAB, true, kBitrateBox, {}},
                    DialogKeyCase{"ShiftTabFromBitrateBox", kBitrateBox, VK_TAB, true, kFrameSlider, {}},
                    DialogKeyCase{"ShiftTabFromSlider", kFrameSlider, VK_TAB, true, kGpsBox, {}},
                    DialogKeyCase{"ShiftTabFromGpsBox", kGpsBox, VK_TAB, true, IDCANCEL, {}},
                    DialogKeyCase{"EnterInGpsBox", kGpsBox, VK_RETURN, false, 0, Told(1)},
                    DialogKeyCase{"EnterOnBitrateBox", kBitrateBox, VK_RETURN, false, 0, Told(1)},
                    DialogKeyCase{"EscapeOnSlider", kFrameSlider, VK_ESCAPE, false, 0, Told(0)},
                    DialogKeyCase{"EscapeInGpsBox", kGpsBox, VK_ESCAPE, false, 0, Told(0)}),
    [](const testing::TestParamInfo<DialogKeyCase>& info) { return std::string(info.param.name); });

// --- Keys for the editor's own windows

class KeysOutsideDialogs : public ClipDialogTest {};

TEST_F(KeysOutsideDialogs, PassUnchangedWhileADialogIsOpen)
{
    HWND dialog = OpenClip(CamcorderStream());
    ASSERT_NE(dialog, nullptr);
    KeyRecorder recorder(hostChild);
    ASSERT_TRUE(Focus(recorder.Window()));
    host.ClearCalls();

    for (const WPARAM key : {WPARAM{VK_TAB}, WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}, WPARAM{'A'}}) {
        SCOPED_TRACE(key);
        recorder.Clear();
        ExpectUnchanged(PressKey(key), recorder, key);
    }
    EXPECT_EQ(host.Calls(), std::vector<std::string>{});
    EXPECT_TRUE(IsWindowVisible(dialog));
}

// --- A window holding the mouse capture

enum class Capture { None, OtherWindow, ComboList };

struct CaptureCase {
    const char* name;
    Capture holder;
    bool routed;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }
};

class KeysUnderCapture : public ClipDialogTest, public testing::WithParamInterface<CaptureCase> {
protected:
    HWND Holder(Capture holder)
    {
        switch (holder) {
        case Capture::None:
            return nullptr;
        case Capture::OtherWindow:
            return hostChild;
        case Capture::ComboList:
            return NewComboListWindow(hostChild);
        }
        return nullptr;
    }
};

TEST_P(KeysUnderCapture, AreRoutedOnlyWhileNoneOrADropDownListHoldsIt)
{
    const CaptureCase& c = GetParam();
    HWND dialog = OpenClip(CamcorderStream());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Focus(dialog, IDCANCEL));
    HWND holder = Holder(c.holder);
    if (holder)
        SetCapture(holder);

    const std::vector<MSG> taken = PressKey(VK_TAB);
    ReleaseCapture();

    const std::optional<MSG> down = KeyDownTaken(taken, GetDlgItem(dialog, IDCANCEL));
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->message, c.routed ? static_cast<UINT>(WM_NULL) : static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(FocusedControl(dialog), c.routed ? kGpsBox : IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Holders, KeysUnderCapture,
                         testing::Values(CaptureCase{"NoCapture", Capture::None, true},
                                         CaptureCase{"OtherWindow", Capture::OtherWindow, false},
                                         CaptureCase{"DropDownList", Capture::ComboList, true}),
                         [](const testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

// --- Two dialogs

class TwoDialogs : public ClipDialogTest {
protected:
    // Tab from Cancel in the dialog moves the focus to the GPS box.
    void ExpectTabMoves(HWND dialog)
    {
        ASSERT_TRUE(Focus(dialog, IDCANCEL));
        PressKey(VK_TAB);
        EXPECT_EQ(FocusedControl(dialog), kGpsBox);
    }
};

TEST_F(TwoDialogs, ClosingOneKeepsKeysRoutedToTheOther)
{
    HWND first = OpenClip(CamcorderStream());
    HWND second = OpenAnother();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ExpectTabMoves(first);
    ExpectTabMoves(second);

    CloseSettings(first);
    ASSERT_FALSE(IsWindow(first));
    ExpectTabMoves(second);

    CloseSettings(second);
    KeyRecorder recorder(hostChild);
    ASSERT_TRUE(Focus(recorder.Window()));
    ExpectUnchanged(PressKey(VK_TAB), recorder, VK_TAB);
}

TEST_F(TwoDialogs, KeysReachTheEditorAfterThePlugInIsUnloaded)
{
    HWND first = OpenClip(CamcorderStream());
    HWND second = OpenAnother();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(Focus(second, kGpsBox));
    CloseSettings(first);
    CloseSettings(second);

    UnloadPlugIn();

    KeyRecorder recorder(hostChild);
    ASSERT_TRUE(Focus(recorder.Window()));
    ExpectUnchanged(PressKey(VK_TAB), recorder, VK_TAB);
}

// --- A dialog destroyed while its key is handled

struct GoneCase {
    const char* name;
    int focus;
    WPARAM key;
    int ok;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }
};

class DialogGoneInsideKey : public ClipDialogTest, public testing::WithParamInterface<GoneCase> {};

// The editor closes the settings and releases the instance from inside EndSettings, which the
// key's handling called.
TEST_P(DialogGoneInsideKey, LeavesTheLoopTheDestroyedWindowsMessage)
{
    const GoneCase& c = GetParam();
    HWND dialog = OpenClip(CamcorderStream());
    ASSERT_NE(dialog, nullptr);
    ICtsPlugInRenderer* closing = instance;
    host.Set("EndSettings", CallingBack([this, closing] {
                 closing->table->CloseSettings(closing);
                 ForgetOpened(closing);
                 ReleaseOf(closing);
             }));
    ASSERT_TRUE(Focus(dialog, c.focus));
    HWND focus = GetDlgItem(dialog, c.focus);
    host.ClearCalls();

    const std::vector<MSG> taken = PressKey(c.key);

    EXPECT_EQ(host.Calls(), Told(c.ok));
    EXPECT_FALSE(IsWindow(dialog));
    const std::optional<MSG> down = KeyDownTaken(taken, focus);
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->message, kMessageForDestroyedWindow);
    KeyRecorder recorder(hostChild);
    ASSERT_TRUE(Focus(recorder.Window()));
    ExpectUnchanged(PressKey(c.key), recorder, c.key);
}

INSTANTIATE_TEST_SUITE_P(Keys, DialogGoneInsideKey,
                         testing::Values(GoneCase{"Enter", kGpsBox, VK_RETURN, 1},
                                         GoneCase{"Escape", kBitrateBox, VK_ESCAPE, 0}),
                         [](const testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
