#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/Limits.h"

namespace lumetrak {

// Reading starts behind the first packet's arrival header and goes on in whole packets: block k
// is read from file offset 192k + 4.
inline constexpr std::int64_t kPacketBytes = static_cast<std::int64_t>(limits::kPacketSize);
// The last bytes of each block: the next packet's arrival header, which is no part of this one.
inline constexpr std::size_t kNextHeaderBytes = 4;
inline constexpr std::int64_t kFirstBlockOffset = 4;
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

inline constexpr std::uint16_t kVideoPid = 0x1011;
inline constexpr std::uint16_t kAudioPid = 0x1100;

// Picture-type codes: the byte after an access-unit delimiter.
inline constexpr std::uint8_t kIPicture = 0x10;
inline constexpr std::uint8_t kPPicture = 0x30;
inline constexpr std::uint8_t kBPicture = 0x50;

enum class TimestampFlags { None, PtsOnly, PtsAndDts };

struct PictureDelimiter {
    std::size_t codeIndex;  // where the picture-type code stands in the block
    std::uint8_t code;
};

// One 192-byte block read from file offset 192k + 4: the 188-byte transport packet of packet k
// followed by the 4-byte arrival header of packet k + 1. Bytes outside the block read as 0xFF.
class TransportPacket {
public:
    explicit TransportPacket(std::span<const std::uint8_t> block) : block_(block) {}

    bool HasSync() const { return At(0) == 0x47; }
    bool PayloadUnitStart() const { return (At(1) & 0x40) != 0; }
    std::uint16_t Pid() const { return static_cast<std::uint16_t>((At(1) & 0x1F) * 256 + At(2)); }
    bool IsVideo() const { return Pid() == kVideoPid; }
    bool IsVideoPesStart() const { return IsVideo() && PayloadUnitStart(); }
    bool IsVideoContinuation() const { return IsVideo() && !PayloadUnitStart(); }
    bool IsAudioPesStart() const { return Pid() == kAudioPid && PayloadUnitStart(); }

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
    // from the elementary stream's start up to the next packet's header, other NAL units passed
    // over. Sets sawStartCode at any start code met.
    std::optional<PictureDelimiter> FindPictureDelimiter(bool& sawStartCode) const
    {
        return FindPictureDelimiterFrom(PayloadStartWithDts(), sawStartCode);
    }
    std::optional<PictureDelimiter> FindPictureDelimiterFrom(std::size_t start, bool& sawStartCode) const;

    std::uint8_t At(std::size_t index) const { return index < block_.size() ? block_[index] : 0xFF; }

private:
    std::int64_t TimestampAt(std::size_t index) const;

    std::span<const std::uint8_t> block_;
};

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
    const std::size_t end = block_.size() > kNextHeaderBytes ? block_.size() - kNextHeaderBytes : 0;
    for (std::size_t i = start; i < end; ++i) {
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
