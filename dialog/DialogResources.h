// Identifiers of the clip information dialog's template and controls. Kept by hand; shared by
// the resource script and the code.
#pragma once

#define IDD_CLIP_INFORMATION 13000

#define IDC_FILE_NAME 13002
#define IDC_DETAIL_EDIT 13003
#define IDC_FRAME_SLIDER 13004
#define IDC_WITH_BITRATE 13005
#define IDC_CLIP_LENGTH 13007
#define IDC_OFFSET 13008
#define IDC_DATE_LINE 13009
#define IDC_SETTINGS_LINE 13010
#define IDC_EXPOSURE_LINE 13011
#define IDC_CAMERA_LINE 13012
