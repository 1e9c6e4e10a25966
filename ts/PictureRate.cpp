/*
 * Reads video presentation timestamps straight from packets, one packet at a time, forward from
 * the first block or backward from the end, for hosts that do not give the frame rate or length.
 * PictureTicksAt yields a PTS only for a packet that starts a video PES carrying timestamps. Both
 * scans seek back to where the reader was, so they fit between other reads.
 */
#include "ts/PictureRate.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/Limits.h"
#include "ts/TransportPacket.h"

namespace lumetrak {

namespace {

// Enough pictures for every picture type of a GOP to have stood beside another.
constexpr int kPicturesMeasured = 48;
// The picture displayed last is among the last pictures written: B pictures are reordered by
// a few places at most.
constexpr std::size_t kLastPicturesCompared = 16;

// The presentation timestamp of the video picture whose PES starts in the block at offset.
std::optional<std::int64_t> PictureTicksAt(ClipSession& session, std::int64_t offset)
{
    std::array<std::uint8_t, limits::kPacketSize> block{};
    session.reader.Seek(offset);
    session.reader.Read(block.data(), block.size());
    const TransportPacket packet(block);
    // Other packets give nothing, and the loops move on.
    if (!packet.HasSync() || !packet.IsVideoPesStart() || packet.Timestamps() == TimestampFlags::None)
        return std::nullopt;
    return packet.PtsTicks();
}

}  // namespace

std::vector<std::int64_t> FirstPictureTicks(ClipSession& session)
{
    constexpr std::size_t count = kPicturesMeasured;
    const std::int64_t resumeAt = session.reader.Position();
    std::vector<std::int64_t> ticks;
    for (std::int64_t k = 0; k < limits::kTimestampScanPackets && ticks.size() < count; ++k) {
        // Stops at the file's end, the scan limit, or 48 timestamps.
        const std::int64_t offset = kFirstBlockOffset + k * kPacketBytes;
        if (offset >= session.reader.Size())
            break;
        if (const auto pts = PictureTicksAt(session, offset))
            ticks.push_back(*pts);
    }
    session.reader.Seek(resumeAt);
    return ticks;
}

std::int64_t SmallestTickGap(const std::vector<std::int64_t>& ticks)
{
    std::int64_t smallestGap = 0;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        // Gaps are taken as absolute values because B pictures come out of presentation order: 0,
        // 3600, 1800 give 1800.
        const std::int64_t gap = ticks[i] > ticks[i - 1] ? ticks[i] - ticks[i - 1] : ticks[i - 1] - ticks[i];
        if (gap > 0 && (smallestGap == 0 || gap < smallestGap))
            smallestGap = gap;
    }
    return smallestGap;
}

std::optional<std::int64_t> LatestTicks(const std::vector<std::int64_t>& ticks, std::int64_t referenceTicks)
{
    std::optional<std::int64_t> latest;
    for (const std::int64_t pts : ticks)
        latest = std::max(latest.value_or(std::numeric_limits<std::int64_t>::min()), referenceTicks + TicksSince(referenceTicks, pts));
    return latest;
}

std::optional<std::int64_t> LastPictureTicks(ClipSession& session, std::int64_t referenceTicks)
{
    const std::int64_t resumeAt = session.reader.Position();
    std::vector<std::int64_t> ticks;
    // This is the last whole packet: with Size at 10.5 packet lengths, it starts kFirstBlockOffset
    // plus 9 packet lengths in.
    std::int64_t offset = kFirstBlockOffset + std::max<std::int64_t>(0, session.reader.Size() - kPacketBytes) / kPacketBytes * kPacketBytes;
    // Walks back until 16 timestamps, the scan limit, or the first block.
    for (std::int64_t read = 0; offset >= kFirstBlockOffset && read < limits::kTimestampScanPackets && ticks.size() < kLastPicturesCompared;
         ++read, offset -= kPacketBytes) {
        if (const auto pts = PictureTicksAt(session, offset))
            ticks.push_back(*pts);
    }
    session.reader.Seek(resumeAt);
    return LatestTicks(ticks, referenceTicks);
}

}  // namespace lumetrak
