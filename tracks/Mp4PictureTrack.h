#pragma once

#include <variant>

#include "core/ByteReader.h"
#include "tracks/CodedPictures.h"

namespace lumetrak {

// The first video track of H.264 pictures ('avc1' or 'avc3' sample entry) of an MP4 or
// QuickTime movie, wherever its movie box lies among the file's boxes: its samples laid out,
// its media timescale, the start its edit list gives, the NAL unit framing and the sequence
// parameter set of its 'avcC' box.
std::variant<PictureTrack, TrackProblem> ReadMp4PictureTrack(ByteReader& reader);

}  // namespace lumetrak
