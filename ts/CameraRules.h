#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/RecordingData.h"

// The rules a camcorder's recording data is read by, maker by maker and model by model: they
// turn the codes the cameras write into what they stand for.
namespace lumetrak::camera_rules {

// The exposure time of a transport stream's shutter code: 1/d s by the maker's table, rounded to
// the shutter's own steps for models with a real shutter; nothing for no shutter.
std::optional<Rational> ExposureTimeOfCode(std::int32_t shutterCode, CameraMaker maker, std::string_view model);

// Numerator of the shutter code for the camera models that use the code table; 56250 for codes
// the table does not list.
float ModelShutterNumerator(std::int32_t shutterCode);

// Camera models with a real shutter, told by their model name: they show no focus.
bool HasRealShutter(std::string_view model);

// The steps of a real shutter: above 1/100 s in tens, above 1/1000 s in hundreds (1041 is 1000).
std::uint32_t RoundToRealShutterStep(std::uint32_t denominator);

// Panasonic and Canon count their shutter codes on a table of their own.
bool CountsShutterOnOwnTable(CameraMaker maker);

// A zoom position code runs from 8 mm at the wide end in steps of about 4 mm; 255 is none.
std::optional<int> FocalLengthOfZoomCode(int zoomCode);

// The focus byte of a camera pack: bit 7 manual, 0x7F beyond the scale, bit 0 no distance, else
// bits 1 to 6 a quarter metre each.
Focus FocusOfByte(std::uint8_t focusByte);

}  // namespace lumetrak::camera_rules
