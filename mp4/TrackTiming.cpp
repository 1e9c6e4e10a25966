#include "mp4/TrackTiming.h"

#include <optional>

#include "mp4/FourCc.h"

namespace lumetrak {

namespace {

// Boxes looked at in one container before giving up: a camera writes a handful.
constexpr int kMostBoxes = 64;

struct Box {
    std::int64_t start;
    std::int64_t contentStart;
    std::int64_t end;
};

// The first box of the given type among the boxes from `from` to `to`.
std::optional<Box> FindBox(ClipStream& stream, std::int64_t from, std::int64_t to, std::uint32_t type)
{
    std::int64_t at = from;
    for (int i = 0; i < kMostBoxes && at + 8 <= to; ++i) {
        stream.Seek(at);
        std::int64_t size = stream.ReadU32BE();
        const std::uint32_t boxType = stream.ReadU32BE();
        std::int64_t header = 8;
        if (size == 1) {
            size = static_cast<std::int64_t>(stream.ReadU64BE() & 0x7FFFFFFFFFFFFFFF);
            header = 16;
        } else if (size == 0) {
            size = to - at;
        }
        if (size < header || size > to - at)
            return std::nullopt;
        if (boxType == type)
            return Box{at, at + header, at + size};
        at += size;
    }
    return std::nullopt;
}

std::optional<Box> FindPath(ClipStream& stream, Box inside, std::initializer_list<std::uint32_t> path)
{
    std::optional<Box> box = inside;
    for (std::uint32_t type : path) {
        box = FindBox(stream, box->contentStart, box->end, type);
        if (!box)
            return std::nullopt;
    }
    return box;
}

}  // namespace

double FirstTrackFrameRate(ClipStream& stream, std::int64_t fileSize)
{
    const Box file{0, 0, fileSize};
    const auto media = FindPath(stream, file, {FourCc("moov"), FourCc("trak"), FourCc("mdia")});
    if (!media)
        return 0.0;
    const auto header = FindBox(stream, media->contentStart, media->end, FourCc("mdhd"));
    const auto timeToSample = FindPath(stream, *media, {FourCc("minf"), FourCc("stbl"), FourCc("stts")});
    if (!header || !timeToSample)
        return 0.0;
    stream.Seek(header->contentStart);
    const std::uint32_t version = stream.ReadU32BE() >> 24;
    stream.Seek(header->contentStart + (version == 1 ? 20 : 12));
    const std::uint32_t timescale = stream.ReadU32BE();
    stream.Seek(timeToSample->contentStart + 4);
    if (stream.ReadU32BE() == 0)
        return 0.0;
    stream.ReadU32BE();
    const std::uint32_t sampleDelta = stream.ReadU32BE();
    if (timescale == 0 || sampleDelta == 0 || sampleDelta == 0xFFFFFFFF)
        return 0.0;
    return static_cast<double>(timescale) / sampleDelta;
}

}  // namespace lumetrak
