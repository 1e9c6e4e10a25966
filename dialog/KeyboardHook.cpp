#include "dialog/KeyboardHook.h"

#include "dialog/DialogBase.h"
#include "hostsdk/SlimLock.h"

#include <cwchar>
#include <map>
#include <mutex>
#include <set>

namespace {

// A message loop ignores this framework-private number: it stands in for a key whose handling
// destroyed the window it was meant for.
constexpr UINT kMessageForDestroyedWindow = 0x36A;
// Parents deeper than this are not walked: window trees are far shallower, and a walk must end.
constexpr int kDeepestParent = 256;

struct ThreadDialogs {
    std::set<HWND> windows;
    HHOOK hook = nullptr;
};

LRESULT CALLBACK GetMessageHook(int code, WPARAM removal, LPARAM message);

// The dialogs and hook of every thread that has one. Hooks still installed when the module is
// unloaded are removed then, so that the system never calls into unloaded code.
class HookTable {
public:
    ~HookTable() { RemoveAll(); }

    void Register(HWND dialog)
    {
        std::lock_guard<SlimLock> guard(lock);
        const DWORD thread = GetCurrentThreadId();
        ThreadDialogs& dialogs = threads[thread];
        dialogs.windows.insert(dialog);
        if (dialogs.hook == nullptr) {
            dialogs.hook = SetWindowsHookExW(WH_GETMESSAGE, GetMessageHook, nullptr, thread);
        }
        if (dialogs.hook == nullptr) {
            threads.erase(thread);
        }
    }

    void Release(HWND dialog)
    {
        std::lock_guard<SlimLock> guard(lock);
        const auto found = threads.find(GetCurrentThreadId());
        if (found == threads.end() || found->second.windows.erase(dialog) == 0) {
            return;
        }
        if (found->second.windows.empty()) {
            UnhookWindowsHookEx(found->second.hook);
            threads.erase(found);
        }
    }

    // The module is shutting down: whatever dialog a thread still had, its hook goes.
    void RemoveAll()
    {
        std::lock_guard<SlimLock> guard(lock);
        for (auto& [thread, dialogs] : threads) {
            UnhookWindowsHookEx(dialogs.hook);
        }
        threads.clear();
    }

    bool IsDialog(HWND window)
    {
        std::lock_guard<SlimLock> guard(lock);
        const auto found = threads.find(GetCurrentThreadId());
        return found != threads.end() && found->second.windows.contains(window);
    }

private:
    SlimLock lock;
    std::map<DWORD, ThreadDialogs> threads;
};

HookTable hookTable;

bool IsKeyboardMessage(UINT message)
{
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

bool CaptureBlocksKeys()
{
    const HWND capture = GetCapture();
    return capture != nullptr && !KeyboardHook::IsComboListBox(capture);
}

// Offers the key to the dialog that contains the focus, if it is one of ours.
void RouteKey(MSG& message)
{
    HWND window = GetFocus();
    for (int depth = 0; window != nullptr && depth < kDeepestParent; ++depth, window = GetParent(window)) {
        if (CaptureBlocksKeys() || !hookTable.IsDialog(window)) {
            continue;
        }
        CDialog* dialog = CDialog::FromWindow(window);
        if (dialog == nullptr) {
            return;
        }
        if (dialog->PreTranslateMessage(message)) {
            // The dialog may be gone now (Escape ending it inside the host); nothing reads it.
            message.message = IsWindow(window) ? WM_NULL : kMessageForDestroyedWindow;
            message.wParam = 0;
            message.lParam = 0;
        }
        return;
    }
}

// Runs for every message the thread's loop takes: only keys look at the dialogs.
LRESULT CALLBACK GetMessageHook(int code, WPARAM removal, LPARAM message)
{
    try {
        auto& record = *reinterpret_cast<MSG*>(message);
        if (code >= 0 && removal == PM_REMOVE && IsKeyboardMessage(record.message)) {
            RouteKey(record);
        }
    } catch (...) {
        // A key the dialog could not handle goes on to the host as it came.
    }
    // The system ignores the hook handle here, so none is looked up.
    return CallNextHookEx(nullptr, code, removal, message);
}

}  // namespace

namespace KeyboardHook {

void RegisterDialog(HWND dialog)
{
    if (IsWindow(dialog)) {
        hookTable.Register(dialog);
    }
}

void ReleaseDialog(HWND dialog)
{
    hookTable.Release(dialog);
}

void RemoveAll()
{
    hookTable.RemoveAll();
}

bool IsComboListBox(HWND window)
{
    wchar_t className[260] = {};
    GetClassNameW(window, className, 260);
    return std::wcscmp(className, L"ComboLBox") == 0;
}

}  // namespace KeyboardHook
