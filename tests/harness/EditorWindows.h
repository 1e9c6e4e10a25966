#pragma once
// The editor's own windows around the plug-in's dialog: main windows and their panels, the
// "Information" palette whose list names the clip's file, and windows that record the keys the
// editor's loop delivers to them.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace host {

// A hidden top-level window of the editor's class.
HWND NewEditorWindow(const wchar_t* caption);
// A visible panel inside an editor window.
HWND NewEditorChild(HWND parent, const wchar_t* caption);
// A visible top-level window, above all others, that the editor window owns.
HWND NewOwnedWindow(HWND owner, const wchar_t* caption);

// The editor's "Information" palette as the plug-in reads it: a panel of the main window holding
// a report list whose first row names the clip's file in its second column. Panels with other
// captions sit on both sides of it, so the plug-in has to walk past them.
struct PaletteSetup {
    std::optional<std::wstring> caption = L"Information";  // none: the editor shows no palette
    std::wstring listName = L"LIST1";                     // the list's window text
    std::wstring clipPath;                                // row 0, column 1
};
void AddInformationPalette(HWND editor, const PaletteSetup& setup);

// A panel that takes the focus and records the keyboard messages it receives.
class KeyRecorder {
public:
    struct Received {
        UINT message;
        WPARAM key;
        bool operator==(const Received&) const = default;
    };

    explicit KeyRecorder(HWND parent);
    ~KeyRecorder();
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;

    HWND Window() const { return window_; }
    const std::vector<Received>& Keys() const { return keys_; }
    void Clear() { keys_.clear(); }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    std::vector<Received> keys_;
};

// A panel of the class a combo box's drop-down list has, which may hold the mouse capture
// while keys still reach the dialog.
HWND NewComboListWindow(HWND parent);

}  // namespace host
