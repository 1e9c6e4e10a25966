#pragma once

#include <cstddef>
#include <cstdint>

// Every bound the readers put on what a file may ask of them, in one place.
namespace lumetrak::limits {

// A camcorder transport packet: 4-byte arrival-time header + 188-byte transport packet.
inline constexpr std::size_t kPacketSize = 192;

// An SEI payload is at most 255 bytes (one size byte); the continuation may append that plus a margin.
inline constexpr std::size_t kMaxContinuationBytes = 512;

// Blocks a continuation may read looking for the next video payload.
inline constexpr int kContinuationBlocks = 6;

// Attempts of the metadata search at one picture.
inline constexpr int kMetadataSearchAttempts = 5;

// Jump corrections allowed per picture scan.
inline constexpr int kSeekCorrections = 10;

}  // namespace lumetrak::limits
