/*
 * Drives the dialog as input would and reads back its state through window messages. Input is
 * posted, not sent, and each step runs PumpMessages or PumpMessagesTaken, so the editor's loop
 * delivers it as it would deliver a user's. Reads go straight to the controls with SendMessageW,
 * GetDlgItemTextW and the window styles. The slider drag steers by reading the position back after
 * each pixel of mouse motion. The screen picture copies the window's rectangle off the screen into
 * a DIB section and writes those same bits as a BMP.
 */
#include "DialogDriver.h"

#include "HostTest.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>

namespace host {
namespace {

HWND Slider(HWND dialog)
{
    return GetDlgItem(dialog, kFrameSlider);
}

int SliderAnswer(HWND dialog, UINT message)
{
    // Each slider query takes no arguments and answers its value as the result, so one helper
    // serves all three.
    return static_cast<int>(SendMessageW(Slider(dialog), message, 0, 0));
}

void PostMouse(HWND window, UINT message, WPARAM buttons, POINT at)
{
    PostMessageW(window, message, buttons, MAKELPARAM(at.x, at.y));
    // Pumped at once, so each mouse message reaches the control before the next one is posted.
    PumpMessages();
}

LPARAM KeyData(WPARAM key, bool released)
{
    const auto scanCode = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC));
    // Repeat count 1 in the low word and the scan code in bits 16 to 23. A release adds bit 30
    // (the key was down) and bit 31 (the transition).
    const LPARAM data = 1 | (scanCode << 16);
    return released ? data | 0xC0000000 : data;
}

struct ScreenCopy {
    HDC screen = nullptr;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    // The memory context goes first: a bitmap still selected into one cannot be deleted.
    ~ScreenCopy()
    {
        if (memory)
            DeleteDC(memory);
        if (bitmap)
            DeleteObject(bitmap);
        if (screen)
            ReleaseDC(nullptr, screen);
    }
};

bool WriteBmp(const std::wstring& file, const BITMAPINFOHEADER& header, const uint8_t* pixels, size_t size)
{
    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42;  // "BM"
    // No colour table follows the two headers for 24-bit pixels, so the pixels start at 14 + 40 =
    // 54 bytes.
    fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    fileHeader.bfSize = static_cast<DWORD>(fileHeader.bfOffBits + size);
    // The deleter closes the file on every return, including after failed writes.
    std::unique_ptr<FILE, int (*)(FILE*)> out(_wfopen(file.c_str(), L"wb"), &fclose);
    if (!out)
        return false;
    // True only when all three writes complete in full.
    return std::fwrite(&fileHeader, sizeof fileHeader, 1, out.get()) == 1 &&
           std::fwrite(&header, sizeof header, 1, out.get()) == 1 && std::fwrite(pixels, 1, size, out.get()) == size;
}

bool Plain(const uint8_t* pixels, int width, int height, size_t stride)
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Padding at the end of each row lies past x < width and is never compared. Every
            // pixel is checked against the first pixel's three bytes.
            const uint8_t* pixel = pixels + y * stride + x * 3;
            if (pixel[0] != pixels[0] || pixel[1] != pixels[1] || pixel[2] != pixels[2])
                return false;
        }
    }
    return true;
}

}  // namespace

std::string ControlText(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    // A missing control answers a text that names its id, so a failed comparison shows which
    // control was absent.
    if (!control)
        return "(no control " + std::to_string(id) + ")";
    // One character more than the text, for the terminator. GetDlgItemTextW answers the count
    // copied without it, which then trims the string.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetDlgItemTextW(dialog, id, text.data(), static_cast<int>(text.size()))));
    return Utf8(text.c_str());
}

namespace {

BOOL CALLBACK CollectToolTip(HWND window, LPARAM tips)
{
    wchar_t className[64] = {};
    // A class name longer than 63 characters is cut off and never matches.
    GetClassNameW(window, className, 64);
    if (std::wstring(className) == TOOLTIPS_CLASSW)
        reinterpret_cast<std::vector<HWND>*>(tips)->push_back(window);
    // TRUE keeps the enumeration going through every window of the thread.
    return TRUE;
}

}  // namespace

