/*
 * Scans 192-byte blocks from the start of the clip and returns the smallest non-zero gap between
 * the presentation timestamps of video PES starts, in seconds. The walk ends at end of file, at
 * the first block without a sync byte, after 48 timestamped pictures or after 40000 blocks. It
 * then seeks the stream back to the session's read position.
 */
#include "framereader/PictureRate.h"

#include <array>
#include <cmath>
#include <optional>

#include "core/Limits.h"
#include "framereader/TransportPacket.h"

namespace lumetrak {

namespace {

// Enough pictures for every picture type of a GOP to have stood beside another.
constexpr int kPicturesMeasured = 48;
constexpr std::int64_t kPacketsRead = 40000;

}  // namespace

double MeasurePictureInterval(ClipSession& session)
{
    std::array<std::uint8_t, limits::kPacketSize> block{};
    std::optional<std::int64_t> previousPts;
    std::int64_t smallestGap = 0;
    int pictures = 0;
    const auto blockSize = static_cast<std::int64_t>(block.size());
    for (std::int64_t k = 0; k < kPacketsRead && pictures < kPicturesMeasured; ++k) {
        // The 4 skips the first arrival header, so each block begins at a packet's sync byte.
        const std::int64_t offset = 4 + k * blockSize;
        if (offset >= session.fileSize)
            break;
        session.clipStream.Seek(offset);
        session.clipStream.Read(block.data(), block.size());
        const TransportPacket packet(block);
        if (!packet.HasSync())
            break;
        if (!packet.IsVideoPesStart() || packet.Timestamps() == TimestampFlags::None)
            continue;
        ++pictures;
        const std::int64_t pts = packet.PtsTicks();
        // The first picture has no neighbour and gives 0. The difference is taken either way
        // round, so a timestamp below the previous one still counts.
        const std::int64_t gap = previousPts ? (pts > *previousPts ? pts - *previousPts : *previousPts - pts) : 0;
        if (gap > 0 && (smallestGap == 0 || gap < smallestGap))
            smallestGap = gap;
        previousPts = pts;
    }
    session.clipStream.Seek(session.readPosition);
    // There are 90000 ticks per second: a smallest gap of 3003 ticks gives about 0.0334 s.
    return static_cast<double>(smallestGap) / 90000.0;
}

}  // namespace lumetrak
