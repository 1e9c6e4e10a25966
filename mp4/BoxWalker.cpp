/*
 * Walks the MP4 boxes of one byte range in order. Each Next call seeks to the saved position,
 * reads the 32-bit size and the type (and a 64-bit size when the short size asks for it), then
 * moves the position to the box's end. Find and After are built on Next and use up the boxes they
 * pass over, so every call on one walker shares its position and its box count. WordIn reads one
 * field from a box found this way.
 */
#include "mp4/BoxWalker.h"

#include <algorithm>

#include "core/Limits.h"

namespace lumetrak {

namespace {

constexpr std::int64_t kHeader = 8;
constexpr std::int64_t kLargeHeader = 16;
constexpr std::uint32_t kLargeSizeMark = 1;
constexpr std::uint32_t kSizeToEndMark = 0;

}  // namespace

BoxWalker::BoxWalker(ByteReader& stream, std::int64_t from, std::int64_t to)
    : stream_(&stream), next_(from), end_(std::max(from, to))
{
}

BoxWalker BoxWalker::ChildrenOf(ByteReader& stream, const Box& parent, std::int64_t identifierBytes)
{
    const std::int64_t room = parent.end - parent.contentStart;
    // Clamping keeps the children's start inside the parent, even for a negative or oversized
    // identifier length.
    return BoxWalker(stream, parent.contentStart + std::clamp<std::int64_t>(identifierBytes, 0, room), parent.end);
}

std::optional<Box> BoxWalker::Next()
{
    // The count carries across calls, so a level with endless tiny boxes still stops.
    if (walked_ >= limits::kMaxMp4Boxes || end_ - next_ < kHeader)
        return std::nullopt;
    ++walked_;
    Box box;
    box.start = next_;
    stream_->Seek(box.start);
    const std::optional<std::uint32_t> size32 = stream_->ReadU32BE();
    const std::optional<std::uint32_t> type = stream_->ReadU32BE();
    if (!size32 || !type)
        return std::nullopt;
    box.type = *type;
    const auto room = static_cast<std::uint64_t>(end_ - box.start);
    std::optional<std::uint64_t> size = *size32;
    std::int64_t header = kHeader;
    if (*size32 == kLargeSizeMark) {
        // The 64-bit size is read only if the range holds all 16 header bytes.
        size = room >= kLargeHeader ? stream_->ReadU64BE() : std::nullopt;
        header = kLargeHeader;
    } else if (*size32 == kSizeToEndMark) {
        // A size of 0 runs to the end of the range.
        size = room;
    }
    if (!size || *size < static_cast<std::uint64_t>(header) || *size > room) {
        // After a bad size, every later call also returns nothing. For example, a box at 100 with
        // size 0x20 and end 1000 gives content 108 to 132, and the walk goes on from 132.
        next_ = end_;
        return std::nullopt;
    }
    box.contentStart = box.start + header;
    box.end = box.start + static_cast<std::int64_t>(*size);
    next_ = box.end;
    return box;
}

std::optional<Box> BoxWalker::Find(std::uint32_t type)
{
    while (const std::optional<Box> box = Next()) {
        if (box->type == type)
            return box;
    }
    return std::nullopt;
}

std::optional<Box> BoxWalker::After(int skipped)
{
    // After(2) passes two boxes and returns the third.
    for (int i = 0; i < skipped; ++i) {
        if (!Next())
            return std::nullopt;
    }
    return Next();
}

std::optional<std::uint32_t> WordIn(ByteReader& stream, const Box& box, std::int64_t offset)
{
    constexpr std::int64_t kWordBytes = 4;
    if (offset < 0 || box.end - box.contentStart < offset + kWordBytes)
        return std::nullopt;
    stream.Seek(box.contentStart + offset);
    return stream.ReadU32BE();
}

}  // namespace lumetrak
