#pragma once

#include <string>

namespace lumetrak {

// The controls the composer fills; numbered as in the dialog template.
enum class DisplayControl : int {
    DetailEdit = 13003,  // GPS box
    ClipLength = 13007,
    Offset = 13008,
    DateLine = 13009,
    SettingsLine = 13010,
    ExposureLine = 13011,
    CameraLine = 13012,
};

// What the composer needs of the window that shows the lines: the dialog implements it with
// controls, the command-line tool with a record of what would be shown.
class DisplayTarget {
public:
    virtual ~DisplayTarget() = default;
    virtual void SetControlText(DisplayControl control, const std::wstring& text) = 0;
    virtual void ShowControl(DisplayControl control, bool visible) = 0;
};

}  // namespace lumetrak
