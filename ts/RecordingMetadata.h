#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/RecordingData.h"
#include "ts/PacketScanner.h"

namespace lumetrak {

// Walks the entries of a recording-data message (its payload from the UUID on, emulation
// prevention removed), 5 bytes each, and fills the record: date and time, camera packs,
// shutter, aperture, exposure shift, focal length, GPS, maker and model. The picture interval
// tells a 50/60p clip, whose shutter code some makers count in halves.
void DecodeRecordingEntries(std::span<const std::uint8_t> payload, double pictureInterval, RecordingData& record);

// The recording data of the picture the scanner stopped at; nothing when it carries none.
void DecodeRecordingMetadata(const PacketScanner& scanner, RecordingData& record);

}  // namespace lumetrak
