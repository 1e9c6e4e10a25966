// The settings dialog as the editor drives it: the window and its owner, the host queries made
// while it is built (and what happens when the host refuses one), the ways the user ends it, and
// an editor that calls back into the plug-in while it is being told.
#include "HostTest.h"

namespace host {
namespace {

constexpr int kSlider = 13004;
constexpr int kBitrateCheckBox = 13005;
constexpr int kDetailEdit = 13003;

const std::vector<std::string> kConstruction = {"GetService IHostSettingsSite",
                                                "GetService IHostClipInfo",
                                                "GetService IHostPosition",
                                                "GetService IHostTimelineAccess",
                                                "GetFormat",
                                                "Prepare",
                                                "HasVideo",
                                                "GetClipTiming",
                                                "GetFrameRate",
                                                "GetFrameSize",
                                                "SetPosition 2 0 1"};

std::vector<std::string> Told(int ok)
{
    return {"NotifyChanged", "EndSettings " + std::to_string(ok)};
}

HRESULT CreateSettings(ICtsPlugInRenderer* instance, HWND parent)
{
    return instance->table->CreateSettings(instance, parent);
}

// The one settings dialog open on this thread.
HWND OpenSettingsWindow()
{
    const std::vector<HWND> windows = SettingsWindows();
    EXPECT_EQ(windows.size(), 1u);
    return windows.size() == 1 ? windows.front() : nullptr;
}

bool Enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

void Command(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A key as the keyboard delivers it: into the queue for the control with the focus, then through
// the editor's loop, where the plug-in's message hook must route it to the dialog.
void PressKeyIn(HWND dialog, int focusId, WPARAM key, UINT scanCode)
{
    SetFocus(GetDlgItem(dialog, focusId));
    HWND focus = GetFocus();
    EXPECT_EQ(focus, GetDlgItem(dialog, focusId)) << "the control did not take the focus";
    const LPARAM down = 1 | (static_cast<LPARAM>(scanCode) << 16);
    PostMessageW(focus, WM_KEYDOWN, key, down);
    PostMessageW(focus, WM_KEYUP, key, down | 0xC0000000);
    PumpMessages();
}

class SettingsWindow : public HostTest {};

TEST_F(SettingsWindow, SecondCreateSettingsKeepsTheFirstDialog)
{
    ICtsPlugInRenderer* instance = NewInstance();
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(CreateSettings(instance, hostWindow), S_OK);
    HWND dialog = OpenSettingsWindow();
    host.ClearCalls();

    EXPECT_EQ(CreateSettings(instance, hostChild), 1);

    EXPECT_EQ(SettingsWindows(), std::vector<HWND>{dialog});
    EXPECT_EQ(host.Calls(), std::vector<std::string>{});
    EXPECT_EQ(instance->table->CloseSettings(instance), S_OK);
}

enum class Parent { None, NotAWindow, MainWindow, ChildWindow };

struct OwnerCase {
    const char* name;
    Parent parent;
    bool ownedByMainWindow;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }
};

class SettingsOwner : public HostTest, public testing::WithParamInterface<OwnerCase> {
protected:
    HWND ParentWindow(Parent parent) const
    {
        switch (parent) {
        case Parent::None:
            return nullptr;
        case Parent::NotAWindow:
            return reinterpret_cast<HWND>(uintptr_t{0x7FFF1234});
        case Parent::MainWindow:
            return hostWindow;
        case Parent::ChildWindow:
            return hostChild;
        }
        return nullptr;
    }
};

TEST_P(SettingsOwner, OwnedByTheParentsTopLevelWindow)
{
    const OwnerCase& c = GetParam();
    HWND parent = ParentWindow(c.parent);
    ASSERT_EQ(IsWindow(parent) != FALSE, c.ownedByMainWindow);
    ICtsPlugInRenderer* instance = NewInstance();
    ASSERT_NE(instance, nullptr);

    ASSERT_EQ(CreateSettings(instance, parent), S_OK);

    HWND dialog = OpenSettingsWindow();
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), c.ownedByMainWindow ? hostWindow : nullptr);
    EXPECT_EQ(instance->table->CloseSettings(instance), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Parents, SettingsOwner,
                         testing::Values(OwnerCase{"None", Parent::None, false},
                                         OwnerCase{"NotAWindow", Parent::NotAWindow, false},
                                         OwnerCase{"MainWindow", Parent::MainWindow, true},
                                         OwnerCase{"ChildWindow", Parent::ChildWindow, true}),
                         [](const testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

// --- Construction

struct ConstructionCase {
    std::string name;
    std::string operation;  // the host operation that refuses; empty when all are served
    Behaviour behaviour;
    size_t callsMade;  // how much of the construction sequence the host sees
    bool tellsHost;    // the settings site was obtained, so OK reaches the host
    bool complete;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const ConstructionCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<ConstructionCase> ConstructionCases()
{
    std::vector<ConstructionCase> cases = {{"AllServed", "", Served(S_OK), kConstruction.size(), true, true}};
    const std::pair<const char*, const char*> services[] = {{"SettingsSite", "GetService IHostSettingsSite"},
                                                            {"ClipInfo", "GetService IHostClipInfo"},
                                                            {"Position", "GetService IHostPosition"},
                                                            {"TimelineAccess", "GetService IHostTimelineAccess"},
                                                            {"TimelineFormat", "GetFormat"}};
    // The dialog takes any status but 0 as a refusal, even one that comes with the object, and
    // success without an object as one too.
    const std::pair<const char*, Behaviour> refusals[] = {
        {"Refused", Refused()}, {"PositiveStatus", Served(S_FALSE)}, {"Null", NullObject()}};
    for (size_t i = 0; i < std::size(services); ++i) {
        for (const auto& [how, behaviour] : refusals) {
            cases.push_back({std::string(services[i].first) + how, services[i].second, behaviour, i + 1, i > 0, false});
        }
    }
    return cases;
}

class DialogConstruction : public HostTest, public testing::WithParamInterface<ConstructionCase> {};

TEST_P(DialogConstruction, AsksTheHostInOrderAndUsesOnlyWhatItGot)
{
    const ConstructionCase& c = GetParam();
    if (!c.operation.empty())
        host.Set(c.operation, c.behaviour);
    ICtsPlugInRenderer* instance = NewInstance(host.MakeBlob({0x2A, 0x00, 0x00, 0x00}));
    ASSERT_NE(instance, nullptr);
    host.ClearCalls();

    ASSERT_EQ(CreateSettings(instance, hostChild), S_OK);

    const auto made = static_cast<std::ptrdiff_t>(c.callsMade);
    EXPECT_EQ(host.Calls(), std::vector<std::string>(kConstruction.begin(), kConstruction.begin() + made));
    HWND dialog = OpenSettingsWindow();
    ASSERT_NE(dialog, nullptr);
    // Without the clip's facts there is no frame to choose nor a bitrate to add.
    EXPECT_EQ(Enabled(dialog, kSlider), c.complete);
    EXPECT_EQ(Enabled(dialog, kBitrateCheckBox), c.complete);
    EXPECT_EQ(instance->table->ShowSettings(instance, 1), S_OK);

    // The commit writes back the copy the dialog took, or nothing when it took none.
    EXPECT_EQ(instance->table->CommitSettings(instance), E_NOTIMPL);
    EXPECT_EQ(StoredParameter(instance), 0x2Au);

    host.ClearCalls();
    Command(dialog, IDOK);
    EXPECT_EQ(host.Calls(), c.tellsHost ? Told(1) : std::vector<std::string>{});
    EXPECT_EQ(instance->table->IsSettingsHidden(instance), 1);
    EXPECT_EQ(instance->table->CloseSettings(instance), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Hosts, DialogConstruction, testing::ValuesIn(ConstructionCases()),
                         [](const testing::TestParamInfo<ConstructionCase>& info) { return info.param.name; });

// --- How the user ends the dialog

enum class Ending { OkCommand, EnterKey, CancelButton, EscapeKey, CloseBox, CloseMessage };

struct EndingCase {
    const char* name;
    Ending ending;
    int ok;

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }
};

void End(HWND dialog, Ending ending)
{
    switch (ending) {
    case Ending::OkCommand:
        return Command(dialog, IDOK);
    case Ending::EnterKey:
        return PressKeyIn(dialog, kDetailEdit, VK_RETURN, 0x1C);
    case Ending::CancelButton:
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        return PumpMessages();
    case Ending::EscapeKey:
        return PressKeyIn(dialog, kBitrateCheckBox, VK_ESCAPE, 0x01);
    case Ending::CloseBox:
        SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return PumpMessages();
    case Ending::CloseMessage:
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        return PumpMessages();
    }
}

class DialogEnding : public HostTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(DialogEnding, HidesTheDialogThenTellsTheHost)
{
    const EndingCase& c = GetParam();
    ICtsPlugInRenderer* instance = NewInstance();
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(CreateSettings(instance, hostWindow), S_OK);
    HWND dialog = OpenSettingsWindow();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowVisible(dialog)) << "created hidden";
    EXPECT_EQ(instance->table->IsSettingsHidden(instance), 1);
    EXPECT_EQ(instance->table->ShowSettings(instance, 1), S_OK);
    EXPECT_EQ(instance->table->IsSettingsHidden(instance), 0);
    host.ClearCalls();

    End(dialog, c.ending);

    EXPECT_EQ(host.Calls(), Told(c.ok));
    EXPECT_EQ(instance->table->IsSettingsHidden(instance), 1);
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(instance->table->CloseSettings(instance), S_OK);
    EXPECT_FALSE(IsWindow(dialog));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, DialogEnding,
    testing::Values(EndingCase{"OkCommand", Ending::OkCommand, 1}, EndingCase{"EnterKey", Ending::EnterKey, 1},
                    EndingCase{"CancelButton", Ending::CancelButton, 0}, EndingCase{"EscapeKey", Ending::EscapeKey, 0},
                    EndingCase{"CloseBox", Ending::CloseBox, 0}, EndingCase{"CloseMessage", Ending::CloseMessage, 0}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// --- An editor that calls back into the plug-in while it is told

enum class Reaction {
    CloseAndRelease,  // closes the settings and drops the instance
    CommitAndSave,    // commits and reads the parameter back
    AskHidden,        // asks whether the settings are hidden
};

struct CallbackCase {
    const char* name;
    int ok;
    const char* during;  // the host call the editor reacts in
    Reaction reaction;
    std::vector<std::string> calls;
    std::vector<int64_t> answers;  // what the plug-in answered the reaction's calls

    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const CallbackCase& c, std::ostream* os) { *os << c.name; }
};

class DialogCallback : public HostTest, public testing::WithParamInterface<CallbackCase> {
protected:
    void React(ICtsPlugInRenderer* instance)
    {
        switch (GetParam().reaction) {
        case Reaction::CloseAndRelease:
            // The plug-in may hold the instance until the call returns, so the count is not read.
            answers.push_back(instance->table->CloseSettings(instance));
            Forget(instance);
            ReleaseOf(instance);
            return;
        case Reaction::CommitAndSave:
            answers.push_back(instance->table->CommitSettings(instance));
            answers.push_back(StoredParameter(instance));
            return;
        case Reaction::AskHidden:
            answers.push_back(instance->table->IsSettingsHidden(instance));
            return;
        }
    }

    std::vector<int64_t> answers;
};

TEST_P(DialogCallback, PlugInAnswersFromInsideTheHostCall)
{
    const CallbackCase& c = GetParam();
    ICtsPlugInRenderer* instance = NewInstance(host.MakeBlob({0x2A, 0x00, 0x00, 0x00}));
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(CreateSettings(instance, hostWindow), S_OK);
    HWND dialog = OpenSettingsWindow();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(instance->table->ShowSettings(instance, 1), S_OK);
    host.Set(c.during, CallingBack([this, instance] { React(instance); }));
    host.ClearCalls();

    Command(dialog, c.ok ? IDOK : IDCANCEL);
    PumpMessages();

    EXPECT_EQ(host.Calls(), c.calls);
    EXPECT_EQ(answers, c.answers);
    if (c.reaction == Reaction::CloseAndRelease) {
        // Gone by the time the dialog has handled the command: it no longer holds the host.
        EXPECT_EQ(host.References("IHostServiceProvider"), 2) << "the host and the information object";
        return;
    }
    EXPECT_EQ(instance->table->CloseSettings(instance), S_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Reactions, DialogCallback,
    testing::Values(
        CallbackCase{"CloseAndReleaseInsideOk", 1, "EndSettings", Reaction::CloseAndRelease, Told(1), {S_OK}},
        CallbackCase{"CloseAndReleaseInsideCancel", 0, "EndSettings", Reaction::CloseAndRelease, Told(0), {S_OK}},
        // Cancel puts the parameter copy back before the host hears of it; commit writes it unchanged.
        CallbackCase{"CommitWhenCancelIsTold",
                     0,
                     "NotifyChanged",
                     Reaction::CommitAndSave,
                     {"NotifyChanged", "CreateBlob", "Allocate 8 0", "EndSettings 0"},
                     {E_NOTIMPL, 0x2A}},
        CallbackCase{"HiddenWhenOkIsTold", 1, "NotifyChanged", Reaction::AskHidden, Told(1), {1}},
        CallbackCase{"HiddenWhenCancelIsTold", 0, "NotifyChanged", Reaction::AskHidden, Told(0), {1}}),
    [](const testing::TestParamInfo<CallbackCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
