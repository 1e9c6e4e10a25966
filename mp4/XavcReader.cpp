#include "mp4/XavcReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mp4/BoxWalker.h"
#include "mp4/TrackTiming.h"
#include "mp4/XavcBitrate.h"
#include "mp4/XavcFrameRecord.h"
#include "mp4/FourCc.h"

namespace lumetrak {

namespace {

constexpr std::int64_t kMdatOffset = 176;
constexpr std::int64_t kLargeBoxHeader = 16;
// Version and flags, the constant sample size and the sample count.
constexpr std::int64_t kSizesWithoutTable = 12;
// Where the tables start in their boxes' content: behind those words in 'stsz', behind version,
// flags and the entry count in 'stco'.
constexpr std::int64_t kSizeTableOffset = kSizesWithoutTable;
constexpr std::int64_t kChunkOffsetTableOffset = 8;
// The camera's closing XML: the last 144 bytes of the file but its very last one.
constexpr std::int64_t kTrailerDistance = 144;
constexpr std::size_t kTrailerBytes = 143;
constexpr std::size_t kShortestModelName = 5;
constexpr std::string_view kModelNameKey = "modelName=";

// The camera writes its boxes in a fixed order: each box on the path is the child at a known
// place, whatever the types of the children before it.
std::optional<Box> ChildAt(ByteReader& stream, const Box& parent, int skipped, std::uint32_t type)
{
    const std::optional<Box> box = BoxWalker::ChildrenOf(stream, parent).After(skipped);
    if (!box || box->type != type)
        return std::nullopt;
    return box;
}

std::optional<Box> SampleTable(ByteReader& stream, const Box& track, int childrenBeforeMedia)
{
    const std::optional<Box> media = ChildAt(stream, track, childrenBeforeMedia, FourCc("mdia"));
    const std::optional<Box> information = media ? ChildAt(stream, *media, 2, FourCc("minf")) : std::nullopt;
    return information ? ChildAt(stream, *information, 2, FourCc("stbl")) : std::nullopt;
}

std::string ModelNameFromTrailer(ByteReader& reader)
{
    if (reader.Size() < kTrailerDistance)
        return {};
    std::array<char, kTrailerBytes> bytes{};
    reader.Seek(reader.Size() - kTrailerDistance);
    reader.Read(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    const std::string text(bytes.data(), std::find(bytes.begin(), bytes.end(), '\0'));
    const std::size_t key = text.find(kModelNameKey);
    // The key counts only behind the first character, and the name behind its opening quote.
    if (key == std::string::npos || key == 0)
        return {};
    const std::size_t start = key + kModelNameKey.size() + 1;
    const std::size_t end = text.find('"', start);
    if (end == std::string::npos || start > text.size() || end < start + kShortestModelName)
        return {};
    return text.substr(start, end - start);
}

// Entries of 32 bits a table box holds from the offset into its content: a count that claims
// more than its box holds counts only those.
std::uint32_t EntriesHeld(const Box& box, std::int64_t tableOffset, std::uint32_t count)
{
    const std::int64_t held = std::max<std::int64_t>(box.end - box.contentStart - tableOffset, 0) / 4;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(count, held));
}

// The video track: its sample count and where its sample sizes are.
bool ReadVideoTrack(ByteReader& stream, const Box& track, XavcTables& tables)
{
    const std::optional<Box> table = SampleTable(stream, track, 2);
    const std::optional<Box> sizes = table ? ChildAt(stream, *table, 4, FourCc("stsz")) : std::nullopt;
    const std::optional<std::uint32_t> frameCount = sizes ? WordIn(stream, *sizes, 8) : std::nullopt;
    if (!frameCount)
        return false;
    tables.xavcFrameCount = EntriesHeld(*sizes, kSizeTableOffset, *frameCount);
    tables.xavcVideoSizeTable = sizes->contentStart + kSizeTableOffset;
    return true;
}

// The metadata track: records per chunk, the record size, and where the chunk offsets are.
bool ReadMetadataTrack(ByteReader& stream, const Box& track, XavcTables& tables)
{
    const std::optional<Box> table = SampleTable(stream, track, 3);
    if (!table)
        return false;
    BoxWalker children = BoxWalker::ChildrenOf(stream, *table);
    const std::optional<Box> sampleToChunk = children.After(2);
    const std::optional<Box> sizes = children.Next();
    const std::optional<Box> chunkOffsets = children.Next();
    if (!sampleToChunk || sampleToChunk->type != FourCc("stsc") || !sizes || sizes->type != FourCc("stsz") ||
        !chunkOffsets || chunkOffsets->type != FourCc("stco"))
        return false;
    // Records of one constant size: the size box holds no table of sizes.
    if (sizes->end - sizes->contentStart != kSizesWithoutTable)
        return false;
    const std::optional<std::uint32_t> samplesPerChunk = WordIn(stream, *sampleToChunk, 12);
    const std::optional<std::uint32_t> recordSize = WordIn(stream, *sizes, 4);
    const std::optional<std::uint32_t> chunkCount = WordIn(stream, *chunkOffsets, 4);
    if (!samplesPerChunk || !recordSize || !chunkCount)
        return false;
    tables.xavcSamplesPerChunk = *samplesPerChunk;
    tables.xavcRecordSize = *recordSize;
    tables.xavcChunkCount = EntriesHeld(*chunkOffsets, kChunkOffsetTableOffset, *chunkCount);
    tables.xavcChunkOffsetTable = chunkOffsets->contentStart + kChunkOffsetTableOffset;
    return true;
}

// The media box stands at a fixed offset with a 64-bit size (the clips reach 4 GiB and more);
// the movie box follows it: the movie header, the video track, the audio track and the metadata
// track.
bool ReadMovie(ByteReader& stream, XavcTables& tables)
{
    BoxWalker topLevel(stream, kMdatOffset, stream.Size());
    const std::optional<Box> media = topLevel.Next();
    if (!media || media->type != FourCc("mdat") || media->contentStart - media->start != kLargeBoxHeader)
        return false;
    const std::optional<Box> movie = topLevel.Next();
    if (!movie || movie->type != FourCc("moov"))
        return false;
    BoxWalker tracks = BoxWalker::ChildrenOf(stream, *movie);
    const std::optional<Box> video = tracks.After(1);
    const std::optional<Box> metadata = tracks.After(1);
    return video && video->type == FourCc("trak") && ReadVideoTrack(stream, *video, tables) && metadata &&
           metadata->type == FourCc("trak") && ReadMetadataTrack(stream, *metadata, tables);
}

}  // namespace

bool ReadXavcTables(ByteReader& reader, XavcTables& tables, std::string& model)
{
    model.clear();
    if (!ReadMovie(reader, tables))
        return false;
    model = ModelNameFromTrailer(reader);
    return true;
}

}  // namespace lumetrak

