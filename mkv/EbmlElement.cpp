/*
 * Reads EBML element headers and the plain values inside them through a ByteReader. An ID and a
 * size are each a variable-length number whose first byte's leading zero bits give its length.
 * ReadEbmlElement reads both at a position and keeps the element's end within its parent's.
 * EbmlChildren walks siblings by jumping from one element's end to the next. The value readers
 * seek to an element's data and read it whole, so every call moves the reader's cursor.
 */
#include "mkv/EbmlElement.h"

#include <algorithm>
#include <bit>

namespace lumetrak {

namespace {

// A length marker's position in a first byte: 1 to 8 bytes for a number, 1 to 4 for an ID.
constexpr int kLongestNumber = 8;
constexpr int kLongestId = 4;

// The bytes a first byte says the number takes; 0 when its marker says none.
int LengthOf(std::uint8_t first)
{
    // The leading zeros plus one give the length: 0x1A has three, so 4 bytes; 0x81 has none, so 1
    // byte.
    return first == 0 ? 0 : std::countl_zero(first) + 1;
}

std::optional<std::uint8_t> ReadByte(ByteReader& reader)
{
    std::uint8_t byte = 0;
    if (reader.Read(&byte, 1) != 1)
        return std::nullopt;
    return byte;
}

// The ID with its marker bits, as Matroska names its elements.
std::optional<std::uint32_t> ReadId(ByteReader& reader)
{
    const std::optional<std::uint8_t> first = ReadByte(reader);
    if (!first)
        return std::nullopt;
    const int length = LengthOf(*first);
    if (length == 0 || length > kLongestId)
        return std::nullopt;
    // The marker bits stay in the ID: 1A 45 DF A3 gives 0x1A45DFA3.
    std::uint32_t id = *first;
    for (int i = 1; i < length; ++i) {
        const std::optional<std::uint8_t> next = ReadByte(reader);
        if (!next)
            return std::nullopt;
        id = id << 8 | *next;
    }
    return id;
}

struct ElementSize {
    std::uint64_t value = 0;
    bool unknown = false;
};

std::optional<ElementSize> ReadSize(ByteReader& reader)
{
    const std::optional<std::uint8_t> first = ReadByte(reader);
    if (!first)
        return std::nullopt;
    const int length = LengthOf(*first);
    if (length == 0 || length > kLongestNumber)
        return std::nullopt;
    // The marker is masked off: 0x82 has length 1 and mask 0x7F, so its value is 2.
    std::uint64_t value = *first & (0xFFu >> length);
    // A size whose value bits are all ones means unknown: 0xFF alone gives 0x7F with the flag set.
    bool allOnes = value == (0xFFu >> length);
    for (int i = 1; i < length; ++i) {
        const std::optional<std::uint8_t> next = ReadByte(reader);
        if (!next)
            return std::nullopt;
        value = value << 8 | *next;
        allOnes = allOnes && *next == 0xFF;
    }
    return ElementSize{value, allOnes};
}

}  // namespace

std::optional<EbmlElement> ReadEbmlElement(ByteReader& reader, std::int64_t at, std::int64_t parentEnd)
{
    // With at equal to parentEnd there is no room for a header, which also ends a sibling walk.
    if (at < 0 || at >= parentEnd)
        return std::nullopt;
    reader.Seek(at);
    const std::optional<std::uint32_t> id = ReadId(reader);
    if (!id)
        return std::nullopt;
    const std::optional<ElementSize> size = ReadSize(reader);
    if (!size)
        return std::nullopt;
    EbmlElement element;
    element.id = *id;
    element.start = at;
    element.dataStart = reader.Position();
    element.unknownSize = size->unknown;
    // The header itself ran past the parent.
    if (element.dataStart > parentEnd)
        return std::nullopt;
    if (size->unknown) {
        element.end = parentEnd;
        return element;
    }
    // dataStart is at most parentEnd here, so the difference cannot be negative.
    if (size->value > static_cast<std::uint64_t>(parentEnd - element.dataStart)) {
        element.end = parentEnd;
        element.cutShort = true;
        return element;
    }
    element.end = element.dataStart + static_cast<std::int64_t>(size->value);
    return element;
}

std::optional<EbmlElement> EbmlChildren::Next()
{
    const std::optional<EbmlElement> element = ReadEbmlElement(reader_, next_, end_);
    // On failure the cursor jumps to the end, so every later call gives nothing. An element that
    // ends with its parent also ends the walk unless ResumeAt moves it.
    next_ = element ? element->end : end_;
    return element;
}

std::optional<std::uint64_t> ReadEbmlUnsigned(ByteReader& reader, const EbmlElement& element)
{
    // An empty element reads as 0.
    if (element.DataSize() > kLongestNumber)
        return std::nullopt;
    const std::optional<std::vector<std::uint8_t>> bytes = ReadEbmlBytes(reader, element, kLongestNumber);
    if (!bytes)
        return std::nullopt;
    std::uint64_t value = 0;
    // Big-endian: bytes 01 00 give 256.
    for (const std::uint8_t byte : *bytes)
        value = value << 8 | byte;
    return value;
}

std::optional<std::vector<std::uint8_t>> ReadEbmlBytes(ByteReader& reader, const EbmlElement& element, std::int64_t mostBytes)
{
    // A negative size, or one over the bound, reads nothing.
    if (element.DataSize() < 0 || element.DataSize() > mostBytes)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(element.DataSize()));
    reader.Seek(element.dataStart);
    // A short read means the file ends inside the data.
    if (reader.Read(bytes.data(), bytes.size()) != bytes.size())
        return std::nullopt;
    return bytes;
}

std::optional<std::string> ReadEbmlString(ByteReader& reader, const EbmlElement& element, std::int64_t mostBytes)
{
    const std::optional<std::vector<std::uint8_t>> bytes = ReadEbmlBytes(reader, element, mostBytes);
    if (!bytes)
        return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    // Everything from the first zero byte on is dropped: "webm" followed by two zero bytes gives
    // "webm".
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    return text;
}

std::optional<std::uint64_t> ReadEbmlNumber(ByteReader& reader)
{
    // The unknown-size flag is not kept here: 0xFF reads as 127.
    const std::optional<ElementSize> number = ReadSize(reader);
    if (!number)
        return std::nullopt;
    return number->value;
}

}  // namespace lumetrak
