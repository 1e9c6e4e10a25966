#pragma once

#include <cstdint>

namespace lumetrak {

// Where an XAVC clip keeps what each frame needs: the metadata track's chunk offsets (one chunk
// of fixed-size records per GOP) and the video track's sample sizes; and the frame positioned.
struct XavcTables {
    std::uint32_t xavcSamplesPerChunk = 0;
    std::uint32_t xavcRecordSize = 0;
    std::uint32_t xavcChunkCount = 0;
    std::int64_t xavcChunkOffsetTable = 0;  // file offset of the first 32-bit chunk offset
    std::int64_t xavcVideoSizeTable = 0;  // file offset of the first 32-bit video sample size
    std::uint32_t xavcFrameCount = 0;
    std::uint32_t xavcChunkIndex = 0;
    std::uint32_t xavcSampleInChunk = 0;
    std::uint32_t xavcCurrentFrame = 0;

    // Splits the frame number into its chunk and its place in the chunk; false when the clip
    // has no such frame. A frame past the video's last has no record either, even where the
    // last chunk would leave room for it.
    bool PositionFrame(std::int32_t frame)
    {
        if (frame < 0 || xavcSamplesPerChunk == 0 || static_cast<std::uint32_t>(frame) >= xavcFrameCount)
            return false;
        xavcCurrentFrame = static_cast<std::uint32_t>(frame);
        xavcChunkIndex = xavcCurrentFrame / xavcSamplesPerChunk;
        xavcSampleInChunk = xavcCurrentFrame % xavcSamplesPerChunk;
        return xavcChunkIndex < xavcChunkCount;
    }
};

}  // namespace lumetrak
