#include "tracks/Mp4SampleTables.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/Limits.h"
#include "mp4/FourCc.h"

namespace lumetrak {

namespace {

// Every table box begins with its version and flags.
constexpr std::int64_t kVersionAndFlags = 4;
// 'stsz': the constant sample size, then the sample count; 'stz2': 3 bytes reserved, the size of
// a table field in bits, then the sample count.
constexpr std::int64_t kSampleSizeOffset = 4;
constexpr std::int64_t kFieldSizeOffset = 4;
constexpr std::int64_t kSampleCountOffset = 8;
constexpr std::int64_t kSizeTableOffset = 12;
constexpr std::uint32_t kFieldSizeMask = 0xFF;
// 'stsc': first chunk, samples per chunk, sample description; 'stts' and 'ctts': sample count
// and a duration or an offset.
constexpr std::int64_t kChunkRunBytes = 12;
constexpr std::int64_t kTimeRunBytes = 8;

// The entries of a table box behind its version, flags and entry count: as many as the count
// says and the box holds, each read at its place and only inside the box.
class TableEntries {
public:
    TableEntries(ByteReader& reader, const Box& box, std::int64_t entryBytes, std::int64_t countOffset = kVersionAndFlags)
        : reader_(reader), box_(box), entryBytes_(entryBytes), first_(countOffset + 4)
    {
        const std::uint32_t stated = WordIn(reader, box, countOffset).value_or(0);
        const std::int64_t held = std::max<std::int64_t>(0, box.end - box.contentStart - first_) / entryBytes;
        count_ = static_cast<std::uint32_t>(std::min<std::int64_t>(stated, held));
    }

    std::uint32_t Count() const { return count_; }

    // The 32-bit field of an entry, bytes into it.
    std::optional<std::uint32_t> Word(std::uint32_t index, std::int64_t field = 0) const
    {
        if (index >= count_)
            return std::nullopt;
        return WordIn(reader_, box_, first_ + static_cast<std::int64_t>(index) * entryBytes_ + field);
    }

    std::optional<std::uint64_t> Wide(std::uint32_t index) const
    {
        const std::optional<std::uint32_t> high = Word(index, 0);
        const std::optional<std::uint32_t> low = Word(index, 4);
        if (!high || !low)
            return std::nullopt;
        return (std::uint64_t{*high} << 32) | *low;
    }

private:
    ByteReader& reader_;
    Box box_;
    std::int64_t entryBytes_;
    std::int64_t first_;
    std::uint32_t count_ = 0;
};

// Sample sizes: one size for every sample, or a table of 32-bit sizes ('stsz'); a table of 4,
// 8 or 16-bit sizes ('stz2').
class SampleSizes {
public:
    SampleSizes(ByteReader& reader, const SampleTableBoxes& tables) : reader_(reader), box_(tables.sampleSizes)
    {
        const std::uint32_t stated = WordIn(reader, box_, kSampleCountOffset).value_or(0);
        if (tables.compactSizes) {
            fieldBits_ = WordIn(reader, box_, kFieldSizeOffset).value_or(0) & kFieldSizeMask;
            if (fieldBits_ != 4 && fieldBits_ != 8 && fieldBits_ != 16)
                fieldBits_ = 0;
        } else {
            constant_ = WordIn(reader, box_, kSampleSizeOffset).value_or(0);
            fieldBits_ = constant_ == 0 ? 32 : 0;
        }
        count_ = constant_ != 0 ? stated : std::min<std::uint64_t>(stated, HeldInTable());
    }

    std::uint64_t Count() const { return count_; }

    // The size of a sample; 0 when it cannot be read.
    std::uint32_t Of(std::uint64_t index) const
    {
        if (constant_ != 0)
            return constant_;
        if (index >= count_)
            return 0;
        const std::uint64_t bit = index * static_cast<std::uint64_t>(fieldBits_);
        const std::int64_t at = box_.contentStart + kSizeTableOffset + static_cast<std::int64_t>(bit / 8);
        const int bytes = std::max(1, fieldBits_ / 8);
        if (at + bytes > box_.end)
            return 0;
        std::uint8_t field[4] = {};
        reader_.Seek(at);
        if (reader_.Read(field, static_cast<std::size_t>(bytes)) != static_cast<std::size_t>(bytes))
            return 0;
        if (fieldBits_ == 4)
            return bit % 8 == 0 ? field[0] >> 4 : field[0] & 0x0F;
        std::uint32_t size = 0;
        for (int i = 0; i < bytes; ++i)
            size = (size << 8) | field[i];
        return size;
    }

private:
    std::uint64_t HeldInTable() const
    {
        if (fieldBits_ == 0)
            return 0;
        const std::int64_t bytes = std::max<std::int64_t>(0, box_.end - box_.contentStart - kSizeTableOffset);
        return static_cast<std::uint64_t>(bytes) * 8 / static_cast<std::uint64_t>(fieldBits_);
    }

