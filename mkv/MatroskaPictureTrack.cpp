#include "mkv/MatroskaPictureTrack.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Limits.h"
#include "mkv/EbmlElement.h"

namespace lumetrak {

namespace {

// The elements walked; every other one is passed over.
namespace id {
constexpr std::uint32_t kEbmlHeader = 0x1A45DFA3;
constexpr std::uint32_t kDocType = 0x4282;
constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kInfo = 0x1549A966;
constexpr std::uint32_t kTimestampScale = 0x2AD7B1;
constexpr std::uint32_t kTracks = 0x1654AE6B;
constexpr std::uint32_t kTrackEntry = 0xAE;
constexpr std::uint32_t kTrackNumber = 0xD7;
constexpr std::uint32_t kTrackType = 0x83;
constexpr std::uint32_t kCodecId = 0x86;
constexpr std::uint32_t kCodecPrivate = 0x63A2;
constexpr std::uint32_t kContentEncodings = 0x6D80;
constexpr std::uint32_t kCluster = 0x1F43B675;
constexpr std::uint32_t kClusterTimestamp = 0xE7;
constexpr std::uint32_t kSimpleBlock = 0xA3;
constexpr std::uint32_t kBlockGroup = 0xA0;
constexpr std::uint32_t kBlock = 0xA1;
constexpr std::uint32_t kReferenceBlock = 0xFB;
// Elements that stand beside clusters in a segment: one met inside a cluster of unknown size
// ends that cluster.
constexpr std::uint32_t kCues = 0x1C53BB6B;
constexpr std::uint32_t kTags = 0x1254C367;
constexpr std::uint32_t kSeekHead = 0x114D9B74;
constexpr std::uint32_t kChapters = 0x1043A770;
constexpr std::uint32_t kAttachments = 0x1941A469;
}  // namespace id

constexpr std::uint64_t kVideoTrack = 1;
constexpr const char* kH264Codec = "V_MPEG4/ISO/AVC";
// The segment's timestamps count this many nanoseconds unless its information says otherwise.
constexpr std::uint64_t kDefaultTimestampScale = 1000000;
constexpr std::uint64_t kNanosecondsPerSecond = 1000000000;
constexpr std::uint8_t kKeyframeFlag = 0x80;
constexpr std::uint8_t kLacingBits = 0x06;
// A block's header behind its track number: a signed 16-bit timestamp, then the flags.
constexpr std::int64_t kBlockTimestampBytes = 2;
// Texts read from the file: document types and codec IDs are a few characters.
constexpr std::int64_t kLongestName = 64;
// A codec's private data: an 'avcC' record, parameter sets of a few dozen bytes.
constexpr std::int64_t kLongestCodecPrivate = 64 * 1024;
// 'avcC': the NAL length size less one in the low two bits of byte 4, the count of sequence
// parameter sets in the low five bits of byte 5, each set behind its 16-bit length.
constexpr std::size_t kLengthSizeByte = 4;
constexpr std::size_t kSequenceCountByte = 5;
constexpr std::size_t kFirstSequenceLength = 6;

bool IsSegmentLevel(std::uint32_t element)
{
    return element == id::kCluster || element == id::kCues || element == id::kTags || element == id::kSeekHead ||
           element == id::kChapters || element == id::kAttachments || element == id::kInfo || element == id::kTracks;
}

struct VideoTrackEntry {
    std::uint64_t number = 0;
    std::vector<std::uint8_t> codecPrivate;
    bool encoded = false;  // its blocks are compressed or encrypted: not pictures as they stand
};

// One block as the cluster walk meets it, of whatever track.
struct Block {
    std::uint64_t track = 0;
    std::int64_t offset = 0;  // its frame's first byte
    std::int64_t size = 0;
    std::int64_t timestamp = 0;  // in the segment's unit, the cluster's added
    bool keyframe = false;
    bool laced = false;
};

struct SegmentContents {
    std::uint64_t timestampScale = kDefaultTimestampScale;
    std::optional<VideoTrackEntry> video;
    std::vector<Block> blocks;
    bool tooManyBlocks = false;
};

std::optional<VideoTrackEntry> H264TrackOf(ByteReader& reader, const EbmlElement& entry)
{
    VideoTrackEntry track;
    std::optional<std::uint64_t> type;
    std::optional<std::string> codec;
    EbmlChildren children(reader, entry);
    while (const auto child = children.Next()) {
        if (child->id == id::kTrackNumber)
            track.number = ReadEbmlUnsigned(reader, *child).value_or(0);
        else if (child->id == id::kTrackType)
            type = ReadEbmlUnsigned(reader, *child);
        else if (child->id == id::kCodecId)
            codec = ReadEbmlString(reader, *child, kLongestName);
        else if (child->id == id::kCodecPrivate)
            track.codecPrivate = ReadEbmlBytes(reader, *child, kLongestCodecPrivate).value_or(std::vector<std::uint8_t>{});
        else if (child->id == id::kContentEncodings)
            track.encoded = true;
    }
    if (type != kVideoTrack || codec != kH264Codec || track.number == 0)
        return std::nullopt;
    return track;
}

void ReadTracks(ByteReader& reader, const EbmlElement& tracks, SegmentContents& contents)
{
    EbmlChildren children(reader, tracks);
    while (const auto child = children.Next()) {
        if (child->id != id::kTrackEntry || contents.video)
            continue;
        contents.video = H264TrackOf(reader, *child);
    }
}

void ReadInfo(ByteReader& reader, const EbmlElement& info, SegmentContents& contents)
{
    EbmlChildren children(reader, info);
    while (const auto child = children.Next()) {
        if (child->id == id::kTimestampScale)
            contents.timestampScale = ReadEbmlUnsigned(reader, *child).value_or(kDefaultTimestampScale);
    }
}

// The block's header: its track, timestamp and flags; its frame is the rest of its data.
std::optional<Block> ReadBlock(ByteReader& reader, const EbmlElement& element, std::int64_t clusterTimestamp)
{
    reader.Seek(element.dataStart);
    const std::optional<std::uint64_t> track = ReadEbmlNumber(reader);
    std::uint8_t header[kBlockTimestampBytes + 1] = {};
    if (!track || reader.Read(header, sizeof header) != sizeof header)
        return std::nullopt;
    Block block;
    block.track = *track;
    block.offset = reader.Position();
    block.size = element.end - block.offset;
    if (block.size < 0)
        return std::nullopt;
    block.timestamp = clusterTimestamp + static_cast<std::int16_t>(header[0] << 8 | header[1]);
    block.keyframe = element.id == id::kSimpleBlock && (header[2] & kKeyframeFlag) != 0;
    block.laced = (header[2] & kLacingBits) != 0;
    return block;
}

// A block group's block is a keyframe when nothing is referenced.
std::optional<Block> ReadBlockGroup(ByteReader& reader, const EbmlElement& group, std::int64_t clusterTimestamp)
{
    std::optional<EbmlElement> blockElement;
    bool references = false;
    EbmlChildren children(reader, group);
    while (const auto child = children.Next()) {
        if (child->id == id::kBlock)
            blockElement = child;
        else if (child->id == id::kReferenceBlock)
            references = true;
    }
    if (!blockElement)
        return std::nullopt;
    std::optional<Block> block = ReadBlock(reader, *blockElement, clusterTimestamp);
    if (block)
        block->keyframe = !references;
    return block;
}

// Walks the cluster's blocks; returns where the segment goes on: behind the cluster, or at the
// segment-level element met inside a cluster that runs to the segment's end.
std::int64_t ReadCluster(ByteReader& reader, const EbmlElement& cluster, SegmentContents& contents)
{
    std::int64_t clusterTimestamp = 0;
    EbmlChildren children(reader, cluster);
    while (const auto child = children.Next()) {
        if (cluster.EndsWithParent() && IsSegmentLevel(child->id))
            return child->start;
        std::optional<Block> block;
        if (child->id == id::kClusterTimestamp)
            clusterTimestamp = static_cast<std::int64_t>(std::min<std::uint64_t>(ReadEbmlUnsigned(reader, *child).value_or(0), INT32_MAX));
        else if (child->id == id::kSimpleBlock)
            block = ReadBlock(reader, *child, clusterTimestamp);
        else if (child->id == id::kBlockGroup)
            block = ReadBlockGroup(reader, *child, clusterTimestamp);
        if (!block)
            continue;
        if (contents.blocks.size() >= limits::kMostTrackSamples) {
            contents.tooManyBlocks = true;
            return cluster.end;
        }
        contents.blocks.push_back(*block);
    }
    return cluster.end;
}

SegmentContents ReadSegment(ByteReader& reader, const EbmlElement& segment)
{
    SegmentContents contents;
    EbmlChildren children(reader, segment);
    while (const auto child = children.Next()) {
        if (child->id == id::kInfo)
            ReadInfo(reader, *child, contents);
        else if (child->id == id::kTracks)
            ReadTracks(reader, *child, contents);
        else if (child->id == id::kCluster)
            children.ResumeAt(ReadCluster(reader, *child, contents));
        if (contents.tooManyBlocks)
            break;
    }
    return contents;
}

// The NAL length size and the first sequence parameter set of an 'avcC' record.
bool TakeDecoderConfiguration(const std::vector<std::uint8_t>& record, PictureTrack& track)
{
    if (record.size() <= kSequenceCountByte)
        return false;
    track.nalLengthBytes = (record[kLengthSizeByte] & 0x03) + 1;
    if (track.nalLengthBytes == 3)
        return false;
    if ((record[kSequenceCountByte] & 0x1F) == 0 || record.size() < kFirstSequenceLength + 2)
        return true;
    const std::size_t length = static_cast<std::size_t>(record[kFirstSequenceLength] << 8 | record[kFirstSequenceLength + 1]);
    const std::size_t first = kFirstSequenceLength + 2;
    if (length <= record.size() - first)
        track.sequenceParameterSet.assign(record.begin() + static_cast<std::ptrdiff_t>(first),
                                          record.begin() + static_cast<std::ptrdiff_t>(first + length));
    return true;
}

// Ticks a second of the segment's timestamps: whole ticks of the segment's own unit where it
// divides a second, so that the unit the muxer rounded to stays one tick.
std::optional<std::uint32_t> TimescaleOf(std::uint64_t timestampScale)
{
    if (timestampScale == 0 || timestampScale > kNanosecondsPerSecond || kNanosecondsPerSecond % timestampScale != 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(kNanosecondsPerSecond / timestampScale);
}

// Matroska keeps presentation times only; the pictures are stored in decoding order, so the
// n-th picture is decoded at the n-th earliest presentation time, as decoders take it.
void LayOutPictures(const SegmentContents& contents, PictureTrack& track)
{
    std::vector<std::int64_t> presentation;
    for (const Block& block : contents.blocks) {
        if (block.track != contents.video->number || block.laced || block.size <= 0 || block.size > UINT32_MAX)
            continue;
        track.pictures.push_back(CodedPicture{block.offset, static_cast<std::uint32_t>(block.size), block.keyframe, 0, block.timestamp});
        presentation.push_back(block.timestamp);
    }
    std::sort(presentation.begin(), presentation.end());
    for (std::size_t i = 0; i < track.pictures.size(); ++i)
        track.pictures[i].decodingTicks = presentation[i];
    track.startTicks = presentation.empty() ? 0 : presentation.front();
}

}  // namespace

bool IsMatroska(ByteReader& reader)
{
    const std::optional<EbmlElement> header = ReadEbmlElement(reader, 0, reader.Size());
    if (!header || header->id != id::kEbmlHeader)
        return false;
    EbmlChildren children(reader, *header);
    while (const auto child = children.Next()) {
        if (child->id != id::kDocType)
            continue;
        const std::optional<std::string> type = ReadEbmlString(reader, *child, kLongestName);
        return type == "matroska" || type == "webm";
    }
    return false;
}

std::variant<PictureTrack, TrackProblem> ReadMatroskaPictureTrack(ByteReader& reader)
{
    const std::optional<EbmlElement> header = ReadEbmlElement(reader, 0, reader.Size());
    if (!header)
        return TrackProblem::NoH264Track;
    const std::optional<EbmlElement> segment = ReadEbmlElement(reader, header->end, reader.Size());
    if (!segment || segment->id != id::kSegment)
        return TrackProblem::NoH264Track;
    const SegmentContents contents = ReadSegment(reader, *segment);
    if (!contents.video)
        return TrackProblem::NoH264Track;
    PictureTrack track;
    const std::optional<std::uint32_t> timescale = TimescaleOf(contents.timestampScale);
    if (contents.video->encoded || !timescale || !TakeDecoderConfiguration(contents.video->codecPrivate, track))
        return TrackProblem::DamagedTables;
    track.timescale = *timescale;
    LayOutPictures(contents, track);
    if (track.pictures.empty())
        return TrackProblem::DamagedTables;
    return track;
}

}  // namespace lumetrak
