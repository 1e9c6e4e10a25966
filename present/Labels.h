#pragma once

#include <cstdint>
#include <string_view>

// The fixed vocabulary of the display lines. Lines are built by joining these labels with
// formatted numbers, so every blank inside a label is a separator the lines rely on.
namespace lumetrak::labels {

// Between the parts of the date and settings lines.
inline constexpr std::wstring_view kTwoBlanks = L"  ";
// Between the model (and what follows it) and the bitrate on the camera line.
inline constexpr std::wstring_view kCameraLineGap = L"    ";

// Stabiliser switch of the camera pack; also the maker-note image stabiliser.
inline constexpr std::wstring_view kStabiliser[2] = {
    L"On ",  // 0 on (the trailing blank keeps the line aligned with "Off")
    L"Off",  // 1 off
};

// White balance of a transport-stream camera pack.
inline constexpr std::wstring_view kWhiteBalanceTransportStream[7] = {
    L"unkn",  // 0 unknown
    L"auto",  // 1 automatic
    L"outD",  // 2 outdoor
    L"cloD",  // 3 cloudy
    L"inDo",  // 4 indoor
    L"inD2",  // 5 indoor, second preset
    L"manu",  // 6 manual
};

// White balance of an XAVC frame record.
inline constexpr std::wstring_view kWhiteBalanceXavc[6] = {
    L"unkn",  // 0 unknown
    L"auto",  // 1 automatic
    L"inDo",  // 2 indoor
    L"outD",  // 3 outdoor
    L"kelv",  // 4 colour temperature
    L"manu",  // 5 manual
};

// Exposure mode of a video frame.
inline constexpr std::wstring_view kVideoExposureMode[8] = {
    L"AutoExp",   // 0 automatic
    L"GainPrio",  // 1 gain priority
    L"ShutPrio",  // 2 shutter priority
    L"AperPrio",  // 3 aperture priority
    L"ManuExp",   // 4 manual
    L" ",         // 5 not named
    L" ",         // 6 not named
    L"",          // 7 not named
};

// Exposure program of a still (Exif 0x8822).
inline constexpr std::wstring_view kStillExposureProgram[9] = {
    L"nd",        // 0 not defined
    L"ManuExp",   // 1 manual
    L"AutoExp",   // 2 normal program
    L"AperPrio",  // 3 aperture priority
    L"ShutPrio",  // 4 shutter priority
    L"Creativ",   // 5 creative (depth of field)
    L"Action",    // 6 action (fast shutter)
    L"Portrait",  // 7 portrait
    L"Lands.",    // 8 landscape
};

// Exif white balance (0xA403), selected by its lowest bit.
inline constexpr std::wstring_view kExifWhiteBalance[2] = {
    L"WBauto",  // 0 automatic
    L"WBmanu",  // 1 manual
};

// White balance of a still's maker note, by the white balance it names (WhiteBalance's order).
inline constexpr std::wstring_view kStillMakerWhiteBalance[16] = {
    L"",      // unknown
    L"auto",  // automatic
    L"",      // outdoor
    L"clou",  // cloudy
    L"",      // indoor
    L"",      // indoor, second preset
    L"manu",  // manual
    L"kelv",  // colour temperature
    L"dayL",  // daylight
    L"incn",  // incandescent
    L"flsh",  // flash
    L"shad",  // shade
    L"_B&W",  // black and white
    L"wFlr",  // white fluorescent
    L"cFlr",  // cool white fluorescent
    L"dFlr",  // day white fluorescent
};

// Noise reduction steps of a "Panasonic" maker note (0x002D).
inline constexpr std::wstring_view kNoiseReductionStep[5] = {
    L"0 ",  // 0 standard
    L"-1",  // 1
    L"+1",  // 2
    L"-2",  // 3
    L"+2",  // 4
};

// Exif gain control (0xA407): the same steps in the tag's own order.
inline constexpr std::wstring_view kGainControlStep[5] = {
    L"0 ",  // 0 none
    L"+1",  // 1 low gain up
    L"+2",  // 2 high gain up
    L"-1",  // 3 low gain down
    L"-2",  // 4 high gain down
};

// Focus mode, by bit 7 of the focus byte.
inline constexpr std::wstring_view kFocusMode[2] = {
    L"A",  // 0 automatic
    L"M",  // 1 manual
};

inline constexpr std::wstring_view kWeekday[7] = {
    L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat",  // 0 is Sunday
};

// Recording data lines.
inline constexpr std::wstring_view kStabiliserPrefix = L"Sty";
inline constexpr std::wstring_view kWhiteBalancePrefix = L" WB";
inline constexpr std::wstring_view kShutterPrefix = L"1/";
inline constexpr std::wstring_view kAperturePrefix = L"F";
inline constexpr std::wstring_view kIrisClosed = L"cls ";
inline constexpr std::wstring_view kGainSuffix = L"dB ";
inline constexpr std::wstring_view kFocusBeyondScale = L">33";
inline constexpr std::wstring_view kPictureProfileActive = L"PPactiv";
inline constexpr std::wstring_view kMillimetres = L"mm";

// Bitrate line.
inline constexpr std::wstring_view kKilobitsPerSecond = L"kbps ";
inline constexpr std::wstring_view kFramesPerGop = L"f/GOP  ";
inline constexpr std::wstring_view kFramesPerSecond = L"fps";

// GPS position.
inline constexpr std::wstring_view kDegree = L"\u00B0 ";
inline constexpr std::wstring_view kMinuteMark = L"' ";
inline constexpr std::wstring_view kSecondMark = L"\"";
inline constexpr std::wstring_view kGpsDirectionPrefix = L" ->";

// Still pictures and their maker notes.
inline constexpr std::wstring_view kBlank = L" ";
inline constexpr std::wstring_view kMakerWhiteBalancePrefix = L"WB";
inline constexpr std::wstring_view kIntelligentAuto = L" iA";
inline constexpr std::wstring_view kIsoPrefix = L" ISO";
inline constexpr std::wstring_view kNoiseReductionPrefix = L"  NR";
inline constexpr std::wstring_view kGainControlPrefix = L" Gain";
inline constexpr std::wstring_view kFirmwarePrefix = L"  fw";
inline constexpr std::wstring_view kFrameSizeMismatch = L" (!)";
inline constexpr std::wstring_view kExposureValueSuffix = L"EV";

// Clip information dialog.
inline constexpr std::wstring_view kNoVideoStream = L"*** Has no video stream! ***";
inline constexpr std::wstring_view kFileNotOpened = L"*** Cannot open the clip's file! ***";
inline constexpr std::wstring_view kInitialOffset = L"@00:00:00,00";

// Row lookups: a row outside its table gives an empty label.
std::wstring_view Stabiliser(std::int64_t row);
std::wstring_view WhiteBalanceTransportStream(std::int64_t row);
std::wstring_view WhiteBalanceXavc(std::int64_t row);
std::wstring_view VideoExposureMode(std::int64_t row);
std::wstring_view StillExposureProgram(std::int64_t row);
std::wstring_view ExifWhiteBalance(std::int64_t row);
std::wstring_view StillMakerWhiteBalance(std::int64_t row);
std::wstring_view NoiseReductionStep(std::int64_t row);
std::wstring_view GainControlStep(std::int64_t row);
std::wstring_view FocusMode(std::int64_t row);
std::wstring_view Weekday(std::int64_t row);

}  // namespace lumetrak::labels
