#include "mp4/ExifLocators.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Clip.h"
#include "exif/ExifReader.h"
#include "mp4/BoxWalker.h"
#include "mp4/FourCc.h"

namespace lumetrak {

namespace {

constexpr std::uint32_t kSmallestFileType = 13;
constexpr std::uint32_t kLargestFileType = 48;
constexpr std::int64_t kUuidIdentifierBytes = 16;
// The block is expected behind a JPEG start (FF D8), the APP1 marker (FF E1) and its length.
constexpr std::int64_t kBytesBeforeExif = 6;
constexpr std::uint8_t kApp0Marker = 0xE0;
constexpr std::string_view kExifSignature = "Exif";

// How the two locators differ.
struct LocatorRules {
    bool descendIntoUuid;
    std::uint32_t target;
    std::int64_t largestTarget;
    std::int64_t searchedBytes;  // 0: as many as the target's size
};

constexpr LocatorRules kUserDataRules{false, FourCc("udta"), 0x30000, 0};
constexpr LocatorRules kUuidRules{true, FourCc("CNDM"), 0x200, 256};

bool IsBrandRead(std::optional<std::uint32_t> brand) { return brand == FourCc("qt  ") || brand == FourCc("mp42"); }

// Offset of the first "Exif" in the bytes; 0 when there is none (at 0 it has no room in front).
std::size_t ExifSignatureAt(const std::vector<std::uint8_t>& bytes)
{
    const auto found = std::search(bytes.begin(), bytes.end(), kExifSignature.begin(), kExifSignature.end(),
                                   [](std::uint8_t byte, char c) { return byte == static_cast<std::uint8_t>(c); });
    return found == bytes.end() ? 0 : static_cast<std::size_t>(found - bytes.begin());
}

// Hands the block to the Exif reader: the JPEG markers in front of it tell whether an APP0
// segment comes first, and the reader starts on the APP1 length behind them.
bool ReadBlockAt(Clip& clip, std::int64_t blockStart)
{
    ClipSession& session = clip.session;
    session.reader.Seek(blockStart);
    std::uint8_t lead[4];
    session.reader.Read(lead, sizeof lead);
    clip.record.exifFromContainer = true;
    session.formatRecognised = ReadExif(clip, lead[3] == kApp0Marker);
    return session.formatRecognised;
}

// The target box's content searched for the block. The window of fixed size is searched as far
// as the file goes. A search as long as the box starts at its content, so it covers the 8 bytes
// behind the box as well, as the cameras' readers do: a box ending less than a header before the
// end of the file finds nothing.
void SearchTarget(Clip& clip, const LocatorRules& rules, const Box& target)
{
    const std::int64_t inFile = clip.session.reader.Size() - target.contentStart;
    const std::int64_t searched = rules.searchedBytes != 0 ? std::min(rules.searchedBytes, inFile) : target.Size();
    if (searched <= 0 || searched > inFile)
        return;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(searched));
    clip.session.reader.Seek(target.contentStart);
    clip.session.reader.Read(bytes.data(), bytes.size());
    const std::size_t signature = ExifSignatureAt(bytes);
    if (signature != 0)
        ReadBlockAt(clip, target.contentStart + static_cast<std::int64_t>(signature) - kBytesBeforeExif);
}

// The top-level boxes behind the 'ftyp' box, going down into the movie box (and the 'uuid'
// boxes, where the rules say so) as soon as one is met, up to the first box of the target type.
std::optional<Box> FindTarget(ByteReader& stream, std::uint32_t fileTypeSize, std::int64_t fileSize,
                              const LocatorRules& rules)
{
    BoxWalker walker(stream, fileTypeSize, fileSize);
    while (const std::optional<Box> box = walker.Next()) {
        if (box->type == FourCc("moov"))
            walker = BoxWalker::ChildrenOf(stream, *box);
        else if (rules.descendIntoUuid && box->type == FourCc("uuid"))
            walker = BoxWalker::ChildrenOf(stream, *box, kUuidIdentifierBytes);
        else if (box->type == rules.target)
            return box;
    }
    return std::nullopt;
}

bool FindExif(Clip& clip, std::uint32_t magic, const LocatorRules& rules)
{
    ClipSession& session = clip.session;
    if (magic < kSmallestFileType || magic > kLargestFileType || !IsBrandRead(session.reader.ReadU32BE()))
        return session.formatRecognised;
    const std::optional<Box> target = FindTarget(session.reader, magic, session.reader.Size(), rules);
    if (target && target->Size() <= rules.largestTarget)
        SearchTarget(clip, rules, *target);
    if (!session.formatRecognised)
        session.reader.Seek(kBehindFileMagic);
    return session.formatRecognised;
}

}  // namespace

bool FindExifInUserData(Clip& clip, std::uint32_t magic) { return FindExif(clip, magic, kUserDataRules); }

bool FindExifInUuid(Clip& clip, std::uint32_t magic) { return FindExif(clip, magic, kUuidRules); }

}  // namespace lumetrak
