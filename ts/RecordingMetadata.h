#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/RecordingData.h"
#include "ts/PacketScanner.h"

namespace lumetrak {

// Walks the entries of a recording-data message (its payload from the UUID on, emulation
// prevention removed), 5 bytes each, and fills the record: date and time, camera packs,
// shutter, aperture, exposure shift, focal length, GPS, maker and model. The time between two
// of the sensor's exposures tells 50p and 50i (and 60) from 25p, for the makers that count
// their shutter code in halves there.
void DecodeRecordingEntries(std::span<const std::uint8_t> payload, double exposureInterval, RecordingData& record);

// The recording data of the picture the scanner stopped at; nothing when it carries none.
void DecodeRecordingMetadata(const PacketScanner& scanner, double exposureInterval, RecordingData& record);

}  // namespace lumetrak
