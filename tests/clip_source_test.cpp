// The clip file read through a few cached blocks: exactly the bytes and counts a direct read of the
// file gives, wherever a read falls, and a handful of file reads for the readers' many small ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "core/BufferedClipSource.h"
#include "core/ByteReader.h"
#include "core/ClipSource.h"
#include "fixtures/CountingSource.h"
#include "fixtures/ScratchFolder.h"
#include "fixtures/TransportStreamBuilder.h"
#include "reading/Clip.h"

namespace lumetrak {
namespace {

using fixtures::CountingSource;
using fixtures::ScratchFolder;

constexpr std::int64_t kBlock = BufferedClipSource::kBlockSize;
constexpr std::uint8_t kUntouched = 0xA5;
// Bytes behind the count asked for that a read must leave alone.
constexpr std::size_t kGuardBytes = 16;

// Bytes that tell their place: the same index in two blocks rarely holds the same byte.
std::vector<std::uint8_t> NoiseBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    std::generate(bytes.begin(), bytes.end(), [&random] { return static_cast<std::uint8_t>(random()); });
    return bytes;
}

// What a read of the file must give: the bytes from the offset on, as many as asked and held.
std::vector<std::uint8_t> HeldBytes(const std::vector<std::uint8_t>& file, std::int64_t offset, std::size_t count)
{
    const auto size = static_cast<std::int64_t>(file.size());
    if (offset < 0 || offset >= size)
        return {};
    const std::int64_t end = offset + std::min(static_cast<std::int64_t>(count), size - offset);
    return {file.begin() + offset, file.begin() + end};
}

using SourceRead = std::size_t (ClipSource::*)(std::int64_t offset, std::uint8_t* destination, std::size_t count);

// The bytes a read through the source says it gave; the bytes behind them must be left as they were.
std::vector<std::uint8_t> ReadThrough(ClipSource& source, std::int64_t offset, std::size_t count,
                                      SourceRead read = &ClipSource::ReadAt)
{
    std::vector<std::uint8_t> destination(count + kGuardBytes, kUntouched);
    const std::size_t got = (source.*read)(offset, destination.data(), count);
    EXPECT_LE(got, count);
    const auto behind = destination.begin() + static_cast<std::ptrdiff_t>(std::min(got, count));
    EXPECT_TRUE(std::all_of(behind, destination.end(), [](std::uint8_t byte) { return byte == kUntouched; }))
        << "written past the " << got << " bytes read";
    destination.resize(std::min(got, destination.size()));
    return destination;
}

// Reads of many kilobytes compared: a difference is told by its place, not by printing them all.
testing::AssertionResult SameBytes(const std::vector<std::uint8_t>& read, const std::vector<std::uint8_t>& held)
{
    if (read.size() != held.size())
        return testing::AssertionFailure() << read.size() << " bytes read where the file holds " << held.size();
    const auto difference = std::mismatch(read.begin(), read.end(), held.begin());
    if (difference.first != read.end())
        return testing::AssertionFailure() << "byte " << (difference.first - read.begin()) << " differs";
    return testing::AssertionSuccess();
}

// A file of the given bytes, read directly and through the blocks.
class ClipFileReads {
public:
    ClipFileReads(const ScratchFolder& folder, const std::string& name, std::vector<std::uint8_t> bytes)
        : bytes_(std::move(bytes)), direct_(folder / name), file_(folder / name), buffered_(file_)
    {
        fixtures::WriteFile(folder / name, bytes_);
        EXPECT_TRUE(direct_.Open());
        EXPECT_TRUE(buffered_.Open());
    }

    void ExpectSameRead(std::int64_t offset, std::size_t count) { ExpectSameRead(offset, count, bytes_); }

    // When the file no longer holds the bytes it was written with.
    void ExpectSameRead(std::int64_t offset, std::size_t count, const std::vector<std::uint8_t>& nowHeld)
    {
        const std::vector<std::uint8_t> held = HeldBytes(nowHeld, offset, count);
        EXPECT_TRUE(SameBytes(ReadThrough(direct_, offset, count), held)) << "read directly";
        EXPECT_TRUE(SameBytes(ReadThrough(buffered_, offset, count), held)) << "read through the blocks";
        EXPECT_TRUE(SameBytes(ReadThrough(buffered_, offset, count, &ClipSource::ReadOnceAt), held)) << "read once";
    }

    std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }

private:
    std::vector<std::uint8_t> bytes_;
    FileClipSource direct_;
    FileClipSource file_;
    BufferedClipSource buffered_;
};

