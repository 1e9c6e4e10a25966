/*
 * Reads presentation timestamps from video packets at fixed block offsets of a transport stream,
 * to tell the host how pictures are timed, where the clip ends and whether its pictures are
 * fields. Every reader seeks freely and then puts clipStream back at session.readPosition.
 */
#include "cli/ClipTiming.h"

#include <algorithm>
#include <array>

#include "core/Limits.h"
#include "framereader/TransportPacket.h"

namespace lumetrak::cli {

namespace {

constexpr std::int64_t kBlock = static_cast<std::int64_t>(limits::kPacketSize);
constexpr std::int64_t kFirstBlock = 4;
// Caps how many blocks a reader visits, from the start or from the end.
constexpr std::int64_t kPacketsRead = 40000;
// The picture displayed last is among the last pictures written: B pictures are reordered by
// a few places at most.
constexpr int kLastPicturesCompared = 16;

// The presentation timestamp of the video picture whose PES starts in the block at offset.
std::optional<std::int64_t> PictureTicksAt(ClipSession& session, std::int64_t offset)
{
    std::array<std::uint8_t, limits::kPacketSize> block{};
    session.clipStream.Seek(offset);
    session.clipStream.Read(block.data(), block.size());
    const TransportPacket packet(block);
    // A block counts only when it has sync, starts a video PES and carries a timestamp.
    if (!packet.HasSync() || !packet.IsVideoPesStart() || packet.Timestamps() == TimestampFlags::None)
        return std::nullopt;
    return packet.PtsTicks();
}

}  // namespace

std::vector<std::int64_t> FirstPictureTicks(ClipSession& session, int count)
{
    std::vector<std::int64_t> ticks;
    // Reading stops at count pictures, at the block cap, or at the first offset past the file's
    // size.
    for (std::int64_t k = 0; k < kPacketsRead && static_cast<int>(ticks.size()) < count; ++k) {
        const std::int64_t offset = kFirstBlock + k * kBlock;
        if (offset >= session.fileSize)
            break;
        if (const auto pts = PictureTicksAt(session, offset))
            ticks.push_back(*pts);
    }
    session.clipStream.Seek(session.readPosition);
    return ticks;
}

std::optional<std::int64_t> LastPictureTicks(ClipSession& session)
{
    std::optional<std::int64_t> latest;
    int pictures = 0;
    // Rounds down to the last block boundary at or before fileSize - kBlock, then walks backwards
    // toward the first block.
    std::int64_t offset = kFirstBlock + std::max<std::int64_t>(0, session.fileSize - kBlock) / kBlock * kBlock;
    for (std::int64_t read = 0; offset >= kFirstBlock && read < kPacketsRead && pictures < kLastPicturesCompared;
         ++read, offset -= kBlock) {
        if (const auto pts = PictureTicksAt(session, offset)) {
            ++pictures;
            // Keeps the largest timestamp seen, since reordering can put the picture displayed
            // last a few places before the end.
            latest = std::max(latest.value_or(*pts), *pts);
        }
    }
    session.clipStream.Seek(session.readPosition);
    return latest;
}

bool ShowsFieldPairs(const std::vector<std::int64_t>& firstTicks, std::int64_t pictureIntervalTicks)
{
    if (firstTicks.size() < 3 || pictureIntervalTicks <= 0)
        return false;
    // With an interval of 1800 ticks, timestamps 0, 1800 and 9000 show fields: the first step
    // matches the interval and the second does not.
    return firstTicks[1] - firstTicks[0] == pictureIntervalTicks && firstTicks[2] - firstTicks[1] != pictureIntervalTicks;
}

}  // namespace lumetrak::cli
