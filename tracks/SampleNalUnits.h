#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/ByteReader.h"
#include "tracks/CodedPictures.h"
#include "ts/SequenceParameters.h"

namespace lumetrak {

// One NAL unit of a sample: where its header byte lies, its bytes from there on, its header.
struct SampleNalUnit {
    std::int64_t offset = 0;
    std::uint32_t size = 0;
    std::uint8_t header = 0;
};

// Walks the NAL units of a sample, each behind its big-endian length, reading only their
// lengths and headers. Ends at the sample's end and at a unit that is empty or runs beyond it.
class SampleNalWalk {
public:
    SampleNalWalk(ByteReader& reader, const CodedPicture& picture, int lengthBytes);

    std::optional<SampleNalUnit> Next();

private:
    ByteReader& reader_;
    std::int64_t next_;
    std::int64_t end_;
    int lengthBytes_;
};

// A NAL unit's bytes behind its header, emulation prevention removed, read up to a bound.
std::vector<std::uint8_t> NalUnitPayload(ByteReader& reader, const SampleNalUnit& unit, std::size_t mostBytes);

// The recording-data message of the picture the sample holds: in any SEI NAL unit before its
// first slice, at any place among its messages. Nothing when the picture carries none.
std::optional<std::vector<std::uint8_t>> FindSampleRecordingMessage(ByteReader& reader, const CodedPicture& picture,
                                                                    int lengthBytes);

// What the NAL units before the sample's first slice say of its coding: the sequence parameter
// set it carries, and whether its first slice codes a field (read with that set, or the one
// given).
PictureCoding ReadSampleCoding(ByteReader& reader, const CodedPicture& picture, int lengthBytes,
                               const std::optional<SequenceParameters>& known);

}  // namespace lumetrak
