#include "exif/MakerNote.h"

#include <optional>

namespace lumetrak {

namespace {

constexpr std::uint16_t kFirmwareVersion = 0x0002;
constexpr std::uint16_t kWhiteBalance = 0x0003;
constexpr std::uint16_t kImageStabiliser = 0x001A;
constexpr std::uint16_t kNoiseReduction = 0x002D;
constexpr std::uint16_t kLensType = 0x0051;
constexpr std::uint32_t kShortestLensText = 2;  // one character and its zero byte

// The white balance of the note's table; nothing for a code it does not name.
std::optional<WhiteBalance> WhiteBalanceOfPanasonicCode(std::uint32_t code)
{
    switch (code) {
    case 1: return WhiteBalance::Auto;
    case 2: return WhiteBalance::Daylight;
    case 3: return WhiteBalance::Cloudy;
    case 4: return WhiteBalance::Incandescent;
    case 5:
    case 11: return WhiteBalance::Manual;
    case 8: return WhiteBalance::Flash;
    case 10: return WhiteBalance::BlackAndWhite;
    case 12: return WhiteBalance::Shade;
    case 13: return WhiteBalance::ColourTemperature;
    default: return std::nullopt;
    }
}

// The stabiliser's modes: 2, 4, 5 and 6 are on, 3 off.
std::optional<bool> StabiliserOf(std::uint32_t mode)
{
    switch (mode) {
    case 2: case 4: case 5: case 6: return true;
    case 3: return false;
    default: return std::nullopt;
    }
}

}  // namespace

// The notes of Panasonic cameras ("Panasonic"): firmware version, white balance, stabiliser,
// noise reduction and lens.
void ReadPanasonicMakerNote(MakerNoteScope& note)
{
    StillRecording& still = note.still;
    std::optional<TiffEntry> lens;
    note.tiff.VisitIfdAt(note.ifdPosition, note.end, [&still, &lens](const TiffEntry& entry) {
        switch (entry.tag) {
        case kFirmwareVersion:
            if (entry.value != 0)
                still.firmwareVersion = entry.value;
            break;
        case kWhiteBalance:
            if (const std::optional<WhiteBalance> whiteBalance = WhiteBalanceOfPanasonicCode(entry.InPlaceNumber()))
                still.makerWhiteBalance = whiteBalance;
            break;
        case kImageStabiliser:
            if (const std::optional<bool> on = StabiliserOf(entry.InPlaceNumber()))
                still.stabiliserOn = on;
            break;
        case kNoiseReduction:
            still.noiseReduction = static_cast<std::uint16_t>(entry.InPlaceNumber());
            break;
        case kLensType:
            lens = entry;
            lens->count &= 0xFFFF;  // the lens text's length is kept in 16 bits
            break;
        default:
            break;
        }
    });
    if (!lens || lens->value == 0 || lens->count < kShortestLensText)
        return;
    if (const std::optional<std::string> lensText = note.tiff.ReadText(*lens))
        still.lens = WithoutOuterBlanks(*lensText);
}

}  // namespace lumetrak
