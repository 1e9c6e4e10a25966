#include "mp4/ExifLocators.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "core/ExifSignature.h"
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
    const auto name = kExifSignature.begin();
    const auto found = std::search(bytes.begin(), bytes.end(), name, name + kExifNameBytes);
    return found == bytes.end() ? 0 : static_cast<std::size_t>(found - bytes.begin());
}

// The JPEG markers in front of the block tell whether an APP0 segment comes first; the Exif
// reader starts on the segment length behind them.
ExifBlockStart BlockAt(ByteReader& reader, std::int64_t blockStart)
{
    reader.Seek(blockStart);
    std::uint8_t lead[4];
    reader.Read(lead, sizeof lead);
    return ExifBlockStart{reader.Position(), lead[3] == kApp0Marker};
}

// The target box's content searched for the block. The window of fixed size is searched as far
// as the file goes. A search as long as the box starts at its content, so it covers the 8 bytes
// behind the box as well, as the cameras' readers do: a box ending less than a header before the
// end of the file finds nothing.
std::optional<ExifBlockStart> SearchTarget(ByteReader& reader, const LocatorRules& rules, const Box& target)
{
    const std::int64_t inFile = reader.Size() - target.contentStart;
    const std::int64_t searched = rules.searchedBytes != 0 ? std::min(rules.searchedBytes, inFile) : target.Size();
    if (searched <= 0 || searched > inFile)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(searched));
    reader.Seek(target.contentStart);
    reader.Read(bytes.data(), bytes.size());
    const std::size_t signature = ExifSignatureAt(bytes);
    if (signature == 0)
        return std::nullopt;
    return BlockAt(reader, target.contentStart + static_cast<std::int64_t>(signature) - kBytesBeforeExif);
}

// The top-level boxes behind the 'ftyp' box, going down into the movie box (and the 'uuid'
// boxes, where the rules say so) as soon as one is met, up to the first box of the target type.
std::optional<Box> FindTarget(ByteReader& stream, std::uint32_t fileTypeSize, const LocatorRules& rules)
{
    BoxWalker walker(stream, fileTypeSize, stream.Size());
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

std::optional<ExifBlockStart> FindExif(ByteReader& reader, std::uint32_t magic, const LocatorRules& rules)
{
    if (magic < kSmallestFileType || magic > kLargestFileType || !IsBrandRead(reader.ReadU32BE()))
        return std::nullopt;
    const std::optional<Box> target = FindTarget(reader, magic, rules);
    if (!target || target->Size() > rules.largestTarget)
        return std::nullopt;
    return SearchTarget(reader, rules, *target);
}

}  // namespace

std::optional<ExifBlockStart> FindExifInUserData(ByteReader& reader, std::uint32_t magic)
{
    return FindExif(reader, magic, kUserDataRules);
}

std::optional<ExifBlockStart> FindExifInUuid(ByteReader& reader, std::uint32_t magic)
{
    return FindExif(reader, magic, kUuidRules);
}

}  // namespace lumetrak