    ByteReader& reader_;
    Box box_;
    std::uint32_t constant_ = 0;
    int fieldBits_ = 0;
    std::uint64_t count_ = 0;
};

// A table of runs ('stts', 'ctts'): counts of samples that share a value, read in sample order.
class SampleRuns {
public:
    SampleRuns(ByteReader& reader, const Box& box) : entries_(reader, box, kTimeRunBytes) {}

    // The value of the next sample; nothing once the runs have ended.
    std::optional<std::uint32_t> Next()
    {
        while (left_ == 0) {
            if (entry_ >= entries_.Count())
                return std::nullopt;
            left_ = entries_.Word(entry_, 0).value_or(0);
            value_ = entries_.Word(entry_, 4).value_or(0);
            ++entry_;
        }
        --left_;
        return value_;
    }

private:
    TableEntries entries_;
    std::uint32_t entry_ = 0;
    std::uint32_t left_ = 0;
    std::uint32_t value_ = 0;
};

// The chunks in file order with the samples each holds, from the sample-to-chunk runs: a run
// applies from its first chunk up to the next run's.
class Chunks {
public:
    Chunks(ByteReader& reader, const SampleTableBoxes& tables)
        : offsets_(reader, tables.chunkOffsets, tables.largeOffsets ? 8 : 4), largeOffsets_(tables.largeOffsets),
          runs_(reader, tables.sampleToChunk, kChunkRunBytes)
    {
    }

    std::uint32_t Count() const { return offsets_.Count(); }

    std::optional<std::uint64_t> Offset(std::uint32_t chunk) const
    {
        if (largeOffsets_)
            return offsets_.Wide(chunk);
        return offsets_.Word(chunk);
    }

    // Samples in the chunk (counted from 0), chunks asked for in order; nothing where the runs
    // go back or begin after the first chunk.
    std::optional<std::uint32_t> SamplesIn(std::uint32_t chunk)
    {
        while (run_ < runs_.Count() && FirstChunkOf(run_) <= std::uint64_t{chunk} + 1) {
            const std::uint32_t first = FirstChunkOf(run_);
            if (first == 0 || (run_ > 0 && first <= FirstChunkOf(run_ - 1)))
                return std::nullopt;
            samples_ = runs_.Word(run_, 4).value_or(0);
            started_ = true;
            ++run_;
        }
        if (!started_)
            return std::nullopt;
        return samples_;
    }

private:
    std::uint32_t FirstChunkOf(std::uint32_t run) const { return runs_.Word(run, 0).value_or(0); }

    TableEntries offsets_;
    bool largeOffsets_;
    TableEntries runs_;
    std::uint32_t run_ = 0;
    std::uint32_t samples_ = 0;
    bool started_ = false;
};

// Sync samples are listed by number, counted from 1; numbers beyond the track mark nothing.
void MarkSyncSamples(ByteReader& reader, const std::optional<Box>& syncSamples, std::vector<CodedPicture>& pictures)
{
    if (!syncSamples) {
        for (CodedPicture& picture : pictures)
            picture.sync = true;
        return;
    }
    const TableEntries numbers(reader, *syncSamples, 4);
    for (std::uint32_t i = 0; i < numbers.Count(); ++i) {
        const std::uint32_t number = numbers.Word(i).value_or(0);
        if (number >= 1 && number <= pictures.size())
            pictures[number - 1].sync = true;
    }
}

// Composition offsets are signed: version 1 says so, and muxers write negative ones in version 0 too.
std::int64_t CompositionOffset(SampleRuns* offsets)
{
    if (!offsets)
        return 0;
    return static_cast<std::int32_t>(offsets->Next().value_or(0));
}

// Lays the samples out chunk by chunk. What the samples claim is counted against the file as it
// grows, so that no table makes more samples than the file has bytes for.
class SampleLayout {
public:
    SampleLayout(ByteReader& reader, const SampleTableBoxes& tables)
        : reader_(reader), sizes_(reader, tables), chunks_(reader, tables), durations_(reader, tables.timeToSample)
    {
        if (tables.compositionOffsets)
            compositionOffsets_.emplace(reader, *tables.compositionOffsets);
        wanted_ = std::min<std::uint64_t>(sizes_.Count(), limits::kMostTrackSamples);
    }

