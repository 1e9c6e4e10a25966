#include "ts/SequenceParameters.h"

#include <vector>

#include "ts/NalUnits.h"
#include "ts/RecordingSei.h"

namespace lumetrak {

namespace {

// Reads the bits of an RBSP, first bit highest. Reading past the end fails the reader and gives
// 0s: a caller checks Failed() once, after the fields it needs.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool Failed() const { return failed_; }

    std::uint32_t Bits(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 1) | Bit();
        return value;
    }

    bool Flag() { return Bit() != 0; }

    // ue(v): leading zeros, a 1, then as many bits. 32 or more zeros hold no 32-bit value.
    std::uint32_t Unsigned()
    {
        int zeros = 0;
        while (!failed_ && Bit() == 0) {
            if (++zeros >= 32) {
                failed_ = true;
                return 0;
            }
        }
        if (failed_)
            return 0;
        const std::uint64_t value = (std::uint64_t{1} << zeros) - 1 + Bits(zeros);
        return static_cast<std::uint32_t>(value);
    }

    // se(v): 1, -1, 2, -2 ... in the order of ue(v)'s values.
    std::int64_t Signed()
    {
        const std::uint32_t code = Unsigned();
        const auto magnitude = static_cast<std::int64_t>((code + std::uint64_t{1}) / 2);
        return (code & 1) ? magnitude : -magnitude;
    }

private:
    std::uint32_t Bit()
    {
        if (position_ >= bytes_.size() * 8) {
            failed_ = true;
            return 0;
        }
        const std::uint32_t bit = (bytes_[position_ / 8] >> (7 - position_ % 8)) & 1;
        ++position_;
        return bit;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

// Profiles whose sequence parameter sets carry the chroma format, bit depths and scaling lists.
bool HasChromaFormat(std::uint32_t profile)
{
    switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86:
    case 118: case 128: case 138: case 139: case 134: case 135:
        return true;
    default:
        return false;
    }
}

void SkipScalingList(BitReader& bits, int size)
{
    std::int64_t lastScale = 8;
    std::int64_t nextScale = 8;
    for (int j = 0; j < size && !bits.Failed(); ++j) {
        if (nextScale != 0)
            nextScale = (lastScale + bits.Signed() + 256) % 256;
        lastScale = nextScale == 0 ? lastScale : nextScale;
    }
}

// Chroma format, bit depths and scaling lists; false when the values are out of range.
bool SkipChromaFormat(BitReader& bits, SequenceParameters& sequence)
{
    const std::uint32_t chromaFormat = bits.Unsigned();
    if (chromaFormat > 3)
        return false;
    if (chromaFormat == 3)
        sequence.separateColourPlane = bits.Flag();
    bits.Unsigned();  // luma bit depth
    bits.Unsigned();  // chroma bit depth
    bits.Flag();      // lossless transform bypass
    if (!bits.Flag())
        return true;
    const int lists = chromaFormat == 3 ? 12 : 8;
    for (int i = 0; i < lists && !bits.Failed(); ++i) {
        if (bits.Flag())
            SkipScalingList(bits, i < 6 ? 16 : 64);
    }
    return true;
}

// Picture order count fields; false when the cycle is longer than the standard allows.
bool SkipPictureOrderCount(BitReader& bits)
{
    constexpr std::uint32_t kLongestCycle = 255;
    const std::uint32_t type = bits.Unsigned();
    if (type == 0) {
        bits.Unsigned();
        return true;
    }
    if (type != 1)
        return type == 2;
    bits.Flag();
    bits.Signed();
    bits.Signed();
    const std::uint32_t cycle = bits.Unsigned();
    if (cycle > kLongestCycle)
        return false;
    for (std::uint32_t i = 0; i < cycle && !bits.Failed(); ++i)
        bits.Signed();
    return true;
}

// The video usability information up to its clock, the last field the clip's clock reads.
void ReadTiming(BitReader& bits, SequenceParameters& sequence)
{
    constexpr std::uint32_t kExtendedAspectRatio = 255;
    if (bits.Flag() && bits.Bits(8) == kExtendedAspectRatio)
        bits.Bits(32);  // sample aspect ratio width and height
    if (bits.Flag())
        bits.Flag();  // overscan appropriate
    if (bits.Flag()) {
        bits.Bits(4);  // video format, full range
        if (bits.Flag())
            bits.Bits(24);  // colour primaries, transfer, matrix
    }
    if (bits.Flag()) {
        bits.Unsigned();  // chroma sample location, top and bottom fields
        bits.Unsigned();
    }
    if (!bits.Flag())
        return;
    const std::uint32_t units = bits.Bits(32);
    const std::uint32_t scale = bits.Bits(32);
    if (bits.Failed())
        return;
    sequence.numUnitsInTick = units;
    sequence.timeScale = scale;
}

}  // namespace

