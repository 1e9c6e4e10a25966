#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/RecordingData.h"
#include "ts/PacketScanner.h"

namespace lumetrak {

// Walks the entries of a recording-data message (its payload from the UUID on, emulation
// prevention removed), 5 bytes each, into the values they stand for: date and time, camera
// packs, shutter, aperture, exposure shift, focal length, GPS, maker and model, with the camera's
// rules applied. The time between two
// of the sensor's exposures tells 50p and 50i (and 60) from 25p, for the makers that count
// their shutter code in halves there.
void DecodeRecordingEntries(std::span<const std::uint8_t> payload, double exposureInterval, CamcorderRecording& recording);

// The recording data of the picture the scanner stopped at; nothing when it carries none.
void DecodeRecordingMetadata(const PacketScanner& scanner, double exposureInterval, CamcorderRecording& recording);

}  // namespace lumetrak
