#pragma once

#include <windows.h>

// A modeless dialog built from a template in a module's resources, owned by another window.
// The window procedure reaches the object through the window's user data and forwards to the
// handlers below; no exception leaves it.
class CDialog {
public:
    explicit CDialog(UINT templateId) : templateId(templateId) {}
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Creates the window, as the template says (hidden unless it says visible). False when the
    // window cannot be made.
    bool Create(HINSTANCE module, HWND owner);
    void DestroyWindow();

    HWND Window() const { return window; }
    HWND Item(int id) const { return GetDlgItem(window, id); }

    // Gives a keyboard message the dialog's own keyboard handling (Tab, arrows, Enter, Escape,
    // mnemonics) before the message loop dispatches it; true when the dialog handled it.
    virtual bool PreTranslateMessage(MSG& message);

    // The dialog behind one of these dialogs' windows (only ever asked of those).
    static CDialog* FromWindow(HWND window);

protected:
    // Returns whether the system should put the focus on the first control that takes it.
    virtual bool OnInitDialog() { return true; }
    virtual void OnDestroy() {}
    // The default button and the Escape key, or the close box: both hide the dialog.
    virtual void OnOK() { ShowWindow(window, SW_HIDE); }
    virtual void OnCancel() { ShowWindow(window, SW_HIDE); }
    // True when handled.
    virtual bool OnCommand(int /*id*/, HWND /*control*/, int /*code*/) { return false; }
    virtual bool OnNotify(const NMHDR& /*header*/, LRESULT& /*result*/) { return false; }

private:
    static INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Detach();

    const UINT templateId;
    HWND window = nullptr;
};
