#include "mp4/ExifLocators.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/Clip.h"
#include "core/Limits.h"
#include "exif/ExifReader.h"
#include "mp4/FourCc.h"

namespace lumetrak {

namespace {

constexpr std::uint32_t kSmallestFileType = 13;
constexpr std::uint32_t kLargestFileType = 48;
constexpr std::int64_t kBoxHeader = 8;
constexpr std::int64_t kLargeSizeMark = 1;
constexpr std::int64_t kUuidBoxHeader = 24;  // size, type and the 16-byte identifier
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
    bool narrowLimitToTarget;
};

constexpr LocatorRules kUserDataRules{false, FourCc("udta"), 0x30000, 0, true};
constexpr LocatorRules kUuidRules{true, FourCc("CNDM"), 0x200, 256, false};

bool IsBrandRead(std::uint32_t brand) { return brand == FourCc("qt  ") || brand == FourCc("mp42"); }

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
    session.MoveReadPosition(blockStart);
    std::uint8_t lead[4];
    session.ReadNext(lead, sizeof lead);
    clip.record.exifFromContainer = true;
    session.formatRecognised = ReadExif(clip, lead[3] == kApp0Marker);
    return session.formatRecognised;
}

// The target box's content searched for the block. The window of fixed size is searched as far
// as the file goes; a search as long as the box that would run past the end of the file (a box
// ending less than a header before it) finds nothing.
void SearchTarget(Clip& clip, const LocatorRules& rules, std::int64_t boxStart, std::int64_t boxSize)
{
    const std::int64_t contentStart = boxStart + kBoxHeader;
    const std::int64_t inFile = clip.session.fileSize - contentStart;
    const std::int64_t searched = rules.searchedBytes != 0 ? std::min(rules.searchedBytes, inFile) : boxSize;
    if (searched <= 0 || searched > inFile)
        return;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(searched));
    clip.session.clipStream.Seek(contentStart);
    clip.session.clipStream.Read(bytes.data(), bytes.size());
    const std::size_t signature = ExifSignatureAt(bytes);
    if (signature != 0)
        ReadBlockAt(clip, contentStart + static_cast<std::int64_t>(signature) - kBytesBeforeExif);
}

bool FindExif(Clip& clip, std::uint32_t magic, const LocatorRules& rules)
{
    ClipSession& session = clip.session;
    ClipStream& stream = session.clipStream;
    if (magic < kSmallestFileType || magic > kLargestFileType || !IsBrandRead(stream.ReadU32BE()))
        return session.formatRecognised;

    std::int64_t limit = session.fileSize;
    std::int64_t boxStart = 0;
    std::int64_t boxSize = magic;
    bool done = false;
    for (int boxes = 0; boxes < limits::kMaxMp4Boxes && !done && stream.Position() + boxSize < limit; ++boxes) {
        boxStart += boxSize;
        stream.Seek(boxStart);
        boxSize = stream.ReadU32BE();
        const std::uint32_t type = stream.ReadU32BE();
        // A media box of 4 GiB or more gives its size in 64 bits behind its type.
        if (boxSize == kLargeSizeMark)
            boxSize = static_cast<std::int64_t>(stream.ReadU64BE() & 0x7FFFFFFFFFFFFFFF);
        const bool descend = type == FourCc("moov") || (rules.descendIntoUuid && type == FourCc("uuid"));
        // A box smaller than its header would hold the walk in one place.
        if (boxSize < kBoxHeader)
            break;
        if (descend) {
            limit = std::min(limit, boxStart + boxSize);
            boxSize = type == FourCc("uuid") ? kUuidBoxHeader : kBoxHeader;
            continue;
        }
        if (type != rules.target)
            continue;
        done = true;
        if (boxSize > rules.largestTarget)
            return session.formatRecognised;
        if (rules.narrowLimitToTarget)
            limit = std::min(limit, boxStart + boxSize);
        SearchTarget(clip, rules, boxStart, boxSize);
    }
    if (!session.formatRecognised)
        session.MoveReadPosition(kBehindFileMagic);
    return session.formatRecognised;
}

}  // namespace

bool FindExifInUserData(Clip& clip, std::uint32_t magic) { return FindExif(clip, magic, kUserDataRules); }

bool FindExifInUuid(Clip& clip, std::uint32_t magic) { return FindExif(clip, magic, kUuidRules); }

}  // namespace lumetrak
