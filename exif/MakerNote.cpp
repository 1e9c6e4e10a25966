#include "exif/MakerNote.h"

#include <algorithm>
#include <optional>

#include "core/NarrowText.h"
#include "present/Labels.h"

namespace lumetrak {

namespace {

constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kStandardWhiteBalanceLength = 6;  // "WBauto", "WBmanu"

enum class HeaderMatch {
    Prefix,  // the header begins with the signature
    Whole,  // the header is the signature
};

struct MakerNoteKind {
    std::wstring_view signature;
    HeaderMatch match;
    void (*read)(MakerNoteScope&);
};

constexpr MakerNoteKind kKnownMakerNotes[] = {
    {labels::kMakerHeaderSony, HeaderMatch::Prefix, ReadSonyMakerNote},
    {labels::kMakerHeaderPanasonic, HeaderMatch::Whole, ReadPanasonicMakerNote},
};

// The 12 header bytes as text, up to the first zero byte and at most 11 characters.
std::optional<std::wstring> HeaderText(TiffBlock& tiff, std::int64_t position)
{
    const std::optional<std::string> bytes = tiff.BytesAt(position, kHeaderBytes);
    if (!bytes)
        return std::nullopt;
    // The header's last byte is never part of its text.
    return WidenUpToZero(std::string_view(*bytes).substr(0, bytes->size() - 1));
}

bool Matches(const MakerNoteKind& kind, std::wstring_view header)
{
    if (kind.match == HeaderMatch::Whole)
        return header == kind.signature;
    return header.substr(0, kind.signature.size()) == kind.signature;
}

}  // namespace

void ReadMakerNote(TiffBlock& tiff, const TiffEntry& makerNote, bool inMp4Clip, RecordingData& record)
{
    if (makerNote.value == 0 || makerNote.count == 0)
        return;
    const std::int64_t start = tiff.FilePosition(makerNote.value);
    const std::optional<std::wstring> header = HeaderText(tiff, start);
    if (!header)
        return;
    for (const MakerNoteKind& kind : kKnownMakerNotes) {
        if (!Matches(kind, *header))
            continue;
        MakerNoteScope note{tiff, start + static_cast<std::int64_t>(kHeaderBytes), start + makerNote.count, inMp4Clip,
                            record};
        kind.read(note);
        return;
    }
}

void ReplaceWhiteBalance(std::wstring& settingsText, std::wstring_view makerName)
{
    if (makerName.empty())
        return;
    const std::size_t standardLength = std::min(settingsText.size(), kStandardWhiteBalanceLength);
    settingsText = std::wstring(labels::kMakerWhiteBalancePrefix) + std::wstring(makerName)
        + settingsText.substr(standardLength);
}

}  // namespace lumetrak
