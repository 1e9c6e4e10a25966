/*
 * Looks for the recording-data message among the SEI NAL units that come before a picture's first
 * slice. FindRecordingSei walks the NAL units from the stream's start. It removes emulation
 * prevention from each SEI unit and passes the result to RecordingMessage, which steps through the
 * messages using ReadSeiNumber for each type and size. Running out of bytes gives Absent when the
 * caller marks the stream complete, else NeedMore.
 */
#include "ts/RecordingSei.h"

#include <algorithm>
#include <optional>

#include "ts/NalUnits.h"

namespace lumetrak {

namespace {

// The RBSP trailing byte: it ends the message list only when it is the last byte.
constexpr std::uint8_t kRbspStopBit = 0x80;

using Outcome = RecordingSeiSearch::Outcome;

struct NalUnit {
    std::size_t start;  // the NAL header byte
    std::size_t end;    // one past its last byte
};

// A payload type or size: 0xFF bytes each add 255, the first other byte ends the number.
std::optional<std::size_t> ReadSeiNumber(std::span<const std::uint8_t> rbsp, std::size_t& p)
{
    // Example: bytes FF FF 02 give 255 + 255 + 2 = 512, with p left behind the 02.
    std::size_t value = 0;
    while (p < rbsp.size() && rbsp[p] == 0xFF) {
        value += 0xFF;
        ++p;
    }
    // A number cut off by the end of the bytes, or an empty span, yields nothing.
    if (p >= rbsp.size())
        return std::nullopt;
    return value + rbsp[p++];
}

bool IsRecordingUuid(std::span<const std::uint8_t> payload)
{
    // Only three of the UUID's sixteen bytes are compared, and a shorter payload never matches.
    return payload.size() >= recording_sei::kUuidBytes && payload[0] == 0x17 && payload[5] == 0x4D && payload[14] == 0x9A;
}

RecordingSeiSearch Answer(Outcome outcome) { return RecordingSeiSearch{outcome, {}}; }

}  // namespace

std::optional<std::vector<std::uint8_t>> RecordingMessage(std::span<const std::uint8_t> rbsp)
{
    std::size_t p = 0;
    while (p < rbsp.size() && !(rbsp[p] == kRbspStopBit && p + 1 == rbsp.size())) {
        const auto type = ReadSeiNumber(rbsp, p);
        const auto size = ReadSeiNumber(rbsp, p);
        if (!type || !size)
            return std::nullopt;
        // A size that runs past the bytes is cut to what remains, so a truncated message is still
        // returned, shortened, and the loop then ends.
        const std::size_t available = std::min(*size, rbsp.size() - p);
        const auto payload = rbsp.subspan(p, available);
        if (*type == recording_sei::kUserDataPayloadType && IsRecordingUuid(payload))
            return std::vector<std::uint8_t>(payload.begin(), payload.end());
        p += available;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> RemoveEmulationPrevention(std::span<const std::uint8_t> nal)
{
    std::vector<std::uint8_t> rbsp;
    rbsp.reserve(nal.size());
    int zeros = 0;
    for (const std::uint8_t b : nal) {
        // After two or more zeros, a 03 is dropped and the count restarts, so 00 00 03 00 00 03
        // loses both 03 bytes.
        if (zeros >= 2 && b == 0x03) {
            zeros = 0;
            continue;
        }
        zeros = b == 0 ? zeros + 1 : 0;
        rbsp.push_back(b);
    }
    return rbsp;
}

RecordingSeiSearch FindRecordingSei(std::span<const std::uint8_t> elementaryStream, bool complete)
{
    const Outcome unfinished = complete ? Outcome::Absent : Outcome::NeedMore;
    std::size_t index = 0;
    while (true) {
        const auto header = nal::BehindStartCode(elementaryStream, index);
        if (!header || *header >= elementaryStream.size())
            return Answer(unfinished);
        const std::uint8_t nalHeader = elementaryStream[*header];
        // SEI messages come before a picture's slices, so once a slice starts there is none to
        // find.
        if (nal::IsSlice(nalHeader))
            return Answer(Outcome::Absent);
        const auto end = nal::UnitEnd(elementaryStream, *header + 1);
        // A unit whose end is not in the bytes may continue beyond them; a complete stream takes
        // the rest of its bytes as that unit.
        if (!end && !complete)
            return Answer(Outcome::NeedMore);
        const NalUnit nal{*header, end.value_or(elementaryStream.size())};
        if ((nalHeader & nal::kTypeMask) == nal::kSeiType) {
            // The body starts behind the one-byte NAL header.
            const auto rbsp = RemoveEmulationPrevention(elementaryStream.subspan(nal.start + 1, nal.end - nal.start - 1));
            if (auto payload = RecordingMessage(rbsp))
                return RecordingSeiSearch{Outcome::Found, std::move(*payload)};
        }
        index = nal.end;
    }
}

}  // namespace lumetrak
