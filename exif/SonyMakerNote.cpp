#include "exif/MakerNote.h"

#include "present/Labels.h"

namespace lumetrak {

namespace {

constexpr std::uint16_t kIntelligentAuto = 0xB052;
constexpr std::uint16_t kWhiteBalance = 0xB054;

}  // namespace

// The notes of Sony still cameras ("SONY DSC "): intelligent auto and the white balance's name.
void ReadSonyMakerNote(MakerNoteScope& note)
{
    std::wstring& settings = note.record.settingsText;
    note.tiff.VisitIfdAt(note.ifdPosition, note.end, [&settings](const TiffEntry& entry) {
        if (entry.tag == kIntelligentAuto && entry.value != 0)
            settings += labels::kIntelligentAuto;
        if (entry.tag == kWhiteBalance)
            ReplaceWhiteBalance(settings, labels::MakerWhiteBalanceSony(entry.value));
    });
}

}  // namespace lumetrak
