#pragma once

#include <cstddef>
#include <cstdint>

// The bounds the readers put on what a file may ask of them: how far they read, how much they
// hold, how many of a thing they take.
namespace lumetrak::limits {

// A camcorder transport packet: 4-byte arrival-time header + 188-byte transport packet.
inline constexpr std::size_t kPacketSize = 192;

// Video packets one GOP may span in a bitrate measurement: two seconds of 200 Mbit/s video.
inline constexpr std::int64_t kMaxGopPackets = 300000;

// Pictures in one GOP of an XAVC clip's bitrate measurement; cameras write at most a few dozen.
inline constexpr std::int64_t kMaxPicturesPerGop = 1000;

// The stream's clock is read from its first GOP: at most this many pictures, more than any
// camcorder's GOP holds (30 frames of field pictures), within 16 MiB, many times the largest I
// picture a camcorder writes.
inline constexpr std::size_t kFirstGopPictures = 64;
inline constexpr std::int64_t kFirstGopPackets = (16 << 20) / kPacketSize;

// The clip's length is read back from its end over the pictures decoded after its last I or P
// picture: at most this many pictures, within 16 MiB.
inline constexpr std::size_t kLastPictures = 64;
inline constexpr std::int64_t kLastPicturesPackets = (16 << 20) / kPacketSize;

// Packets detection reads looking for the first I picture and the P picture after it: 2 MiB, more
// than any camcorder's first pictures take.
inline constexpr std::int64_t kDetectionScanPackets = (2 << 20) / kPacketSize;

// Boxes an MP4 locator walks before it gives up: a camera writes a few dozen.
inline constexpr int kMaxMp4Boxes = 4096;

// Bytes of a picture's elementary stream gathered for its parameter sets and recording data:
// they stand before its first slice, within a few packets.
inline constexpr std::size_t kPictureHeadBytes = 4096;

// Pictures one walk of the frame seek reads at most: many GOPs of any camcorder.
inline constexpr int kMostPicturesWalked = 1000;

// Pictures the one-pass scan holds back for reordering at most: far more than any encoder
// reorders; damaged timestamps that never let them go are handed over in time order beyond this.
inline constexpr std::size_t kMostHeldPictures = 64;

// Blocks read looking for the next packet of a picture's video stream.
inline constexpr int kContinuationBlocks = 6;


// Characters of one text read from a still's Exif block (model, date, lens): the reader's working
// buffer holds 104 wide characters, its terminating zero included. Longer texts are cut.
inline constexpr std::size_t kExifTextCharacters = 103;

// Bytes of a GPS area name read behind its 8-byte character code: 32 UTF-16 characters.
inline constexpr std::size_t kGpsAreaNameBytes = 64;

// Samples of a container's video track taken at most: 19 hours of 60 pictures a second. Every
// sample holds at least a byte of its own, so a small file never declares more than it holds.
inline constexpr std::size_t kMostTrackSamples = std::size_t{1} << 22;

// Tracks of a movie looked through for its video: a camera writes two or three.
inline constexpr int kMostMovieTracks = 64;

// NAL units of a sample read up to its picture's first slice: a delimiter, parameter sets and a
// few SEI units are all an encoder writes there.
inline constexpr int kMostNalUnitsBeforeSlice = 32;

// Bytes of one NAL unit before a sample's first slice (an SEI unit, a parameter set) read from
// it: many times what a camera's messages take; a longer unit is read up to this.
inline constexpr std::size_t kMostHeaderNalBytes = 64 * 1024;

}  // namespace lumetrak::limits