TEST(ABufferedClipSource, readsWhatTheFileHoldsWhereverTheReadFalls)
{
    const ScratchFolder folder;
    ClipFileReads clip(folder, "clip.m2ts", NoiseBytes(3 * kBlock + 1000, 1));
    ClipFileReads shortClip(folder, "short.m2ts", NoiseBytes(5000, 2));
    ClipFileReads emptyClip(folder, "empty.m2ts", {});
    const std::int64_t end = clip.Size();
    const std::int64_t shortEnd = shortClip.Size();
    constexpr std::int64_t kFarAway = std::numeric_limits<std::int64_t>::max() - 10;
    struct Case {
        const char* what;
        ClipFileReads& file;
        std::int64_t offset;
        std::size_t count;
    };
    const Case cases[] = {
        {"inside one block", clip, 1000, 192},
        {"up to a block edge", clip, kBlock - 192, 192},
        {"from a block edge", clip, kBlock, 192},
        {"across a block edge", clip, kBlock - 100, 192},
        {"across two block edges", clip, kBlock - 10, kBlock + 20},
        {"one whole block", clip, 2 * kBlock, kBlock},
        {"more blocks than are held", clip, 10, 5 * kBlock},
        {"in the last, short block", clip, 3 * kBlock + 10, 192},
        {"up to the end", clip, end - 192, 192},
        {"straddling the end", clip, end - 100, 192},
        {"at the end", clip, end, 192},
        {"wholly past the end", clip, end + kBlock, 192},
        {"at the largest offset", clip, kFarAway, 192},
        {"before the start", clip, -1, 192},
        {"of length zero", clip, 500, 0},
        {"of length zero at the end", clip, end, 0},
        {"inside a file smaller than a block", shortClip, 10, 192},
        {"straddling the end of a file smaller than a block", shortClip, shortEnd - 50, 192},
        {"of a whole block from a file smaller than one", shortClip, 0, kBlock},
        {"past the end of a file smaller than a block", shortClip, shortEnd + 1, 192},
        {"of an empty file", emptyClip, 0, 192},
    };
    for (const Case& read : cases) {
        SCOPED_TRACE(read.what);
        read.file.ExpectSameRead(read.offset, read.count);
    }
}

// The readers' reads jump about, step back and come again: no block may serve the bytes of
// another, whichever blocks are held.
TEST(ABufferedClipSource, readsWhatTheFileHoldsForScatteredReads)
{
    const ScratchFolder folder;
    ClipFileReads clip(folder, "clip.m2ts", NoiseBytes(9 * kBlock + 77, 3));
    std::mt19937 random(4);
    std::uniform_int_distribution<std::int64_t> offsets(0, clip.Size() + 200);
    std::uniform_int_distribution<std::size_t> counts(0, 2 * kBlock);
    for (int read = 0; read < 500; ++read) {
        const std::int64_t offset = offsets(random);
        const std::size_t count = read % 4 == 0 ? counts(random) : 192;
        SCOPED_TRACE(std::to_string(count) + " bytes at " + std::to_string(offset));
        clip.ExpectSameRead(offset, count);
    }
}

// The readers open the source at every refresh: the file may have been rewritten in between.
TEST(ABufferedClipSource, readsTheFileAsItIsAtEachOpening)
{
    const ScratchFolder folder;
    const auto path = folder / "clip.m2ts";
    const std::vector<std::uint8_t> first = NoiseBytes(kBlock + 300, 5);
    fixtures::WriteFile(path, first);
    FileClipSource file(path);
    BufferedClipSource buffered(file);
    ASSERT_TRUE(buffered.Open());
    EXPECT_TRUE(SameBytes(ReadThrough(buffered, 0, first.size()), first));
    buffered.Close();
    EXPECT_FALSE(buffered.IsOpen());
    EXPECT_TRUE(ReadThrough(buffered, 0, 192).empty());

    const std::vector<std::uint8_t> shorter = NoiseBytes(kBlock / 2, 6);
    fixtures::WriteFile(path, shorter);
    ASSERT_TRUE(buffered.Open());
    EXPECT_EQ(buffered.Size(), static_cast<std::int64_t>(shorter.size()));
    EXPECT_TRUE(SameBytes(ReadThrough(buffered, 0, first.size()), shorter));
    EXPECT_TRUE(ReadThrough(buffered, kBlock, 192).empty());
    buffered.Close();

    const std::vector<std::uint8_t> longer = NoiseBytes(2 * kBlock, 7);
    fixtures::WriteFile(path, longer);
    ASSERT_TRUE(buffered.Open());
    EXPECT_TRUE(SameBytes(ReadThrough(buffered, 0, longer.size()), longer));
}

// Another program may cut the file between the opening and a read: the size taken at the opening
// then promises bytes the file no longer holds.
TEST(ABufferedClipSource, readsWhatIsLeftOfAFileCutWhileOpen)
{
    const ScratchFolder folder;
    ClipFileReads clip(folder, "clip.m2ts", NoiseBytes(2 * kBlock, 9));
    const std::vector<std::uint8_t> cut = NoiseBytes(kBlock + 100, 10);
    fixtures::WriteFile(folder / "clip.m2ts", cut);
    for (const std::int64_t offset : {kBlock - 10, kBlock + 50, kBlock + 150}) {
        SCOPED_TRACE("at " + std::to_string(offset));
        clip.ExpectSameRead(offset, 192, cut);
    }
}

TEST(AFileClipSource, opensOnlyARegularFile)
{
    const ScratchFolder folder;
    EXPECT_FALSE(FileClipSource(folder.Path()).Open());
    EXPECT_FALSE(FileClipSource(folder / "missing.m2ts").Open());
}

