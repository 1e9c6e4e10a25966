#include "tracks/Mp4PictureTrack.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "core/Limits.h"
#include "mp4/BoxWalker.h"
#include "mp4/FourCc.h"
#include "tracks/Mp4SampleTables.h"

namespace lumetrak {

namespace {

// 'hdlr': version and flags, a word QuickTime fills with its component type, then the handler type.
constexpr std::int64_t kHandlerTypeOffset = 8;
// 'mdhd': version and flags, creation and modification times of 32 bits (version 0) or 64, then
// the timescale.
constexpr std::int64_t kTimescaleOffset = 12;
constexpr std::int64_t kWideTimescaleOffset = 20;
// 'stsd': version and flags and the entry count before the first entry.
constexpr std::int64_t kFirstSampleEntry = 8;
// A visual sample entry's fields behind its header (reserved bytes, the data reference, the
// picture's size, resolution, depth and compressor name) before its boxes, in MP4 and QuickTime.
constexpr std::int64_t kVisualSampleEntryFields = 78;
// 'avcC': version, profile, compatibility, level; then the NAL length size less one in the low
// two bits; then the count of sequence parameter sets in the low five bits, each set behind its
// 16-bit length.
constexpr std::int64_t kLengthSizeByte = 4;
constexpr std::uint8_t kLengthSizeMask = 0x03;
constexpr std::uint8_t kSequenceCountMask = 0x1F;
constexpr std::int64_t kConfigurationHead = 6;
// 'elst': version and flags, the entry count; entries of a duration, a media time and a rate, in
// 32 bits each (version 0) or 64, 64 and 32 (version 1). A media time of -1 is an empty edit.
constexpr std::int64_t kEditCountOffset = 4;
constexpr std::int64_t kFirstEdit = 8;
constexpr std::int64_t kVersionShift = 24;

std::optional<Box> Child(ByteReader& reader, const Box& parent, std::uint32_t type)
{
    return BoxWalker::ChildrenOf(reader, parent).Find(type);
}

// A path of first children of each type.
std::optional<Box> Descend(ByteReader& reader, const Box& from, std::initializer_list<std::uint32_t> path)
{
    std::optional<Box> box = from;
    for (const std::uint32_t type : path) {
        box = Child(reader, *box, type);
        if (!box)
            return std::nullopt;
    }
    return box;
}

std::uint32_t VersionOf(ByteReader& reader, const Box& box)
{
    return WordIn(reader, box, 0).value_or(0) >> kVersionShift;
}

bool IsVideoMedia(ByteReader& reader, const Box& media)
{
    const std::optional<Box> handler = Child(reader, media, FourCc("hdlr"));
    return handler && WordIn(reader, *handler, kHandlerTypeOffset) == FourCc("vide");
}

// The track's first sample entry when it describes H.264 pictures.
std::optional<Box> H264SampleEntry(ByteReader& reader, const Box& sampleTable)
{
    const std::optional<Box> descriptions = Child(reader, sampleTable, FourCc("stsd"));
    if (!descriptions || descriptions->end - descriptions->contentStart < kFirstSampleEntry)
        return std::nullopt;
    const std::optional<Box> entry = BoxWalker(reader, descriptions->contentStart + kFirstSampleEntry, descriptions->end).Next();
    if (!entry || (entry->type != FourCc("avc1") && entry->type != FourCc("avc3")))
        return std::nullopt;
    return entry;
}

std::optional<std::vector<std::uint8_t>> BytesIn(ByteReader& reader, const Box& box, std::int64_t offset, std::int64_t count)
{
    if (offset < 0 || count < 0 || box.end - box.contentStart < offset + count)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    reader.Seek(box.contentStart + offset);
    if (reader.Read(bytes.data(), bytes.size()) != bytes.size())
        return std::nullopt;
    return bytes;
}

// The NAL length size and the first sequence parameter set of the 'avcC' box; nothing when the
// box is cut short or states a length size H.264 does not have (3 bytes).
bool ReadAvcConfiguration(ByteReader& reader, const Box& entry, PictureTrack& track)
{
    const std::optional<Box> configuration =
        BoxWalker(reader, std::min(entry.contentStart + kVisualSampleEntryFields, entry.end), entry.end).Find(FourCc("avcC"));
    if (!configuration)
        return false;
    const std::optional<std::vector<std::uint8_t>> head = BytesIn(reader, *configuration, 0, kConfigurationHead);
    if (!head)
        return false;
    track.nalLengthBytes = ((*head)[kLengthSizeByte] & kLengthSizeMask) + 1;
    if (track.nalLengthBytes == 3)
        return false;
    track.sequenceParameterSet.clear();
    if (((*head)[kLengthSizeByte + 1] & kSequenceCountMask) == 0)
        return true;
    const std::optional<std::vector<std::uint8_t>> length = BytesIn(reader, *configuration, kConfigurationHead, 2);
    if (!length)
        return false;
    const std::int64_t bytes = ((*length)[0] << 8) | (*length)[1];
    const auto set = BytesIn(reader, *configuration, kConfigurationHead + 2, bytes);
    if (!set)
        return false;
    track.sequenceParameterSet = *set;
    return true;
}

std::optional<std::uint32_t> MediaTimescale(ByteReader& reader, const Box& media)
{
    const std::optional<Box> header = Child(reader, media, FourCc("mdhd"));
    if (!header)
        return std::nullopt;
    const std::optional<std::uint32_t> timescale =
        WordIn(reader, *header, VersionOf(reader, *header) == 1 ? kWideTimescaleOffset : kTimescaleOffset);
    if (!timescale || *timescale == 0)
        return std::nullopt;
    return timescale;
}

// The media time the first edit that shows the track starts at; nothing without an edit list,
// or when its edits show none of the track.
std::optional<std::int64_t> EditStart(ByteReader& reader, const Box& track)
{
    const std::optional<Box> edits = Descend(reader, track, {FourCc("edts"), FourCc("elst")});
    if (!edits)
        return std::nullopt;
    const bool wide = VersionOf(reader, *edits) == 1;
    const std::int64_t entryBytes = wide ? 20 : 12;
    const std::int64_t held = std::max<std::int64_t>(0, edits->end - edits->contentStart - kFirstEdit) / entryBytes;
    const std::int64_t count = std::min<std::int64_t>(WordIn(reader, *edits, kEditCountOffset).value_or(0), held);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t mediaTime = kFirstEdit + i * entryBytes + (wide ? 8 : 4);
        const std::optional<std::uint32_t> high = WordIn(reader, *edits, mediaTime);
        const std::optional<std::uint32_t> low = wide ? WordIn(reader, *edits, mediaTime + 4) : high;
        if (!high || !low)
            return std::nullopt;
        const std::int64_t time = wide ? static_cast<std::int64_t>((std::uint64_t{*high} << 32) | *low)
                                       : static_cast<std::int32_t>(*high);
        if (time >= 0)
            return time;
    }
    return std::nullopt;
}

// The track's timeline starts at its first displayed picture, later where an edit starts it later.
std::int64_t TimelineStart(const std::vector<CodedPicture>& pictures, std::optional<std::int64_t> editStart)
{
    std::int64_t earliest = pictures.front().presentationTicks;
    for (const CodedPicture& picture : pictures)
        earliest = std::min(earliest, picture.presentationTicks);
    return std::max(earliest, editStart.value_or(earliest));
}

std::variant<PictureTrack, TrackProblem> ReadTrack(ByteReader& reader, const Box& track, const Box& media, const Box& entry,
                                                   const Box& sampleTable)
{
    PictureTrack pictures;
    const std::optional<std::uint32_t> timescale = MediaTimescale(reader, media);
    const std::optional<SampleTableBoxes> tables = FindSampleTables(reader, sampleTable);
    if (!timescale || !tables || !ReadAvcConfiguration(reader, entry, pictures))
        return TrackProblem::DamagedTables;
    std::optional<std::vector<CodedPicture>> laidOut = LayOutSamples(reader, *tables);
    if (!laidOut)
        return TrackProblem::DamagedTables;
    pictures.pictures = std::move(*laidOut);
    pictures.timescale = *timescale;
    pictures.startTicks = TimelineStart(pictures.pictures, EditStart(reader, track));
    return pictures;
}

}  // namespace

std::variant<PictureTrack, TrackProblem> ReadMp4PictureTrack(ByteReader& reader)
{
    const std::optional<Box> movie = BoxWalker(reader, 0, reader.Size()).Find(FourCc("moov"));
    if (!movie)
        return TrackProblem::NoH264Track;
    BoxWalker tracks = BoxWalker::ChildrenOf(reader, *movie);
    for (int n = 0; n < limits::kMostMovieTracks; ++n) {
        const std::optional<Box> track = tracks.Find(FourCc("trak"));
        if (!track)
            break;
        const std::optional<Box> media = Child(reader, *track, FourCc("mdia"));
        if (!media || !IsVideoMedia(reader, *media))
            continue;
        const std::optional<Box> sampleTable = Descend(reader, *media, {FourCc("minf"), FourCc("stbl")});
        const std::optional<Box> entry = sampleTable ? H264SampleEntry(reader, *sampleTable) : std::nullopt;
        if (entry)
            return ReadTrack(reader, *track, *media, *entry, *sampleTable);
    }
    return TrackProblem::NoH264Track;
}

}  // namespace lumetrak
