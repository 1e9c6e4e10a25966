#include "dialog/DialogBase.h"

#include "hostsdk/SlimLock.h"

#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace {

// Asks a dialog's window, on its own thread, to close: a number of our own, so that no other
// window takes it for one of its messages.
UINT CloseMessage()
{
    static const UINT message = RegisterWindowMessageW(L"Lumetrak.CloseClipDialog");
    return message;
}

// An action a dialog posts to itself, its number in the first parameter.
constexpr UINT kPostedAction = WM_APP + 1;

// The windows of all dialogs of this module, on every thread: the module's shut-down closes
// what is still open.
class OpenWindows {
public:
    void Add(HWND window)
    {
        std::lock_guard<SlimLock> guard(lock);
        windows.insert(window);
    }

    void Remove(HWND window)
    {
        std::lock_guard<SlimLock> guard(lock);
        windows.erase(window);
    }

    std::vector<HWND> Snapshot()
    {
        std::lock_guard<SlimLock> guard(lock);
        return {windows.begin(), windows.end()};
    }

private:
    SlimLock lock;
    std::set<HWND> windows;
};

OpenWindows openWindows;

}  // namespace

// One handler of the dialog running on its thread; the outermost one settles the dialog when it
// returns, after which nothing may touch the object.
class CDialog::HandlerScope {
public:
    explicit HandlerScope(CDialog& dialog) : dialog(dialog) { ++dialog.handlerDepth_; }
    ~HandlerScope()
    {
        if (--dialog.handlerDepth_ == 0) {
            dialog.Settle();
        }
    }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    CDialog& dialog;
};

CDialog::~CDialog()
{
    DestroyWindow();
}

bool CDialog::Create(HINSTANCE module, HWND owner)
{
    if (Window() != nullptr) {
        return false;
    }
    CreateDialogParamW(module, MAKEINTRESOURCEW(templateId_), owner, DialogProcedure, reinterpret_cast<LPARAM>(this));
    ownedByWindow_ = Window() != nullptr;
    return ownedByWindow_;
}

void CDialog::Close(HWND window)
{
    SendMessageW(window, CloseMessage(), 0, 0);
}

void CDialog::CloseAll()
{
    for (const HWND window : openWindows.Snapshot()) {
        Close(window);
    }
}

void CDialog::DestroyWindow()
{
    if (const HWND open = Window()) {
        ::DestroyWindow(open);
    }
    // A window that failed to go (or was never made) must not call back into this object.
    Detach();
}

bool CDialog::PreTranslateMessage(MSG& message)
{
    HandlerScope scope(*this);
    const HWND open = Window();
    return open != nullptr && IsDialogMessageW(open, &message);
}

CDialog* CDialog::FromWindow(HWND window)
{
    if (window == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
}

void CDialog::PostAction(int action)
{
    PostMessageW(Window(), kPostedAction, static_cast<WPARAM>(action), 0);
}

bool CDialog::Closing() const
{
    return closeRequested_ || Window() == nullptr;
}

void CDialog::Attach(HWND created)
{
    window_ = created;
    SetWindowLongPtrW(created, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
    openWindows.Add(created);
}

void CDialog::Detach()
{
    const HWND attached = window_.exchange(nullptr);
    if (attached == nullptr) {
        return;
    }
    SetWindowLongPtrW(attached, DWLP_USER, 0);
    openWindows.Remove(attached);
}

// Hidden now, destroyed when the handlers running return.
void CDialog::RequestClose()
{
    closeRequested_ = true;
    ShowWindow(Window(), SW_HIDE);
}

void CDialog::Settle()
{
    if (const HWND open = Window()) {
        if (std::exchange(closeRequested_, false)) {
            // The window's last message settles the object again, and deletes it.
            ::DestroyWindow(open);
        }
        return;
    }
    if (ownedByWindow_) {
        delete this;
    }
}

INT_PTR CALLBACK CDialog::DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        dialog->Attach(window);
    } else {
        dialog = FromWindow(window);
    }
    if (dialog == nullptr) {
        return FALSE;
    }
    HandlerScope scope(*dialog);
    try {
        return dialog->HandleMessage(message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CloseMessage()) {
        RequestClose();
        return TRUE;
    }
    // A dialog on its way out answers nothing the user or it asked for meanwhile (a Cancel the
    // host's loop handled inside the call that closed it): only its window's end.
    if (closeRequested_ && message != WM_DESTROY && message != WM_NCDESTROY) {
        return FALSE;
    }
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const auto control = reinterpret_cast<HWND>(lParam);
        const int code = HIWORD(wParam);
        if (id == IDOK && code == BN_CLICKED) {
            OnOK();
            return TRUE;
        }
        if (id == IDCANCEL && code == BN_CLICKED) {
            OnCancel();
            return TRUE;
        }
        return OnCommand(id, control, code) ? TRUE : FALSE;
    }
    case WM_CLOSE:
        OnCancel();
        return TRUE;
    case WM_HSCROLL:
        return OnHorizontalScroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam)) ? TRUE : FALSE;
    case kPostedAction:
        OnPostedAction(static_cast<int>(wParam));
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        return FALSE;
    case WM_NCDESTROY:
        Detach();
        return FALSE;
    default:
        return FALSE;
    }
}
