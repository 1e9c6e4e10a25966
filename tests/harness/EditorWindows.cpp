/*
 * Creates the editor's windows for the tests, all of classes the harness registers in its own
 * executable's instance, each class registered when first needed. The palette builder places its
 * captioned panel among other panels, so the plug-in has to search for it. KeyRecorder passes its
 * own address to its window at creation, and its window procedure records keyboard messages into
 * that object, where tests read them.
 */
#include "EditorWindows.h"

#include <commctrl.h>

namespace host {
namespace {

constexpr wchar_t kEditorClass[] = L"LumetrakHarnessEditor";
constexpr wchar_t kKeyRecorderClass[] = L"LumetrakHarnessKeys";
// The system's class of a combo box's drop-down list; registered here as the harness's own.
constexpr wchar_t kComboListClass[] = L"ComboLBox";

HINSTANCE Harness()
{
    // The executable's own module, so the classes belong to the harness and not to a loaded
    // plug-in.
    return GetModuleHandleW(nullptr);
}

// A second registration fails harmlessly. GetClassInfoW cannot tell first: it also finds the
// system's own ComboLBox.
void RegisterOnce(const wchar_t* name, WNDPROC procedure)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = Harness();
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

void InitListControls()
{
    // Done once per process: list view windows need this call before WC_LISTVIEWW can be created.
    // The result is not used.
    static const bool done = [] {
        const INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
        return InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)done;
}

void AddColumn(HWND list, int index, const wchar_t* title)
{
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    // Every column is 200 pixels wide.
    column.cx = 200;
    column.pszText = const_cast<wchar_t*>(title);
    SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
}

void AddRow(HWND list, int row, const wchar_t* name, const std::wstring& value)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(name);
    // Inserting the item sets only column 0; the value column needs its own LVM_SETITEMTEXTW on
    // that row.
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    item.pszText = const_cast<wchar_t*>(value.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

HWND NewEditorWindow(const wchar_t* caption)
{
    RegisterOnce(kEditorClass, DefWindowProcW);
    // No WS_VISIBLE, so the window stays hidden.
    return CreateWindowExW(0, kEditorClass, caption, WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, Harness(),
                           nullptr);
}

HWND NewEditorChild(HWND parent, const wchar_t* caption)
{
    RegisterOnce(kEditorClass, DefWindowProcW);
    return CreateWindowExW(0, kEditorClass, caption, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, parent, nullptr, Harness(),
                           nullptr);
}

HWND NewOwnedWindow(HWND owner, const wchar_t* caption)
{
    RegisterOnce(kEditorClass, DefWindowProcW);
    // WS_EX_TOPMOST with an owner: the popup stays above other windows and is destroyed along with
    // its owner.
    return CreateWindowExW(WS_EX_TOPMOST, kEditorClass, caption, WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, owner, nullptr,
                           Harness(), nullptr);
}

void AddInformationPalette(HWND editor, const PaletteSetup& setup)
{
    // The walk must pass a caption the palette's begins with, and other panels.
    NewEditorChild(editor, L"Informatio");
    NewEditorChild(editor, L"Inspector");
    // Without a caption, no palette or list is made; only the other panels are.
    if (setup.caption) {
        InitListControls();
        HWND palette = NewEditorChild(editor, setup.caption->c_str());
        HWND list = CreateWindowExW(0, WC_LISTVIEWW, setup.listName.c_str(), WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0,
                                    400, 200, palette, nullptr, Harness(), nullptr);
        AddColumn(list, 0, L"Property");
        AddColumn(list, 1, L"Value");
        // The clip's path goes in row 0, column 1, where the plug-in reads it.
        AddRow(list, 0, L"File", setup.clipPath);
        AddRow(list, 1, L"Duration", L"00:00:10;00");
        AddRow(list, 2, L"Video", L"1920x1080 25p");
    }
    NewEditorChild(editor, L"Browser");
}

KeyRecorder::KeyRecorder(HWND parent)
{
    RegisterOnce(kKeyRecorderClass, Procedure);
    // this is the creation parameter, which Procedure stores when WM_NCCREATE arrives.
    window_ = CreateWindowExW(0, kKeyRecorderClass, L"Keys", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 100, 100, parent,
                              nullptr, Harness(), this);
}

KeyRecorder::~KeyRecorder()
{
    // The window may already have gone with its parent, so it is destroyed only while it still
    // exists.
    if (IsWindow(window_))
        DestroyWindow(window_);
}

LRESULT CALLBACK KeyRecorder::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    // Messages that arrive before WM_NCCREATE find no stored pointer and are only passed on.
    auto* recorder = reinterpret_cast<KeyRecorder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Only key down, key up and character messages are recorded, each with its key code. Every
    // message still goes to DefWindowProcW.
    if (recorder && (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR))
        recorder->keys_.push_back({message, wParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND NewComboListWindow(HWND parent)
{
    // The window's class name reads ComboLBox, as a drop-down list's does.
    RegisterOnce(kComboListClass, DefWindowProcW);
    return CreateWindowExW(0, kComboListClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent, nullptr, Harness(),
                           nullptr);
}

}  // namespace host
