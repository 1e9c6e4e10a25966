#pragma once

#include <cstdint>
#include <optional>

#include "core/ByteReader.h"

namespace lumetrak {

// Where an MP4 clip's Exif block starts for the Exif reader: the position of its segment length,
// and whether an APP0 segment comes before the APP1 segment that holds it.
struct ExifBlockStart {
    std::int64_t lengthPosition = 0;
    bool app0First = false;
};

// Find the Exif block an MP4 clip carries, in its movie's user data ('moov'/'udta') or in a
// 'CNDM' box inside a 'uuid' box. The cursor stands behind the 'ftyp' type; `magic` is the
// file's first four bytes, big-endian: the 'ftyp' box's size. Only the first box of the kind
// is looked at.
std::optional<ExifBlockStart> FindExifInUserData(ByteReader& reader, std::uint32_t magic);
std::optional<ExifBlockStart> FindExifInUuid(ByteReader& reader, std::uint32_t magic);

}  // namespace lumetrak
