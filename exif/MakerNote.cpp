#include "exif/MakerNote.h"

#include <algorithm>
#include <optional>

#include <string_view>

namespace lumetrak {

namespace {

constexpr std::size_t kHeaderBytes = 12;
constexpr std::string_view kSonyHeader = "SONY DSC ";
constexpr std::string_view kPanasonicHeader = "Panasonic";

enum class HeaderMatch {
    Prefix,  // the header begins with the signature
    Whole,  // the header is the signature
};

struct MakerNoteKind {
    std::string_view signature;
    HeaderMatch match;
    void (*read)(MakerNoteScope&);
};

constexpr MakerNoteKind kKnownMakerNotes[] = {
    {kSonyHeader, HeaderMatch::Prefix, ReadSonyMakerNote},
    {kPanasonicHeader, HeaderMatch::Whole, ReadPanasonicMakerNote},
};

// The 12 header bytes as text, up to the first zero byte and at most 11 characters.
std::optional<std::string> HeaderText(TiffBlock& tiff, std::int64_t position)
{
    std::optional<std::string> bytes = tiff.BytesAt(position, kHeaderBytes);
    if (!bytes)
        return std::nullopt;
    // The header's last byte is never part of its text.
    bytes->erase(std::min(bytes->find('\0'), bytes->size() - 1));
    return bytes;
}

bool Matches(const MakerNoteKind& kind, std::string_view header)
{
    if (kind.match == HeaderMatch::Whole)
        return header == kind.signature;
    return header.substr(0, kind.signature.size()) == kind.signature;
}

}  // namespace

void ReadMakerNote(TiffBlock& tiff, const TiffEntry& makerNote, StillRecording& still)
{
    if (makerNote.value == 0 || makerNote.count == 0)
        return;
    const std::int64_t start = tiff.FilePosition(makerNote.value);
    const std::optional<std::string> header = HeaderText(tiff, start);
    if (!header)
        return;
    for (const MakerNoteKind& kind : kKnownMakerNotes) {
        if (!Matches(kind, *header))
            continue;
        MakerNoteScope note{tiff, start + static_cast<std::int64_t>(kHeaderBytes), start + makerNote.count, still};
        kind.read(note);
        return;
    }
}

}  // namespace lumetrak
