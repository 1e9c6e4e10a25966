#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumetrak {

// The recording-data message: an SEI message of payload type 5 (user data) whose UUID is the
// camera's. Offsets count from the payload's first byte, emulation-prevention bytes removed: the
// 16-byte UUID (bytes 0, 5 and 14 are checked), 4 bytes not read, the count of tag entries, then
// the 5-byte entries.
namespace recording_sei {
inline constexpr std::uint8_t kUserDataPayloadType = 5;
inline constexpr std::size_t kUuidBytes = 16;
inline constexpr std::size_t kEntryCountOffset = 20;
inline constexpr std::size_t kFirstEntryOffset = 21;
inline constexpr std::size_t kEntryBytes = 5;
// A message with fewer entries carries no recording data.
inline constexpr std::uint8_t kFewestEntries = 2;
}  // namespace recording_sei

// What the start of a picture's elementary stream told of its recording data.
struct RecordingSeiSearch {
    enum class Outcome {
        Found,     // payload holds the recording-data message
        Absent,    // the picture carries none (its slices began first, or its SEI held none)
        NeedMore,  // the bytes end before the answer: more of the picture's stream is wanted
    };
    Outcome outcome = Outcome::Absent;
    std::vector<std::uint8_t> payload;
};

// Looks through the NAL units at the start of a picture's elementary stream for the
// recording-data message, in every SEI NAL unit before the picture's first slice and wherever it
// stands among the messages of its NAL. complete says the bytes are all there will be.
RecordingSeiSearch FindRecordingSei(std::span<const std::uint8_t> elementaryStream, bool complete);

// The recording-data message among the messages of one SEI NAL unit (its bytes behind the NAL
// header, emulation prevention removed), cut to the bytes present; nothing when it holds none.
std::optional<std::vector<std::uint8_t>> RecordingMessage(std::span<const std::uint8_t> rbsp);

// A NAL unit's bytes with the emulation-prevention bytes (the 03 of 00 00 03) taken out.
std::vector<std::uint8_t> RemoveEmulationPrevention(std::span<const std::uint8_t> nal);

}  // namespace lumetrak
