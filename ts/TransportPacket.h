#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/Limits.h"

namespace lumetrak {

// A transport packet without the arrival header a camcorder writes before each.
inline constexpr std::size_t kTransportPacketBytes = 188;
inline constexpr double kPtsTicksPerSecond = 90000.0;
// Muxers round each timestamp to a whole tick: 59.94 pictures a second step 1501 and 1502 ticks.
inline constexpr double kTimestampRoundingTicks = 2.0;
// Presentation timestamps count 33 bits and then start again from 0.
inline constexpr std::int64_t kPtsWrap = std::int64_t{1} << 33;

// Ticks from a reference timestamp to pts, across a wrap of the counter: within 2^32 ticks
// (13 hours) either way, which no clip's pictures are apart.
inline std::int64_t TicksSince(std::int64_t reference, std::int64_t pts)
{
    const std::int64_t ahead = (pts - reference) & (kPtsWrap - 1);
    return ahead >= kPtsWrap / 2 ? ahead - kPtsWrap : ahead;
}

// Where a camcorder puts its video.
inline constexpr std::uint16_t kVideoPid = 0x1011;

// Picture-type codes: the byte after an access-unit delimiter.
inline constexpr std::uint8_t kIPicture = 0x10;
inline constexpr std::uint8_t kPPicture = 0x30;
inline constexpr std::uint8_t kBPicture = 0x50;

enum class TimestampFlags { None, PtsOnly, PtsAndDts };

struct PictureDelimiter {
    std::size_t codeIndex;  // where the picture-type code stands in the block
    std::uint8_t code;
};

// One transport packet, its video told by the PID the stream carries it on. Bytes outside the
// packet read as 0xFF.
class TransportPacket {
public:
    TransportPacket(std::span<const std::uint8_t> packet, std::uint16_t videoPid)
        : block_(packet.first(std::min(packet.size(), kTransportPacketBytes))), videoPid_(videoPid)
    {
    }

    bool HasSync() const { return At(0) == 0x47; }
    bool PayloadUnitStart() const { return (At(1) & 0x40) != 0; }
    std::uint16_t Pid() const { return static_cast<std::uint16_t>((At(1) & 0x1F) * 256 + At(2)); }
    bool IsVideo() const { return Pid() == videoPid_; }
    bool IsVideoPesStart() const { return IsVideo() && PayloadUnitStart(); }
    bool IsVideoContinuation() const { return IsVideo() && !PayloadUnitStart(); }

    // Bytes taken by the adaptation field (its length byte included), 0 when there is none.
    std::size_t AdaptationLength() const { return (At(3) & 0x20) ? std::size_t{At(4)} + 1 : 0; }

    TimestampFlags Timestamps() const;
    // Presentation timestamp in 90 kHz ticks.
    std::int64_t PtsTicks() const { return TimestampAt(13 + AdaptationLength()); }
    // Decoding timestamp: the presentation timestamp when the PES carries none of its own.
    std::int64_t DtsTicks() const
    {
        return Timestamps() == TimestampFlags::PtsAndDts ? TimestampAt(18 + AdaptationLength()) : PtsTicks();
    }

    // Where the elementary stream starts in a PES that carries PTS and DTS.
    std::size_t PayloadStartWithDts() const { return 23 + AdaptationLength(); }
    // Where the elementary stream starts in a PES start packet, as its header length says.
    std::size_t PesPayloadStart() const { return 4 + AdaptationLength() + 9 + At(12 + AdaptationLength()); }
    // Where the payload of any packet starts, behind its adaptation field.
    std::size_t PayloadStart() const { return 4 + AdaptationLength(); }

    // The access-unit delimiter of a PES that carries PTS and DTS: the start codes 00 00 00 01
    // from the elementary stream's start up to the packet's end, other NAL units passed over. Sets sawStartCode at any start code met.
    std::optional<PictureDelimiter> FindPictureDelimiter(bool& sawStartCode) const
    {
        return FindPictureDelimiterFrom(PayloadStartWithDts(), sawStartCode);
    }
    std::optional<PictureDelimiter> FindPictureDelimiterFrom(std::size_t start, bool& sawStartCode) const;

    std::uint8_t At(std::size_t index) const { return index < block_.size() ? block_[index] : 0xFF; }
    // The packet's bytes, as many as were read.
    std::span<const std::uint8_t> Bytes() const { return block_; }

private:
    std::int64_t TimestampAt(std::size_t index) const;

    std::span<const std::uint8_t> block_;
    std::uint16_t videoPid_;
};

// How a file lays its transport packets out. A camcorder writes 192-byte packets, each behind a
// 4-byte arrival timestamp: reading starts behind the first and goes on in whole 192-byte blocks,
// block k read from 192k + 4 holding packet k and the next one's arrival header. A stream remuxed
// for players holds bare 188-byte packets: block k is packet k, read from 188k.
struct PacketLayout {
    std::int64_t blockBytes = static_cast<std::int64_t>(limits::kPacketSize);
    std::int64_t firstBlockOffset = 4;
    std::uint16_t videoPid = kVideoPid;

    bool Bare() const { return blockBytes == static_cast<std::int64_t>(kTransportPacketBytes); }
    std::int64_t BlockOffset(std::int64_t index) const { return firstBlockOffset + index * blockBytes; }
    // The index of the block read from the offset (or the one it lies in).
    std::int64_t BlockIndexAt(std::int64_t offset) const { return (offset - firstBlockOffset) / blockBytes; }
    // Whole blocks a file of this size holds, as the seek reckons its jumps.
    std::int64_t BlocksIn(std::int64_t fileSize) const { return fileSize / blockBytes; }
    TransportPacket Packet(std::span<const std::uint8_t> block) const { return TransportPacket(block, videoPid); }
};

inline constexpr PacketLayout kCamcorderLayout{};
inline constexpr PacketLayout kBareLayout{static_cast<std::int64_t>(kTransportPacketBytes), 0, kVideoPid};

inline TimestampFlags TransportPacket::Timestamps() const
{
    switch (At(11 + AdaptationLength()) >> 6) {
    case 2:
        return TimestampFlags::PtsOnly;
    case 3:
        return TimestampFlags::PtsAndDts;
    default:
        return TimestampFlags::None;
    }
}

inline std::optional<PictureDelimiter> TransportPacket::FindPictureDelimiterFrom(std::size_t start, bool& sawStartCode) const
{
    for (std::size_t i = start; i < block_.size(); ++i) {
        if (At(i) != 0 || At(i + 1) != 0 || At(i + 2) != 0 || At(i + 3) != 1)
            continue;
        sawStartCode = true;
        if (At(i + 4) == 0x09)
            return PictureDelimiter{i + 5, At(i + 5)};
        i += 5;  // behind the NAL header and the byte after it
    }
    return std::nullopt;
}

inline std::int64_t TransportPacket::TimestampAt(std::size_t index) const
{
    const std::int64_t high = (At(index) >> 1) & 0x07;
    const std::int64_t middle = ((At(index + 1) << 8) | At(index + 2)) >> 1;
    const std::int64_t low = ((At(index + 3) << 8) | At(index + 4)) >> 1;
    return (high << 30) | (middle << 15) | low;
}

}  // namespace lumetrak
