#include "exif/MakerNote.h"

namespace lumetrak {

namespace {

constexpr std::uint16_t kIntelligentAuto = 0xB052;
constexpr std::uint16_t kWhiteBalance = 0xB054;

// The white balance of the note's table; nothing for a code it does not name.
std::optional<WhiteBalance> WhiteBalanceOfSonyCode(std::uint32_t code)
{
    switch (code) {
    case 0: return WhiteBalance::Auto;
    case 4: return WhiteBalance::Manual;
    case 5: return WhiteBalance::Daylight;
    case 6: return WhiteBalance::Cloudy;
    case 7: return WhiteBalance::WhiteFluorescent;
    case 8: return WhiteBalance::CoolWhiteFluorescent;
    case 9: return WhiteBalance::DayWhiteFluorescent;
    case 14: return WhiteBalance::Incandescent;
    case 15: return WhiteBalance::Flash;
    default: return std::nullopt;
    }
}

}  // namespace

// The notes of Sony still cameras ("SONY DSC "): intelligent auto and the white balance.
void ReadSonyMakerNote(MakerNoteScope& note)
{
    StillRecording& still = note.still;
    note.tiff.VisitIfdAt(note.ifdPosition, note.end, [&still](const TiffEntry& entry) {
        if (entry.tag == kIntelligentAuto && entry.InPlaceNumber() != 0)
            still.intelligentAuto = true;
        if (entry.tag == kWhiteBalance) {
            if (const std::optional<WhiteBalance> whiteBalance = WhiteBalanceOfSonyCode(entry.InPlaceNumber()))
                still.makerWhiteBalance = whiteBalance;
        }
    });
}

}  // namespace lumetrak
