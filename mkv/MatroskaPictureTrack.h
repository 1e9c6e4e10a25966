#pragma once

#include <variant>

#include "core/ByteReader.h"
#include "tracks/CodedPictures.h"

namespace lumetrak {

// Whether the file begins with an EBML header naming a Matroska (or WebM) document.
bool IsMatroska(ByteReader& reader);

// The first video track of H.264 pictures (codec "V_MPEG4/ISO/AVC") of a Matroska file: its
// blocks laid out as coded pictures, timed in the segment's timestamp unit, the NAL unit framing
// and the sequence parameter set of its codec private data. Every cluster is walked once, its
// blocks' headers read, their pictures not: Matroska keeps no table of its blocks.
std::variant<PictureTrack, TrackProblem> ReadMatroskaPictureTrack(ByteReader& reader);

}  // namespace lumetrak
