#pragma once

#include <optional>
#include <vector>

#include "core/ByteReader.h"
#include "mp4/BoxWalker.h"
#include "tracks/CodedPictures.h"

namespace lumetrak {

// The boxes of a track's sample table that lay its samples out in the file and in time.
struct SampleTableBoxes {
    Box sampleSizes;  // 'stsz', or 'stz2' with sizes of 4, 8 or 16 bits
    bool compactSizes = false;
    Box chunkOffsets;  // 'stco', or 'co64' with 64-bit offsets
    bool largeOffsets = false;
    Box sampleToChunk;  // 'stsc'
    Box timeToSample;  // 'stts'
    std::optional<Box> compositionOffsets;  // 'ctts'; none: each sample displayed when decoded
    std::optional<Box> syncSamples;  // 'stss'; none: every sample is a sync sample
};

// The tables among the children of a sample table box ('stbl'); nothing when one that every
// track needs is missing.
std::optional<SampleTableBoxes> FindSampleTables(ByteReader& reader, const Box& sampleTable);

// The samples the tables describe, in decoding order, each with its place in the file, its times
// and its sync flag. Every count is taken as far as its box holds entries, and the samples end
// with the first table that ends, or at the first sample that lies beyond the end of the file (a
// file cut short keeps what it holds). Nothing when the tables contradict themselves: a sample
// of no bytes, chunks out of order, an offset beyond 63 bits, samples that together claim more
// bytes than the file holds, or no sample at all.
std::optional<std::vector<CodedPicture>> LayOutSamples(ByteReader& reader, const SampleTableBoxes& tables);

}  // namespace lumetrak
