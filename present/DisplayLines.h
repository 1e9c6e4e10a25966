#pragma once

#include <string>

namespace lumetrak {

// The lines shown for a frame, as the dialog's controls show them: the date, settings, exposure
// and camera lines, and the GPS box with its text and whether it is shown.
struct DisplayLines {
    std::wstring date;
    std::wstring settings;
    std::wstring exposure;
    std::wstring camera;  // the model, four blanks and the bitrate line (when there is a model)
    std::wstring gps;
    bool gpsShown = false;

    bool operator==(const DisplayLines&) const = default;
};

}  // namespace lumetrak
