#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/RecordingData.h"
#include "ts/PacketScanner.h"

namespace lumetrak {

// From the entry at p, the distance to the next entry: the first of the bytes p+5 .. p+11 that
// holds the expected tag (or the tag after it); 5 when none does. Keeps the walk on the entries
// where a camera wrote filler or an emulation-prevention byte between them.
std::size_t TagStep(std::span<const std::uint8_t> block, std::size_t p, int expectedTag);

// Walks the recording-data SEI the scanner stopped at and fills the record: date and time,
// camera packs, shutter, aperture, exposure shift, focal length, GPS, maker and model.
void DecodeRecordingMetadata(PacketScanner& scanner, RecordingData& record);

}  // namespace lumetrak