// Memory read through the blocks, the reads that reach it counted.
struct CountedBlocks {
    explicit CountedBlocks(std::vector<std::uint8_t> bytes)
        : memory(std::move(bytes)), counted(memory), buffered(counted)
    {
    }

    MemoryClipSource memory;
    CountingSource counted;
    BufferedClipSource buffered;
};

TEST(ABufferedClipSource, refillsTheLeastRecentlyUsedBlock)
{
    constexpr auto kBlocks = static_cast<std::int64_t>(BufferedClipSource::kBlockCount);
    const auto reads = [](std::int64_t count) { return static_cast<std::uint64_t>(count); };
    CountedBlocks source(NoiseBytes((kBlocks + 2) * kBlock, 8));
    ASSERT_TRUE(source.buffered.Open());
    const auto readInBlock = [&source](std::int64_t block) { ReadThrough(source.buffered, block * kBlock + 5, 1); };
    for (std::int64_t block = 0; block < kBlocks; ++block)
        readInBlock(block);
    EXPECT_EQ(source.counted.reads, reads(kBlocks));
    readInBlock(0);
    readInBlock(kBlocks);  // block 1 was used least recently
    EXPECT_EQ(source.counted.reads, reads(kBlocks + 1));
    readInBlock(0);
    for (std::int64_t block = 2; block <= kBlocks; ++block)
        readInBlock(block);
    EXPECT_EQ(source.counted.reads, reads(kBlocks + 1));
    readInBlock(1);
    EXPECT_EQ(source.counted.reads, reads(kBlocks + 2));
}

TEST(ABufferedClipSource, servesNothingOfTheBlockReadLastOnceClosed)
{
    CountedBlocks source(NoiseBytes(2 * kBlock, 11));
    ASSERT_TRUE(source.buffered.Open());
    ReadThrough(source.buffered, 100, 192);
    source.buffered.Close();
    std::uint8_t packet[192];
    EXPECT_EQ(source.buffered.ReadAt(292, packet, sizeof packet), 0u);
}

// Bytes a pass reads once (a chunk's records far from the last) reach the file as asked, and the
// blocks held stay for the reads around them.
TEST(ABufferedClipSource, passesAReadOnceToTheFileAsAskedKeepingItsBlocks)
{
    CountedBlocks source(NoiseBytes(4 * kBlock, 12));
    ASSERT_TRUE(source.buffered.Open());
    ReadThrough(source.buffered, 100, 192);
    ASSERT_EQ(source.counted.reads, 1u);
    EXPECT_EQ(ReadThrough(source.buffered, 3 * kBlock + 10, 2880, &ClipSource::ReadOnceAt).size(), 2880u);
    EXPECT_EQ(source.counted.reads, 2u);
    EXPECT_EQ(source.counted.bytesRead, static_cast<std::uint64_t>(kBlock + 2880));
    ReadThrough(source.buffered, 292, 192);
    ReadThrough(source.buffered, 3 * kBlock + 10, 192);
    EXPECT_EQ(source.counted.reads, 3u);
    source.buffered.Close();
    EXPECT_TRUE(ReadThrough(source.buffered, 100, 192, &ClipSource::ReadOnceAt).empty());
}

std::vector<std::uint8_t> CamcorderClipBytes()
{
    fixtures::CamcorderClipOptions options;
    options.frames = 100;
    options.packetsPerPicture = 200;
    options.entries = [](int displayIndex) {
        fixtures::SonyLikeValues values;
        fixtures::AdvanceSeconds(values, displayIndex / 25);
        return fixtures::SonyLikeEntries(values);
    };
    return fixtures::BuildTransportStream(fixtures::CamcorderClip(options));
}

TEST(ABufferedClipSource, readsEachBlockOfAClipOnceForItsPacketsInTurn)
{
    CountedBlocks source(CamcorderClipBytes());
    ByteReader reader(source.buffered);
    ASSERT_TRUE(reader.Open());
    std::uint8_t packet[192];
    while (!reader.AtEnd())
        reader.Read(packet, sizeof packet);
    const std::int64_t size = reader.Size();
    EXPECT_EQ(source.counted.reads, static_cast<std::uint64_t>((size + kBlock - 1) / kBlock));
    EXPECT_EQ(source.counted.bytesRead, static_cast<std::uint64_t>(size));
}

TEST(ABufferedClipSource, servesASliderRefreshWithAFewFileReads)
{
    CountedBlocks source(CamcorderClipBytes());
    auto opened = Clip::Open(source.buffered, HostFacts{});
    auto* clip = std::get_if<std::unique_ptr<Clip>>(&opened);
    ASSERT_NE(clip, nullptr);
    for (const std::int32_t frame : {60, 12, 99}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        source.counted.ResetCounts();
        EXPECT_EQ((*clip)->LinesOfFrame(frame, false).outcome, FrameLines::Outcome::Shown);
        // Landing, stepping to the picture displayed at the frame's time and settling on it
        // touch a few blocks; near the end of a clip this small the landing falls short.
        EXPECT_LE(source.counted.reads, 8u);
    }
}

}  // namespace
}  // namespace lumetrak
