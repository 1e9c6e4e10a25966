#pragma once

#include <cstddef>
#include <cstdint>

// Every bound the readers put on what a file may ask of them, in one place.
namespace lumetrak::limits {

// A camcorder transport packet: 4-byte arrival-time header + 188-byte transport packet.
inline constexpr std::size_t kPacketSize = 192;

// An SEI payload is at most 255 bytes (one size byte); the continuation may append that plus a margin.
inline constexpr std::size_t kMaxContinuationBytes = 512;

// The packet buffer never holds more than one block and one continuation, however many SEI
// messages a run of packets seems to start.
inline constexpr std::size_t kMaxPacketBufferBytes = kPacketSize + kMaxContinuationBytes;

// Video packets one GOP may span in a bitrate measurement: two seconds of 200 Mbit/s video.
inline constexpr std::int64_t kMaxGopPackets = 300000;

// Pictures in one GOP of an XAVC clip's bitrate measurement; cameras write at most a few dozen.
inline constexpr std::int64_t kMaxPicturesPerGop = 1000;

// Packets read from either end of a stream looking for its pictures' timestamps (the clip's
// frame rate and length): several seconds of any camcorder's video.
inline constexpr std::int64_t kTimestampScanPackets = 40000;

// Boxes an MP4 locator walks before it gives up: a camera writes a few dozen.
inline constexpr int kMaxMp4Boxes = 4096;

// Blocks a continuation may read looking for the next video payload.
inline constexpr int kContinuationBlocks = 6;

// Attempts of the metadata search at one picture.
inline constexpr int kMetadataSearchAttempts = 5;

// Jump corrections allowed per picture scan.
inline constexpr int kSeekCorrections = 10;

// Characters of one text read from a still's Exif block (model, date, lens): the reader's working
// buffer holds 104 wide characters, its terminating zero included. Longer texts are cut.
inline constexpr std::size_t kExifTextCharacters = 103;

// Bytes of a GPS area name read behind its 8-byte character code: 32 UTF-16 characters.
inline constexpr std::size_t kGpsAreaNameBytes = 64;

}  // namespace lumetrak::limits
