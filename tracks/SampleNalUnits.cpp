/*
 * Walks the NAL units of one MP4 sample, each framed by a big-endian length field of lengthBytes
 * bytes, reading only each unit's length and header byte until a caller asks for its payload.
 * SampleNalWalk is the shared cursor. FindSampleRecordingMessage uses it to search SEI units for a
 * recording message. ReadSampleCoding uses it to pick up a sequence parameter set and then read
 * the field flag of the first slice. Both stop at the first slice, or after
 * limits::kMostNalUnitsBeforeSlice units.
 */
#include "tracks/SampleNalUnits.h"

#include <algorithm>
#include <array>

#include "core/Limits.h"
#include "ts/NalUnits.h"
#include "ts/RecordingSei.h"

namespace lumetrak {

namespace {

// A slice header's fields up to its field flag take a few bytes.
constexpr std::size_t kSliceHeaderBytes = 16;

}  // namespace

SampleNalWalk::SampleNalWalk(ByteReader& reader, const CodedPicture& picture, int lengthBytes)
    : reader_(reader), next_(picture.offset), end_(picture.offset + picture.size), lengthBytes_(lengthBytes)
{
}

std::optional<SampleNalUnit> SampleNalWalk::Next()
{
    // A unit needs its length field plus at least its one header byte, so a remainder of
    // lengthBytes or less ends the walk.
    if (end_ - next_ <= lengthBytes_)
        return std::nullopt;
    std::array<std::uint8_t, 4> field{};
    reader_.Seek(next_);
    if (reader_.Read(field.data(), static_cast<std::size_t>(lengthBytes_)) != static_cast<std::size_t>(lengthBytes_))
        return std::nullopt;
    std::int64_t length = 0;
    // Big-endian assembly: with 4 length bytes 00 00 01 2C, length becomes 300.
    for (int i = 0; i < lengthBytes_; ++i)
        length = (length << 8) | field[static_cast<std::size_t>(i)];
    const std::int64_t start = next_ + lengthBytes_;
    if (length == 0 || length > end_ - start) {
        // Moving next_ to the end makes every later call return nothing, so a bad length ends the
        // whole walk.
        next_ = end_;
        return std::nullopt;
    }
    std::uint8_t header = 0;
    reader_.Seek(start);
    if (reader_.Read(&header, 1) != 1)
        return std::nullopt;
    next_ = start + length;
    return SampleNalUnit{start, static_cast<std::uint32_t>(length), header};
}

std::vector<std::uint8_t> NalUnitPayload(ByteReader& reader, const SampleNalUnit& unit, std::size_t mostBytes)
{
    // unit.size is at least 1 because Next rejects zero lengths, so size - 1 payload bytes sit
    // behind the header; a short read shrinks the buffer to what was read.
    std::vector<std::uint8_t> bytes(std::min<std::size_t>(unit.size - 1, mostBytes));
    reader.Seek(unit.offset + 1);
    bytes.resize(reader.Read(bytes.data(), bytes.size()));
    return RemoveEmulationPrevention(bytes);
}

std::optional<std::vector<std::uint8_t>> FindSampleRecordingMessage(ByteReader& reader, const CodedPicture& picture,
                                                                    int lengthBytes)
{
    SampleNalWalk walk(reader, picture, lengthBytes);
    for (int n = 0; n < limits::kMostNalUnitsBeforeSlice; ++n) {
        const std::optional<SampleNalUnit> unit = walk.Next();
        // Only units before the first slice are searched; an SEI after a slice is never examined.
        if (!unit || nal::IsSlice(unit->header))
            return std::nullopt;
        if ((unit->header & nal::kTypeMask) != nal::kSeiType)
            continue;
        if (auto message = RecordingMessage(NalUnitPayload(reader, *unit, limits::kMostHeaderNalBytes)))
            return message;
    }
    return std::nullopt;
}

PictureCoding ReadSampleCoding(ByteReader& reader, const CodedPicture& picture, int lengthBytes,
                               const std::optional<SequenceParameters>& known)
{
    PictureCoding coding;
    // Starts from the given set; an SPS carried in the sample replaces it, so the slice is read
    // with the latest one.
    std::optional<SequenceParameters> sequence = known;
    SampleNalWalk walk(reader, picture, lengthBytes);
    for (int n = 0; n < limits::kMostNalUnitsBeforeSlice; ++n) {
        const std::optional<SampleNalUnit> unit = walk.Next();
        if (!unit)
            break;
        if (nal::IsSlice(unit->header)) {
            if (sequence)
                coding.fieldPicture = SliceCodesField(NalUnitPayload(reader, *unit, kSliceHeaderBytes), *sequence);
            break;
        }
        if ((unit->header & nal::kTypeMask) == nal::kSequenceParameterSetType) {
            coding.sequence = ParseSequenceParameters(NalUnitPayload(reader, *unit, limits::kMostHeaderNalBytes));
            if (coding.sequence)
                sequence = coding.sequence;
        }
    }
    return coding;
}

}  // namespace lumetrak
