#pragma once

#include <cstdint>
#include <optional>

#include "core/ByteReader.h"

namespace lumetrak {

// One MP4 box: its type and where it lies in the file.
struct Box {
    std::uint32_t type = 0;
    std::int64_t start = 0;
    std::int64_t contentStart = 0;  // behind the size, the type and a 64-bit size if there is one
    std::int64_t end = 0;

    std::int64_t Size() const { return end - start; }
};

// The 32-bit field at the offset into the box's content; nothing where the box ends before it,
// so that a short box is never read into the next.
std::optional<std::uint32_t> WordIn(ByteReader& stream, const Box& box, std::int64_t offset);

// Walks the boxes of one level, from the first box of a range to its end. A box whose size is
// below its header or runs beyond the range ends the walk: nothing behind it can be trusted.
// Positions are checked before they are added, so no size a file states can overflow them.
class BoxWalker {
public:
    BoxWalker(ByteReader& stream, std::int64_t from, std::int64_t to);
    // The children of a box, from the given number of bytes into its content (a 'uuid' box
    // keeps its 16-byte identifier in front of them).
    static BoxWalker ChildrenOf(ByteReader& stream, const Box& parent, std::int64_t identifierBytes = 0);

    // The next box; nothing at the end of the range, at a box that does not fit, or after as
    // many boxes as any camera writes into one level.
    std::optional<Box> Next();
    // The next box of the type, passing over the others.
    std::optional<Box> Find(std::uint32_t type);
    // The box after `skipped` more boxes, whatever their types.
    std::optional<Box> After(int skipped);

private:
    ByteReader* stream_;
    std::int64_t next_;
    std::int64_t end_;
    int walked_ = 0;
};

}  // namespace lumetrak