std::optional<std::string> ToolTipText(HWND dialog, int id)
{
    std::vector<HWND> tips;
    // Tooltips are top-level windows of the dialog's thread, not its children, so the thread's
    // windows are searched.
    EnumThreadWindows(GetWindowThreadProcessId(dialog, nullptr), CollectToolTip, reinterpret_cast<LPARAM>(&tips));
    for (HWND tip : tips) {
        // Room for the longest path: older common controls copy the whole tip without a limit.
        std::wstring text(32768, L'\0');
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = dialog;
        // The tool is looked up by the dialog, with the control's window handle as its id.
        tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, id));
        // A tooltip that holds no such tool is passed over; the first one that does gives the
        // answer.
        if (!SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)))
            continue;
        tool.lpszText = text.data();
        SendMessageW(tip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
        return Utf8(text.c_str());
    }
    return std::nullopt;
}

bool ControlShown(HWND dialog, int id)
{
    // Reads the control's own WS_VISIBLE style, not IsWindowVisible, so a hidden dialog still
    // reports the controls it would show. A missing control reads as style 0, which counts as
    // hidden.
    return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

bool ControlEnabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

void PrintTo(const ShownLines& lines, std::ostream* os)
{
    *os << "\n  date:     \"" << lines.date << "\"\n  settings: \"" << lines.settings << "\"\n  exposure: \""
        << lines.exposure << "\"\n  camera:   \"" << lines.camera << "\"\n  gps:      "
        << (lines.gps ? "\"" + *lines.gps + "\"" : "(hidden)") << "\n";
}

ShownLines LinesShown(HWND dialog)
{
    // gps starts empty and is filled only while its box is shown, so a hidden box and an empty one
    // compare unequal.
    ShownLines lines{ControlText(dialog, kDateLine), ControlText(dialog, kSettingsLine),
                     ControlText(dialog, kExposureLine), ControlText(dialog, kCameraLine), std::nullopt};
    if (ControlShown(dialog, kGpsBox))
        lines.gps = ControlText(dialog, kGpsBox);
    return lines;
}

int SliderPosition(HWND dialog)
{
    return SliderAnswer(dialog, TBM_GETPOS);
}

int SliderMinimum(HWND dialog)
{
    return SliderAnswer(dialog, TBM_GETRANGEMIN);
}

int SliderMaximum(HWND dialog)
{
    return SliderAnswer(dialog, TBM_GETRANGEMAX);
}

void DragSliderTo(HWND dialog, int position)
{
    HWND slider = Slider(dialog);
    RECT thumb{};
    RECT channel{};
    SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    SendMessageW(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    // The press lands on the centre of the thumb, so the control starts a drag instead of paging.
    POINT mouse = {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    PostMouse(slider, WM_LBUTTONDOWN, MK_LBUTTON, mouse);

    // Pixel by pixel towards the position: how places map to positions is the control's business.
    const int minimum = SliderMinimum(dialog);
    const int maximum = SliderMaximum(dialog);
    // 64-bit arithmetic keeps the product from overflowing on wide ranges. When the range is
    // empty, a span of 1 avoids dividing by zero.
    const int64_t span = maximum > minimum ? int64_t{maximum} - minimum : 1;
    // First guess by proportion: with a channel from 10 to 210 and a range from 0 to 249, position
    // 100 maps to 10 + 100 * 200 / 249 = 90.
    mouse.x = static_cast<LONG>(channel.left + (int64_t{position} - minimum) * (channel.right - channel.left) / span);
    // At most the channel's width plus two moves, so a position that no pixel reaches cannot loop
    // forever.
    for (LONG step = 0; step <= channel.right - channel.left + 1; ++step) {
        PostMouse(slider, WM_MOUSEMOVE, MK_LBUTTON, mouse);
        const int now = SliderPosition(dialog);
        if (now == position)
            break;
        // Moves one pixel towards the side the position still lies on, judged by where the control
        // now reports the thumb.
        mouse.x += now < position ? 1 : -1;
    }
    // A range wider than the channel has positions no pixel gives: the last step is the
    // control's own, while the button is still down.
    if (SliderPosition(dialog) != position)
        SendMessageW(slider, TBM_SETPOS, TRUE, position);
    // Released where the last move left the mouse.
    PostMouse(slider, WM_LBUTTONUP, 0, mouse);
    // The dialog reads the frame from a message it posts itself when the move ends.
    PumpMessages();
}

void ClickBitrateBox(HWND dialog)
{
    // BM_CLICK makes the button give itself a press and a release, so the dialog gets the same
    // click notification as from the mouse.
    SendMessageW(GetDlgItem(dialog, kBitrateBox), BM_CLICK, 0, 0);
    PumpMessages();
}

bool Focus(HWND window)
{
    SetFocus(window);
    // SetFocus fails for a null window or for one this thread cannot focus, so the answer checks
    // where the focus actually went.
    return window && GetFocus() == window;
}

bool Focus(HWND dialog, int id)
{
    return Focus(GetDlgItem(dialog, id));
}

int FocusedControl(HWND dialog)
{
    HWND focus = GetFocus();
    // IsChild accepts any descendant, so a control nested inside the dialog still gives its
    // identifier.
    return focus && IsChild(dialog, focus) ? GetDlgCtrlID(focus) : 0;
}

std::vector<MSG> PressKey(WPARAM key, bool withShift)
{
    BYTE before[256] = {};
    // The whole state is kept, so it can be put back exactly once the keys have been taken.
    GetKeyboardState(before);
    if (withShift) {
        // The dialog reads Shift from the thread's key state, which posted keys do not change.
        BYTE shifted[256];
        std::copy(std::begin(before), std::end(before), shifted);
        shifted[VK_SHIFT] = 0x80;
        SetKeyboardState(shifted);
    }
    // Keys go to the focus as it is now. With no focus, the null window posts them to the thread's
    // queue instead.
    HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, KeyData(key, false));
    PostMessageW(focus, WM_KEYUP, key, KeyData(key, true));
    std::vector<MSG> taken = PumpMessagesTaken();
    // Restored only after the pump, because the dialog reads Shift while it handles the posted
    // keys.
    if (withShift)
        SetKeyboardState(before);
    return taken;
}

std::optional<Picture> WriteScreenPicture(HWND window, const std::wstring& file)
{
    RECT frame{};
    // Screen coordinates with the frame included, so the picture is the whole window as it is
    // shown.
    if (!GetWindowRect(window, &frame))
        return std::nullopt;
    Picture picture{frame.right - frame.left, frame.bottom - frame.top, true};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = picture.width;
    header.biHeight = picture.height;  // rows bottom-up, as a BMP file holds them
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;

    ScreenCopy copy;
    copy.screen = GetDC(nullptr);
    copy.memory = CreateCompatibleDC(copy.screen);
    void* bits = nullptr;
    copy.bitmap = CreateDIBSection(copy.screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                   nullptr, 0);
    if (!copy.memory || !copy.bitmap || !bits)
        return std::nullopt;
    SelectObject(copy.memory, copy.bitmap);
    // Copies from the screen, not from the window, so anything covering the window appears in the
    // picture too.
    if (!BitBlt(copy.memory, 0, 0, picture.width, picture.height, copy.screen, frame.left, frame.top, SRCCOPY))
        return std::nullopt;
    // GDI may still be writing into the DIB section; the flush makes the bits complete before they
    // are read.
    GdiFlush();

    // Rows are padded to a multiple of 4 bytes: a width of 101 gives 303 bytes, rounded up to 304.
    const size_t stride = (static_cast<size_t>(picture.width) * 3 + 3) & ~size_t{3};
    const auto* pixels = static_cast<const uint8_t*>(bits);
    picture.plain = Plain(pixels, picture.width, picture.height, stride);
    // The file holds the bits exactly as captured, with bottom-up rows and padding included.
    if (!WriteBmp(file, header, pixels, stride * static_cast<size_t>(picture.height)))
        return std::nullopt;
    return picture;
}

}  // namespace host
