#include "ts/RecordingSei.h"

#include <algorithm>
#include <optional>

namespace lumetrak {

namespace {

constexpr std::uint8_t kSeiNalType = 6;
constexpr std::uint8_t kRbspStopBit = 0x80;

using Outcome = RecordingSeiSearch::Outcome;

struct NalUnit {
    std::size_t start;  // the NAL header byte
    std::size_t end;    // one past its last byte
};

// The index behind the next start code prefix 00 00 01 from index on; nothing when none.
std::optional<std::size_t> BehindStartCode(std::span<const std::uint8_t> bytes, std::size_t index)
{
    for (std::size_t i = index; i + 2 < bytes.size(); ++i) {
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1)
            return i + 3;
    }
    return std::nullopt;
}

// Where a NAL unit ends: at the next start code. A stream should never hold 00 00 00 inside a
// unit either; one that does (written without emulation prevention) is read on over it.
std::optional<std::size_t> NalEnd(std::span<const std::uint8_t> bytes, std::size_t from)
{
    const auto behind = BehindStartCode(bytes, from);
    if (!behind)
        return std::nullopt;
    return *behind - 3;
}

bool IsSlice(std::uint8_t nalHeader)
{
    const int type = nalHeader & 0x1F;
    return type >= 1 && type <= 5;
}

// A payload type or size: 0xFF bytes each add 255, the first other byte ends the number.
std::optional<std::size_t> ReadSeiNumber(std::span<const std::uint8_t> rbsp, std::size_t& p)
{
    std::size_t value = 0;
    while (p < rbsp.size() && rbsp[p] == 0xFF) {
        value += 0xFF;
        ++p;
    }
    if (p >= rbsp.size())
        return std::nullopt;
    return value + rbsp[p++];
}

bool IsRecordingUuid(std::span<const std::uint8_t> payload)
{
    return payload.size() >= recording_sei::kUuidBytes && payload[0] == 0x17 && payload[5] == 0x4D && payload[14] == 0x9A;
}

// The messages of one SEI NAL unit in turn; the recording data's, cut to the bytes present.
std::optional<std::vector<std::uint8_t>> RecordingMessage(std::span<const std::uint8_t> rbsp)
{
    std::size_t p = 0;
    while (p < rbsp.size() && !(rbsp[p] == kRbspStopBit && p + 1 == rbsp.size())) {
        const auto type = ReadSeiNumber(rbsp, p);
        const auto size = ReadSeiNumber(rbsp, p);
        if (!type || !size)
            return std::nullopt;
        const std::size_t available = std::min(*size, rbsp.size() - p);
        const auto payload = rbsp.subspan(p, available);
        if (*type == recording_sei::kUserDataPayloadType && IsRecordingUuid(payload))
            return std::vector<std::uint8_t>(payload.begin(), payload.end());
        p += available;
    }
    return std::nullopt;
}

RecordingSeiSearch Answer(Outcome outcome) { return RecordingSeiSearch{outcome, {}}; }

}  // namespace

std::vector<std::uint8_t> RemoveEmulationPrevention(std::span<const std::uint8_t> nal)
{
    std::vector<std::uint8_t> rbsp;
    rbsp.reserve(nal.size());
    int zeros = 0;
    for (const std::uint8_t b : nal) {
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
        const auto header = BehindStartCode(elementaryStream, index);
        if (!header || *header >= elementaryStream.size())
            return Answer(unfinished);
        const std::uint8_t nalHeader = elementaryStream[*header];
        if (IsSlice(nalHeader))
            return Answer(Outcome::Absent);
        const auto end = NalEnd(elementaryStream, *header + 1);
        if (!end && !complete)
            return Answer(Outcome::NeedMore);
        const NalUnit nal{*header, end.value_or(elementaryStream.size())};
        if ((nalHeader & 0x1F) == kSeiNalType) {
            const auto rbsp = RemoveEmulationPrevention(elementaryStream.subspan(nal.start + 1, nal.end - nal.start - 1));
            if (auto payload = RecordingMessage(rbsp))
                return RecordingSeiSearch{Outcome::Found, std::move(*payload)};
        }
        index = nal.end;
    }
}

}  // namespace lumetrak
