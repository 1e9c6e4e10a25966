#pragma once

#include <variant>

#include "core/ByteReader.h"
#include "tracks/CodedPictures.h"

namespace lumetrak {

// Why a movie gave no picture track.
enum class TrackProblem {
    NoH264Track,  // no movie box, or no video track of H.264 pictures in it
    DamagedTables,  // the H.264 track is there but its description or tables cannot be read
};

// The first video track of H.264 pictures ('avc1' or 'avc3' sample entry) of an MP4 or
// QuickTime movie, wherever its movie box lies among the file's boxes: its samples laid out,
// its media timescale, the start its edit list gives, the NAL unit framing and the sequence
// parameter set of its 'avcC' box.
std::variant<PictureTrack, TrackProblem> ReadMp4PictureTrack(ByteReader& reader);

}  // namespace lumetrak