    // False when the tables contradict themselves.
    bool Run(std::vector<CodedPicture>& pictures)
    {
        for (std::uint32_t chunk = 0; chunk < chunks_.Count() && pictures.size() < wanted_; ++chunk) {
            const std::optional<std::uint32_t> samples = chunks_.SamplesIn(chunk);
            const std::optional<std::uint64_t> offset = chunks_.Offset(chunk);
            if (!samples || !offset || *offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return false;
            const ChunkEnd end = LayOutChunk(static_cast<std::int64_t>(*offset), *samples, pictures);
            if (end == ChunkEnd::Contradiction)
                return false;
            if (end == ChunkEnd::TrackEnd)
                break;
        }
        return !pictures.empty();
    }

private:
    enum class ChunkEnd { Next, TrackEnd, Contradiction };

    ChunkEnd LayOutChunk(std::int64_t offset, std::uint32_t samples, std::vector<CodedPicture>& pictures)
    {
        std::int64_t at = offset;
        for (std::uint32_t n = 0; n < samples && pictures.size() < wanted_; ++n) {
            const std::uint32_t size = sizes_.Of(pictures.size());
            if (size == 0)
                return ChunkEnd::Contradiction;
            claimed_ += size;
            if (claimed_ > static_cast<std::uint64_t>(reader_.Size()))
                return ChunkEnd::Contradiction;
            const std::optional<std::uint32_t> duration = durations_.Next();
            if (!duration || !reader_.Holds(at, size))
                return ChunkEnd::TrackEnd;
            const std::int64_t presentation = decodingTicks_ + CompositionOffset(compositionOffsets_ ? &*compositionOffsets_ : nullptr);
            pictures.push_back(CodedPicture{at, size, false, decodingTicks_, presentation});
            decodingTicks_ += *duration;
            at += size;
        }
        return ChunkEnd::Next;
    }

    ByteReader& reader_;
    SampleSizes sizes_;
    Chunks chunks_;
    SampleRuns durations_;
    std::optional<SampleRuns> compositionOffsets_;
    std::uint64_t wanted_ = 0;
    std::uint64_t claimed_ = 0;
    std::int64_t decodingTicks_ = 0;
};

}  // namespace

std::optional<SampleTableBoxes> FindSampleTables(ByteReader& reader, const Box& sampleTable)
{
    std::optional<Box> sizes, offsets, toChunk, times;
    SampleTableBoxes tables;
    BoxWalker children = BoxWalker::ChildrenOf(reader, sampleTable);
    while (const std::optional<Box> box = children.Next()) {
        if (box->type == FourCc("stsz") || box->type == FourCc("stz2")) {
            sizes = box;
            tables.compactSizes = box->type == FourCc("stz2");
        } else if (box->type == FourCc("stco") || box->type == FourCc("co64")) {
            offsets = box;
            tables.largeOffsets = box->type == FourCc("co64");
        } else if (box->type == FourCc("stsc")) {
            toChunk = box;
        } else if (box->type == FourCc("stts")) {
            times = box;
        } else if (box->type == FourCc("ctts")) {
            tables.compositionOffsets = box;
        } else if (box->type == FourCc("stss")) {
            tables.syncSamples = box;
        }
    }
    if (!sizes || !offsets || !toChunk || !times)
        return std::nullopt;
    tables.sampleSizes = *sizes;
    tables.chunkOffsets = *offsets;
    tables.sampleToChunk = *toChunk;
    tables.timeToSample = *times;
    return tables;
}

std::optional<std::vector<CodedPicture>> LayOutSamples(ByteReader& reader, const SampleTableBoxes& tables)
{
    std::vector<CodedPicture> pictures;
    SampleLayout layout(reader, tables);
    if (!layout.Run(pictures))
        return std::nullopt;
    MarkSyncSamples(reader, tables.syncSamples, pictures);
    return pictures;
}

}  // namespace lumetrak
