#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ClipSource.h"
#include "core/ByteReader.h"
#include "fixtures/ClipUnderTest.h"
#include "mp4/BoxWalker.h"
#include "mp4/FourCc.h"

namespace lumetrak {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Append(Bytes& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

void AppendU32(Bytes& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AppendU64(Bytes& bytes, std::uint64_t value)
{
    AppendU32(bytes, static_cast<std::uint32_t>(value >> 32));
    AppendU32(bytes, static_cast<std::uint32_t>(value));
}

// An MP4 file's 'ftyp' box of the given brand, 24 bytes.
Bytes FileType(const std::string& brand)
{
    Bytes bytes;
    AppendU32(bytes, 24);
    Append(bytes, "ftyp" + brand);
    AppendU32(bytes, 0);
    Append(bytes, brand + "isom");
    return bytes;
}

std::vector<std::string> TypesWalked(const Bytes& bytes, std::int64_t from)
{
    MemoryClipSource source(bytes);
    ByteReader stream(source);
    EXPECT_TRUE(stream.Open());
    BoxWalker walker(stream, from, static_cast<std::int64_t>(bytes.size()));
    std::vector<std::string> types;
    while (const auto box = walker.Next()) {
        EXPECT_LE(box->start, box->contentStart);
        EXPECT_LE(box->contentStart, box->end);
        EXPECT_LE(box->end, static_cast<std::int64_t>(bytes.size()));
        std::string type;
        for (int shift = 24; shift >= 0; shift -= 8)
            type.push_back(static_cast<char>(box->type >> shift));
        types.push_back(type);
    }
    return types;
}

struct WalkCase {
    std::string name;
    Bytes tail;  // the boxes behind a 24-byte 'ftyp' box
    std::vector<std::string> walked;
};

Bytes Box32(std::uint32_t size, const std::string& type, std::size_t contentBytes)
{
    Bytes bytes;
    AppendU32(bytes, size);
    Append(bytes, type);
    bytes.resize(bytes.size() + contentBytes, 0);
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes LargeBox(std::uint64_t size, const std::string& type, std::size_t contentBytes)
{
    Bytes bytes;
    AppendU32(bytes, 1);
    Append(bytes, type);
    AppendU64(bytes, size);
    bytes.resize(bytes.size() + contentBytes, 0);
    return bytes;
}

class WalkingBoxes : public testing::TestWithParam<WalkCase> {};

// Every size a damaged file may state: the walk takes the boxes that fit and stops at the first
// that does not, and no position it reckons can overflow (the sanitizers watch the arithmetic).
TEST_P(WalkingBoxes, takesTheBoxesThatFitAndStopsAtTheFirstThatDoesNot)
{
    const WalkCase& c = GetParam();
    Bytes bytes = FileType("mp42");
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(TypesWalked(bytes, 0), c.walked);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WalkingBoxes,
    testing::Values(
        WalkCase{"WellFormed", Concat({Box32(16, "free", 8), Box32(12, "moov", 4)}), {"ftyp", "free", "moov"}},
        WalkCase{"LargeSizeNearTheTopOfItsRange", LargeBox(0x7FFFFFFFFFFFFFFF, "free", 0), {"ftyp"}},
        WalkCase{"LargeSizeBeyondSignedRange", LargeBox(0xFFFFFFFFFFFFFFFF, "free", 0), {"ftyp"}},
        WalkCase{"LargeSizeThatFits", Concat({LargeBox(24, "mdat", 8), Box32(8, "moov", 0)}), {"ftyp", "mdat", "moov"}},
        WalkCase{"LargeSizeBelowItsHeader", LargeBox(12, "mdat", 8), {"ftyp"}},
        WalkCase{"SizeBelowTheHeader", Concat({Box32(7, "free", 8), Box32(8, "moov", 0)}), {"ftyp"}},
        WalkCase{"SizeBeyondTheFile", Box32(0xFFFFFFFF, "free", 8), {"ftyp"}},
        WalkCase{"SizeZeroRunsToTheEnd", Concat({Box32(0, "mdat", 8), Box32(8, "moov", 0)}), {"ftyp", "mdat"}},
        WalkCase{"HeaderCutShort", Bytes{0, 0, 0, 8, 'f'}, {"ftyp"}}),
    [](const testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

// The file of a damaged clip whose second box claims a 64-bit size near 2^63: read as a clip
// with an Exif block it is refused, with no undefined arithmetic on the way.
TEST(AnMp4FileWithAHugeBoxSize, isRefusedCleanly)
{
    Bytes bytes = FileType("mp42");
    const Bytes huge = LargeBox(0x7FFFFFFFFFFFFFFF, "free", 0);
    bytes.insert(bytes.end(), huge.begin(), huge.end());
    fixtures::ClipUnderTest under(bytes);
    EXPECT_FALSE(under.clip);
    EXPECT_EQ(under.refusal, ClipRefusal::Mp4WithoutRecordingData);
}

TEST(ChildBoxes, areWalkedInsideTheirParentOnly)
{
    // A 'moov' of 32 bytes holding a 'trak' of 16 and a child that claims to run past the movie.
    Bytes bytes = Concat({Box32(40, "moov", 0), Box32(16, "trak", 8), Box32(24, "udta", 8)});
    MemoryClipSource source(bytes);
    ByteReader stream(source);
    ASSERT_TRUE(stream.Open());
    BoxWalker top(stream, 0, static_cast<std::int64_t>(bytes.size()));
    const auto movie = top.Next();
    ASSERT_TRUE(movie);
    BoxWalker children = BoxWalker::ChildrenOf(stream, *movie);
    const auto track = children.Next();
    ASSERT_TRUE(track);
    EXPECT_EQ(track->type, FourCc("trak"));
    EXPECT_FALSE(children.Next());
}

}  // namespace
}  // namespace lumetrak