namespace lumetrak {

void XavcReader::DecodeFrameRecord(CamcorderRecording& recording)
{
    DecodeXavcFrameRecord(reader_, tables_, recording);
    recording.model = model_;
}

void XavcReader::ScanFrameRecords(const std::function<void(std::int32_t frame, const CamcorderRecording& recording)>& onFrame)
{
    const std::optional<std::int32_t> last = LastFrame();
    if (!last)
        return;
    ScanXavcFrameRecords(reader_, tables_, static_cast<std::uint32_t>(*last) + 1, [&](std::uint32_t frame, CamcorderRecording& recording) {
        recording.model = model_;
        onFrame(static_cast<std::int32_t>(frame), recording);
    });
}

std::optional<BitrateMeasurement> XavcReader::MeasureBitrate(double clipFrameRate)
{
    return MeasureXavcBitrate(reader_, tables_, clipFrameRate);
}

double XavcReader::TrackFrameRate()
{
    return FirstTrackFrameRate(reader_, reader_.Size());
}

std::optional<std::int32_t> XavcReader::LastFrame() const
{
    if (tables_.xavcFrameCount == 0)
        return std::nullopt;
    return static_cast<std::int32_t>(std::min<std::uint32_t>(tables_.xavcFrameCount - 1, INT32_MAX));
}

}  // namespace lumetrak
