#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ByteReader.h"

namespace lumetrak {

// One element of an EBML file (Matroska): its ID as written, marker bits kept, and where its
// data lies. An element of unknown size, as a live recording writes its clusters, runs to the end
// of its parent; so does one whose size runs past its parent, as in a recording cut short.
struct EbmlElement {
    std::uint32_t id = 0;
    std::int64_t start = 0;  // its header's first byte
    std::int64_t dataStart = 0;
    std::int64_t end = 0;  // behind its data, within its parent
    bool unknownSize = false;
    bool cutShort = false;  // its size ran past its parent's end

    // Its end is no size of its own: an element of its parent's level may follow inside it.
    bool EndsWithParent() const { return unknownSize || cutShort; }

    std::int64_t DataSize() const { return end - dataStart; }
};

// The element whose header starts at the position, its data bounded by the parent's end;
// nothing when no whole header lies there.
std::optional<EbmlElement> ReadEbmlElement(ByteReader& reader, std::int64_t at, std::int64_t parentEnd);

// The elements inside [start, end), one after the other; the walk ends at the first that cannot
// be read.
class EbmlChildren {
public:
    EbmlChildren(ByteReader& reader, std::int64_t start, std::int64_t end) : reader_(reader), next_(start), end_(end) {}
    EbmlChildren(ByteReader& reader, const EbmlElement& parent) : EbmlChildren(reader, parent.dataStart, parent.end) {}

    std::optional<EbmlElement> Next();
    // Goes on at the position, inside the same bounds: behind an element cut short by another.
    void ResumeAt(std::int64_t position) { next_ = position; }

private:
    ByteReader& reader_;
    std::int64_t next_;
    std::int64_t end_;
};

// The data of an unsigned-integer element (at most 8 bytes); nothing when it is longer or cut.
std::optional<std::uint64_t> ReadEbmlUnsigned(ByteReader& reader, const EbmlElement& element);
// The data of a binary or string element, when it holds at most the bytes given.
std::optional<std::vector<std::uint8_t>> ReadEbmlBytes(ByteReader& reader, const EbmlElement& element, std::int64_t mostBytes);
// A string element up to its first zero byte, when it holds at most the bytes given.
std::optional<std::string> ReadEbmlString(ByteReader& reader, const EbmlElement& element, std::int64_t mostBytes);

// A variable-length number as block headers write their track number: the length marker taken
// out. Reads from the cursor; nothing when the first byte marks no length of 1 to 8 bytes or the
// file ends inside it.
std::optional<std::uint64_t> ReadEbmlNumber(ByteReader& reader);

}  // namespace lumetrak
