#include "exif/MakerNote.h"

#include <optional>

#include "present/Labels.h"

namespace lumetrak {

namespace {

constexpr std::uint16_t kFirmwareVersion = 0x0002;
constexpr std::uint16_t kWhiteBalance = 0x0003;
constexpr std::uint16_t kImageStabiliser = 0x001A;
constexpr std::uint16_t kNoiseReduction = 0x002D;
constexpr std::uint16_t kLensType = 0x0051;
constexpr std::wstring_view kLensGap = L"  ";
constexpr std::uint32_t kShortestLensText = 2;  // one character and its zero byte

// "  fw" and three figures, taken from the second, third and fourth half-bytes of the version.
std::wstring FirmwareText(std::uint32_t version)
{
    std::wstring text(labels::kFirmwarePrefix);
    for (const int shift : {8, 12, 16})
        text.push_back(static_cast<wchar_t>(L'0' + ((version >> shift) & 0x0F)));
    return text;
}

// Behind the model name, before the picture size that follows its first blank.
void InsertFirmware(const MakerNoteScope& note, const std::wstring& firmware)
{
    std::wstring& model = note.record.modelText;
    const std::size_t blank = model.find(L' ');
    if (note.inMp4Clip || blank == std::wstring::npos || blank == 0) {
        model += firmware;
        return;
    }
    model.insert(blank, firmware);
}

std::wstring StabiliserText(std::uint32_t mode)
{
    std::wstring_view state;
    switch (mode) {
    case 2: case 4: case 5: case 6:
        state = labels::Stabiliser(0);
        break;
    case 3:
        state = labels::Stabiliser(1);
        break;
    default:
        return {};
    }
    return std::wstring(labels::kBlank) + std::wstring(labels::kStabiliserPrefix) + std::wstring(state);
}

std::wstring NoiseReductionText(std::uint32_t step)
{
    if (step < 1 || step > 4)
        return {};
    return std::wstring(labels::kNoiseReductionPrefix) + std::wstring(labels::NoiseReductionStep(step));
}

}  // namespace

// The notes of Panasonic cameras ("Panasonic"): white balance, stabiliser and noise reduction on
// the settings line, firmware version and lens on the camera line.
void ReadPanasonicMakerNote(MakerNoteScope& note)
{
    RecordingData& record = note.record;
    std::optional<TiffEntry> lens;
    note.tiff.VisitIfdAt(note.ifdPosition, note.end, [&note, &record, &lens](const TiffEntry& entry) {
        switch (entry.tag) {
        case kFirmwareVersion:
            if (entry.value != 0)
                InsertFirmware(note, FirmwareText(entry.value));
            break;
        case kWhiteBalance:
            ReplaceWhiteBalance(record.settingsText, labels::MakerWhiteBalancePanasonic(entry.value));
            break;
        case kImageStabiliser:
            record.settingsText += StabiliserText(entry.value);
            break;
        case kNoiseReduction:
            record.settingsText += NoiseReductionText(entry.value);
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
    if (const std::optional<std::wstring> lensText = note.tiff.ReadText(*lens))
        record.modelText += std::wstring(kLensGap) + WithoutOuterBlanks(*lensText);
}

}  // namespace lumetrak
