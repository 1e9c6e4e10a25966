#include "mp4/TrackTiming.h"

#include <initializer_list>
#include <optional>

#include "mp4/BoxWalker.h"
#include "mp4/FourCc.h"

namespace lumetrak {

namespace {

// The box at the end of a path of first boxes of each type, from inside the given box.
std::optional<Box> FindPath(ByteReader& stream, const Box& inside, std::initializer_list<std::uint32_t> path)
{
    std::optional<Box> box = inside;
    for (const std::uint32_t type : path) {
        box = BoxWalker::ChildrenOf(stream, *box).Find(type);
        if (!box)
            return std::nullopt;
    }
    return box;
}

}  // namespace

double FirstTrackFrameRate(ByteReader& stream, std::int64_t fileSize)
{
    const Box file{0, 0, 0, fileSize};
    const auto media = FindPath(stream, file, {FourCc("moov"), FourCc("trak"), FourCc("mdia")});
    if (!media)
        return 0.0;
    const auto header = FindPath(stream, *media, {FourCc("mdhd")});
    const auto timeToSample = FindPath(stream, *media, {FourCc("minf"), FourCc("stbl"), FourCc("stts")});
    if (!header || !timeToSample)
        return 0.0;
    // Version and flags, then creation and modification times of 32 bits (version 0) or 64.
    const std::uint32_t version = WordIn(stream, *header, 0).value_or(0) >> 24;
    const std::uint32_t timescale = WordIn(stream, *header, version == 1 ? 20 : 12).value_or(0);
    // Version and flags, the entry count, then the first entry: its sample count and their duration.
    if (WordIn(stream, *timeToSample, 4).value_or(0) == 0)
        return 0.0;
    const std::uint32_t sampleDelta = WordIn(stream, *timeToSample, 12).value_or(0);
    if (timescale == 0 || sampleDelta == 0 || sampleDelta == 0xFFFFFFFF)
        return 0.0;
    return static_cast<double>(timescale) / sampleDelta;
}

}  // namespace lumetrak
