#pragma once

#include <windows.h>

#include <atomic>

// A modeless dialog built from a template in a module's resources, owned by another window.
// The window procedure reaches the object through the window's user data and forwards to the
// handlers below; no exception leaves it.
//
// Once its window exists the object belongs to the window and lives on the window's thread: it
// is deleted there when the window is gone and no handler of it runs any more. A handler may
// lead to the dialog being closed (a host that closes the settings from inside a call the
// handler makes): the window is hidden at once and destroyed, and the object deleted, when the
// outermost handler returns, so that no handler finds its object gone under it.
class CDialog {
public:
    explicit CDialog(UINT templateId) : templateId_(templateId) {}
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Creates the window, as the template says (hidden unless it says visible); the window owns
    // the object from then on. False when the window cannot be made: the object stays the
    // caller's.
    bool Create(HINSTANCE module, HWND owner);

    // Closes the dialog of the window from any thread: the window's own thread destroys it.
    // Returns when it is gone, or hidden when the window's thread is inside one of its handlers.
    static void Close(HWND window);
    // Closes every dialog of this module still open, on whichever threads they live.
    static void CloseAll();

    HWND Window() const { return window_.load(); }
    HWND Item(int id) const { return GetDlgItem(Window(), id); }

    // Gives a keyboard message the dialog's own keyboard handling (Tab, arrows, Enter, Escape,
    // mnemonics) before the message loop dispatches it; true when the dialog handled it. The
    // dialog may be gone when it returns.
    bool PreTranslateMessage(MSG& message);

    // The dialog behind one of these dialogs' windows (only ever asked of those).
    static CDialog* FromWindow(HWND window);

protected:
    // Returns whether the system should put the focus on the first control that takes it.
    virtual bool OnInitDialog() { return true; }
    virtual void OnDestroy() {}
    // The default button and the Escape key, or the close box: both hide the dialog.
    virtual void OnOK() { ShowWindow(Window(), SW_HIDE); }
    virtual void OnCancel() { ShowWindow(Window(), SW_HIDE); }
    // True when handled.
    virtual bool OnCommand(int /*id*/, HWND /*control*/, int /*code*/) { return false; }
    // A control's scroll notification (a trackbar's moves); true when handled.
    virtual bool OnHorizontalScroll(HWND /*control*/, int /*code*/) { return false; }
    // An action the dialog posted to itself, run from the message loop.
    virtual void OnPostedAction(int /*action*/) {}

    // Work a control's notification asks for, run once the control is done with its message: the
    // work may call the host, and the host may close the dialog, destroying the control under
    // its own code.
    void PostAction(int action);

    // The dialog is closing or its window is gone: a handler stops after any call that may have
    // closed it.
    bool Closing() const;
    // Destroys a window the object still owns (one whose creation did not complete).
    void DestroyWindow();

private:
    class HandlerScope;

    static INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Attach(HWND created);
    void Detach();
    void RequestClose();
    // Run when the outermost handler returns.
    void Settle();

    const UINT templateId_;
    // Written on the window's thread only; read from others.
    std::atomic<HWND> window_{nullptr};
    // The rest is used on the window's thread only.
    int handlerDepth_ = 0;
    bool closeRequested_ = false;
    bool ownedByWindow_ = false;
};
