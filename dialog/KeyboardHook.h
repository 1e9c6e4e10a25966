#pragma once

#include <windows.h>

// The host runs the message loop of our modeless dialogs, so keys would never reach their
// dialog handling (Tab, Enter, Escape). A get-message hook on each thread that has such a dialog
// hands keyboard messages to the dialog holding the focus first, and turns the ones it handled
// into null messages before the host's loop dispatches them.
namespace KeyboardHook {

// Called when a dialog window has been created and when it is being destroyed, on its thread.
// The first dialog of a thread installs the hook, the last one removes it.
void RegisterDialog(HWND dialog);
void ReleaseDialog(HWND dialog);

// Removes the hooks of every thread, for the module's shut-down.
void RemoveAll();

// A combo box's drop-down list holds the mouse capture while it is open; keys still go to the
// dialog then, but not while any other window holds the capture.
bool IsComboListBox(HWND window);

}  // namespace KeyboardHook