std::optional<SequenceParameters> ParseSequenceParameters(std::span<const std::uint8_t> rbsp)
{
    constexpr std::uint32_t kMostFrameNumBits = 16;
    BitReader bits(rbsp);
    SequenceParameters sequence;
    const std::uint32_t profile = bits.Bits(8);
    bits.Bits(16);  // constraint flags, level
    bits.Unsigned();  // parameter set id
    if (HasChromaFormat(profile) && !SkipChromaFormat(bits, sequence))
        return std::nullopt;
    sequence.log2MaxFrameNum = bits.Unsigned() + 4;
    if (sequence.log2MaxFrameNum > kMostFrameNumBits || !SkipPictureOrderCount(bits))
        return std::nullopt;
    bits.Unsigned();  // reference frames
    bits.Flag();      // gaps in frame numbers allowed
    bits.Unsigned();  // width and height in macroblocks
    bits.Unsigned();
    sequence.frameMbsOnly = bits.Flag();
    if (!sequence.frameMbsOnly)
        sequence.mbAdaptiveFrameField = bits.Flag();
    bits.Flag();  // direct 8x8 inference
    if (bits.Flag()) {
        for (int edge = 0; edge < 4; ++edge)
            bits.Unsigned();  // cropping
    }
    if (bits.Failed())
        return std::nullopt;
    if (bits.Flag())
        ReadTiming(bits, sequence);
    // A set cut short inside its usability information still says how its pictures are scanned.
    return sequence;
}

std::optional<bool> SliceCodesField(std::span<const std::uint8_t> rbsp, const SequenceParameters& sequence)
{
    BitReader bits(rbsp);
    bits.Unsigned();  // first macroblock
    bits.Unsigned();  // slice type
    bits.Unsigned();  // picture parameter set id
    if (sequence.separateColourPlane)
        bits.Bits(2);
    bits.Bits(static_cast<int>(sequence.log2MaxFrameNum));
    const bool field = !sequence.frameMbsOnly && bits.Flag();
    if (bits.Failed())
        return std::nullopt;
    return field;
}

PictureCoding ReadPictureCoding(std::span<const std::uint8_t> elementaryStream, const std::optional<SequenceParameters>& known)
{
    // A slice header's fields up to its field flag take a few bytes.
    constexpr std::size_t kSliceHeaderBytes = 16;
    PictureCoding coding;
    std::optional<SequenceParameters> sequence = known;
    std::size_t index = 0;
    while (const auto header = nal::BehindStartCode(elementaryStream, index)) {
        if (*header >= elementaryStream.size())
            break;
        const std::uint8_t nalHeader = elementaryStream[*header];
        const std::size_t end = nal::UnitEnd(elementaryStream, *header + 1).value_or(elementaryStream.size());
        const auto body = elementaryStream.subspan(*header + 1, end - *header - 1);
        if (nal::IsSlice(nalHeader)) {
            if (sequence)
                coding.fieldPicture = SliceCodesField(RemoveEmulationPrevention(body.first(std::min(body.size(), kSliceHeaderBytes))), *sequence);
            break;
        }
        if ((nalHeader & nal::kTypeMask) == nal::kSequenceParameterSetType) {
            coding.sequence = ParseSequenceParameters(RemoveEmulationPrevention(body));
            if (coding.sequence)
                sequence = coding.sequence;
        }
        index = end;
    }
    return coding;
}

}  // namespace lumetrak
