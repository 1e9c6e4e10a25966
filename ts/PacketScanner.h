#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ClipSession.h"

namespace lumetrak {

// Told of each candidate picture while seeking; answers whether it moved the stream.
class SeekRefiner {
public:
    virtual ~SeekRefiner() = default;
    virtual bool RefineSeek(std::uint8_t pictureType, double pictureTime, double& previousDifference) = 0;
};

// The recording-data SEI, counted from its payload-size byte: the camera's UUID, whose 1st, 6th
// and 15th bytes are checked, then the count of tag entries.
namespace recording_sei {
inline constexpr std::size_t kUuidFirst = 1;
inline constexpr std::size_t kUuidSixth = 6;
inline constexpr std::size_t kUuidFifteenth = 15;
inline constexpr std::size_t kEntryCountOffset = 21;
}  // namespace recording_sei

// What the scans learn of the stream during detection and keep across refreshes.
struct StreamTiming {
    static constexpr std::int32_t kFieldCoded = 0x01;  // bit of streamFlags

    double clipStartTime = 0.0;  // seconds, time of frame 0
    double previousPictureTime = 0.0;  // timestamp of the last video PES start visited
    double pictureInterval = 2.0;  // smallest gap seen between picture timestamps
    std::uint32_t pesStartCount = 0;
    std::uint32_t packetsPerPicture = 0;  // estimate, corrected by the seek
    std::int32_t streamFlags = 0;

    bool FieldCoded() const { return (streamFlags & kFieldCoded) != 0; }
};

// The last I and P pictures met.
struct PictureMarks {
    std::int64_t iPacketIndex = 0;
    std::int64_t pPacketIndex = 0;
    double iPictureTime = 0.0;
    double pPictureTime = 0.0;
    std::uint8_t lastPictureType = 0;
};

// The search for the recording-data SEI in the packet buffer.
struct MetadataSearch {
    // Bits of metadataFoundAt: the kinds of picture recording data was found at.
    static constexpr std::int32_t kAtIPictures = 0x01;
    static constexpr std::int32_t kAtPPictures = 0x02;
    static constexpr std::int32_t kAtIAndPPictures = kAtIPictures | kAtPPictures;

    std::uint32_t parseIndex = 0;
    std::uint32_t metadataOffset = 0;  // index of the SEI payload-size byte; 0 = none
    std::int32_t startCodeState = 0;
    bool metadataSeiSeen = false;
    std::int32_t metadataFoundAt = 0;

    bool FoundAtP() const { return (metadataFoundAt & kAtPPictures) != 0; }
    bool FoundAtPOnly() const { return metadataFoundAt == kAtPPictures; }
    bool FoundAtIAndP() const { return metadataFoundAt == kAtIAndPPictures; }
};

// Reads a camcorder transport stream block by block: picture timestamps, access-unit delimiters,
// and the recording-data SEI of the picture it stops at. One buffer of one block is reused for
// every read; it grows only while an SEI payload is continued from following packets.
class PacketScanner {
public:
    explicit PacketScanner(ClipSession& session) : session_(session) {}

    // Reads forward to the next picture of the wanted type (kIPicture or kPPicture). Before the
    // clip is recognised it measures the stream; afterwards it lets the refiner correct the jump
    // at each candidate picture. Returns the code of the last delimiter handled, 0 if none.
    std::uint8_t ScanToPicture(std::uint8_t wantedType, SeekRefiner* refiner = nullptr);
    void SkipPackets(std::int64_t count);
    std::uint32_t FindMetadataSei();
    std::uint32_t NextVideoContinuation();
    std::size_t AppendContinuation(std::size_t bytesNeeded);

    void ResetForDetection();
    void FreePacketBuffer() { packetBuffer.clear(); packetBuffer.shrink_to_fit(); }
    std::int64_t BlockIndexOfLastRead() const;

    std::vector<std::uint8_t> packetBuffer;
    StreamTiming timing;
    PictureMarks marks;
    MetadataSearch search;

private:
    struct ScanRun;
    enum class Matcher : std::int32_t;

    bool ReadBlock();
    void ScanPtsOnly(ScanRun& run);
    void ScanPtsAndDts(ScanRun& run);
    void HandlePicture(ScanRun& run, std::uint8_t code);
    void HandlePPicture(ScanRun& run);
    void HandleIPicture(ScanRun& run);
    void SearchMetadata(std::int32_t foundAtBit);
    bool MetadataUuidAt(std::size_t sizeIndex) const;
    std::uint8_t BufferAt(std::size_t index) const;
    void RestoreBlockSize();

    ClipSession& session_;
};

}  // namespace lumetrak
