#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumetrak {

inline constexpr std::uint16_t kVideoPid = 0x1011;
inline constexpr std::uint16_t kAudioPid = 0x1100;

// Picture-type codes: the byte after an access-unit delimiter.
inline constexpr std::uint8_t kIPicture = 0x10;
inline constexpr std::uint8_t kPPicture = 0x30;
inline constexpr std::uint8_t kBPicture = 0x50;

enum class TimestampFlags { None, PtsOnly, PtsAndDts };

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
    std::int64_t PtsTicks() const;
    double PtsSeconds() const { return static_cast<double>(PtsTicks()) / 90000.0; }

    // Where the elementary stream starts in a PES that carries PTS and DTS.
    std::size_t PayloadStartWithDts() const { return 23 + AdaptationLength(); }

    std::uint8_t At(std::size_t index) const { return index < block_.size() ? block_[index] : 0xFF; }

private:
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

inline std::int64_t TransportPacket::PtsTicks() const
{
    const std::size_t a = AdaptationLength();
    const std::int64_t high = (At(13 + a) >> 1) & 0x07;
    const std::int64_t middle = ((At(14 + a) << 8) | At(15 + a)) >> 1;
    const std::int64_t low = ((At(16 + a) << 8) | At(17 + a)) >> 1;
    return (high << 30) | (middle << 15) | low;
}

}  // namespace lumetrak
