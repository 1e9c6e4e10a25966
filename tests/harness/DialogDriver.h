#pragma once
// Drives the clip information dialog as a user does and reads back what it shows: control texts
// as UTF-8 (msvcrt's %ls would stop at the first non-ASCII character), the slider moved with the
// mouse or the keyboard, the "With bitrate" box clicked, keys posted to the focused control and
// taken by the editor's loop, and a picture of the dialog as the screen shows it.
#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace host {

inline constexpr int kFileNameLabel = 13002;
inline constexpr int kGpsBox = 13003;
inline constexpr int kFrameSlider = 13004;
inline constexpr int kBitrateBox = 13005;
inline constexpr int kClipLengthLabel = 13007;
inline constexpr int kOffsetLabel = 13008;
inline constexpr int kDateLine = 13009;
inline constexpr int kSettingsLine = 13010;
inline constexpr int kExposureLine = 13011;
inline constexpr int kCameraLine = 13012;

std::string ControlText(HWND dialog, int id);
// The tip a tooltip window of the dialog shows for the control; nothing when none does.
std::optional<std::string> ToolTipText(HWND dialog, int id);
bool ControlShown(HWND dialog, int id);
bool ControlEnabled(HWND dialog, int id);

// The lines a frame is shown with; the GPS position only while its box is shown.
struct ShownLines {
    std::string date;
    std::string settings;
    std::string exposure;
    std::string camera;
    std::optional<std::string> gps;

    bool operator==(const ShownLines&) const = default;
    friend void PrintTo(const ShownLines& lines, std::ostream* os);
};
ShownLines LinesShown(HWND dialog);

int SliderPosition(HWND dialog);
int SliderMinimum(HWND dialog);
int SliderMaximum(HWND dialog);
// Presses the mouse on the slider's thumb, moves it until the thumb sits at the position and
// releases it there, each step through the editor's loop, and lets the loop run on until the
// dialog has shown the frame.
void DragSliderTo(HWND dialog, int position);
// A click on "With bitrate", as the mouse gives it, and the loop run on until the dialog has
// shown the frame again.
void ClickBitrateBox(HWND dialog);

// Puts the focus on a window, or on a control of the dialog; false when it does not take it.
bool Focus(HWND window);
bool Focus(HWND dialog, int id);
// The identifier of the dialog's control that has the focus, 0 when the focus is elsewhere.
int FocusedControl(HWND dialog);
// A key pressed and released with the focus where it is now, taken by the editor's loop; with
// Shift held when asked. Answers what the loop took.
std::vector<MSG> PressKey(WPARAM key, bool withShift = false);

// The window's rectangle as the screen shows it, written as a 24-bit BMP; nothing when it could
// not be captured or written.
struct Picture {
    int width = 0;
    int height = 0;
    bool plain = true;  // every pixel of one colour: nothing was drawn
};
std::optional<Picture> WriteScreenPicture(HWND window, const std::wstring& file);

}  // namespace host
