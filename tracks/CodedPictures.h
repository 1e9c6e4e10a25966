#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace lumetrak {

// One coded picture of a container's video track (a sample of an MP4 or QuickTime track, a
// frame of a Matroska block): where its bytes lie and when it is decoded and displayed.
struct CodedPicture {
    std::int64_t offset = 0;  // file offset of its first byte
    std::uint32_t size = 0;
    bool sync = false;  // decoding can start here: an IDR or I picture that opens a GOP
    std::int64_t decodingTicks = 0;  // in the track's timescale
    std::int64_t presentationTicks = 0;
};

// A container's H.264 video track as the reading needs it, whatever the container: its pictures
// in decoding order, each inside the file, the clock they are timed on, how their NAL units are
// framed, and the sequence parameter set the container keeps beside them.
struct PictureTrack {
    std::vector<CodedPicture> pictures;  // decoding order
    std::uint32_t timescale = 0;  // ticks a second, never 0
    // The presentation time the track's timeline starts at: the container's edit where it
    // shifts the start, else the earliest picture's.
    std::int64_t startTicks = 0;
    int nalLengthBytes = 4;  // 1, 2 or 4: each NAL unit behind its length, big-endian
    // The first sequence parameter set from the track's description, NAL header included;
    // empty where only the pictures carry theirs.
    std::vector<std::uint8_t> sequenceParameterSet;
};

// Why a container gave no picture track.
enum class TrackProblem {
    NoH264Track,  // no movie or segment, or no video track of H.264 pictures in it
    DamagedTables,  // the H.264 track is there but its description or its layout cannot be read
};

}  // namespace lumetrak
