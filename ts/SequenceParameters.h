#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace lumetrak {

// What an H.264 sequence parameter set says of the pictures' clock and scanning: the few fields
// the clip's clock needs, read past everything before them.
struct SequenceParameters {
    bool frameMbsOnly = true;             // every picture a frame of frame macroblocks: progressive
    bool mbAdaptiveFrameField = false;    // frames may code macroblock pairs as two fields (MBAFF)
    bool separateColourPlane = false;
    unsigned log2MaxFrameNum = 4;
    // The clock of the video usability information: a tick lasts numUnitsInTick / timeScale
    // seconds, a field's time; a frame lasts two. Both 0 when the stream does not state it.
    std::uint32_t numUnitsInTick = 0;
    std::uint32_t timeScale = 0;

    bool StatesFrameInterval() const { return numUnitsInTick != 0 && timeScale != 0; }
    double FrameInterval() const { return 2.0 * numUnitsInTick / timeScale; }
    // Frame pictures of such a sequence may hold two fields: the video is taken as interlaced.
    bool MayCodeFields() const { return !frameMbsOnly; }
};

// What the start of a picture's elementary stream (NAL units behind start codes) says of its
// coding: the sequence parameter set it carries, and whether its first slice is a field.
struct PictureCoding {
    std::optional<SequenceParameters> sequence;
    // Read from the first slice header with the sequence parameters before it (or those given).
    std::optional<bool> fieldPicture;
};

// A sequence parameter set's bytes behind its NAL header, emulation prevention removed; nothing
// when they end early or hold a value no encoder writes.
std::optional<SequenceParameters> ParseSequenceParameters(std::span<const std::uint8_t> rbsp);

// Whether the slice whose header bytes (behind the NAL header, emulation prevention removed)
// are given codes a field; nothing when the header ends early.
std::optional<bool> SliceCodesField(std::span<const std::uint8_t> rbsp, const SequenceParameters& sequence);

// Reads the NAL units of a picture's elementary stream up to its first slice.
PictureCoding ReadPictureCoding(std::span<const std::uint8_t> elementaryStream,
                                const std::optional<SequenceParameters>& known = std::nullopt);

}  // namespace lumetrak
