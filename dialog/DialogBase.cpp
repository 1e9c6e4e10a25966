#include "dialog/DialogBase.h"

CDialog::~CDialog()
{
    DestroyWindow();
}

bool CDialog::Create(HINSTANCE module, HWND owner)
{
    if (window != nullptr) {
        return false;
    }
    CreateDialogParamW(module, MAKEINTRESOURCEW(templateId), owner, DialogProcedure, reinterpret_cast<LPARAM>(this));
    return window != nullptr;
}

void CDialog::DestroyWindow()
{
    if (window != nullptr) {
        ::DestroyWindow(window);
    }
    // A window that failed to go (or was never made) must not call back into this object.
    Detach();
}

bool CDialog::PreTranslateMessage(MSG& message)
{
    return window != nullptr && IsDialogMessageW(window, &message);
}

CDialog* CDialog::FromWindow(HWND window)
{
    if (window == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
}

void CDialog::Detach()
{
    if (window == nullptr) {
        return;
    }
    SetWindowLongPtrW(window, DWLP_USER, 0);
    window = nullptr;
}

INT_PTR CALLBACK CDialog::DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        if (message == WM_INITDIALOG) {
            auto* dialog = reinterpret_cast<CDialog*>(lParam);
            dialog->window = window;
            SetWindowLongPtrW(window, DWLP_USER, lParam);
            return dialog->OnInitDialog() ? TRUE : FALSE;
        }
        CDialog* dialog = FromWindow(window);
        if (dialog == nullptr) {
            return FALSE;
        }
        // The handler may delete the object (a host that closes the settings from inside its
        // notification): nothing here touches it afterwards.
        return dialog->HandleMessage(message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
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
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (!OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result)) {
            return FALSE;
        }
        SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
        return TRUE;
    }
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
