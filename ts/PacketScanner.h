#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "core/ClipSession.h"
#include "ts/PictureIndex.h"
#include "ts/TransportPacket.h"

namespace lumetrak {

// What the scans learn of the stream during detection and keep across refreshes.
struct StreamTiming {
    static constexpr std::int32_t kFieldCoded = 0x01;  // bit of streamFlags

    // The first timestamp read: every later one is counted from it, across a wrap of the counter.
    std::optional<std::int64_t> referenceTicks;
    double clipStartTime = 0.0;  // seconds, time of frame 0
    double previousPictureTime = 0.0;  // timestamp of the last video PES start visited
    double pictureInterval = 2.0;  // smallest gap seen between picture timestamps
    std::uint32_t pesStartCount = 0;
    std::uint32_t packetsPerPicture = 0;  // estimate, corrected by what the seeks measure
    std::int32_t streamFlags = 0;

    bool FieldCoded() const { return (streamFlags & kFieldCoded) != 0; }
    // A skip of the scans, in packets, made no longer than a part of the clip's smallest pictures:
    // at camcorder bitrates (hundreds of packets a picture) the skip itself, at low bitrates a
    // quarter of a picture, and none before the pictures have been measured.
    std::int64_t SkipWithinPicture(std::int64_t packets) const;
    // A timestamp counted on from the first one read, across a wrap of the counter.
    std::int64_t Unwrapped(std::int64_t ticks);
    // Seconds of a timestamp in ticks, unwrapped from the first one read.
    double Seconds(std::int64_t ticks);
};

// The last I and P pictures met.
struct PictureMarks {
    std::int64_t iPacketIndex = 0;
    std::int64_t pPacketIndex = 0;
    double iPictureTime = 0.0;
    double pPictureTime = 0.0;
    std::uint8_t lastPictureType = 0;
    std::int64_t reachedPacketIndex = 0;  // the picture the last seek stopped at
};

// The search for the recording-data SEI at the picture a scan stopped at.
struct MetadataSearch {
    // Bits of metadataFoundAt: the kinds of picture recording data was found at.
    static constexpr std::int32_t kAtIPictures = 0x01;
    static constexpr std::int32_t kAtPPictures = 0x02;
    static constexpr std::int32_t kAtIAndPPictures = kAtIPictures | kAtPPictures;

    // The recording-data message of that picture (payload, emulation prevention removed); empty
    // when it carries none.
    std::vector<std::uint8_t> recordingPayload;
    std::int32_t metadataFoundAt = 0;

    bool FoundAtP() const { return (metadataFoundAt & kAtPPictures) != 0; }
    bool FoundAtPOnly() const { return metadataFoundAt == kAtPPictures; }
    bool FoundAtIAndP() const { return metadataFoundAt == kAtIAndPPictures; }
};

// A picture's PES start as a walk over the stream meets it.
struct PictureStart {
    std::int64_t blockIndex = 0;
    std::int64_t presentationTicks = 0;  // 90 kHz, counted on from the first timestamp read
    double presentationTime = 0.0;  // seconds, unwrapped
    std::int64_t decodingTicks = 0;
    double decodingTime = 0.0;
    std::uint8_t code = 0;  // picture type of its delimiter, 0 when none was found
};

// Reads a camcorder transport stream block by block: picture timestamps, access-unit delimiters,
// and the recording-data SEI of the picture it stops at. One buffer of one block is reused for
// every read; the start of a picture's elementary stream is gathered apart, up to a bound. Every
// picture start it meets goes into the clip's picture index, with whether the picture before it
// was met with nothing unread between, and whether it carries recording data once that is read.
class PacketScanner {
public:
    explicit PacketScanner(ClipSession& session) : session_(session) {}

    // Detection's scan: reads forward over the clip's start to the next picture of the wanted
    // type (kIPicture or kPPicture), measuring the stream on the way. Returns the code of the
    // last delimiter handled, 0 if none.
    std::uint8_t ScanToPicture(std::uint8_t wantedType);
    void SkipPackets(std::int64_t count);
    // Reads forward to the next video picture that carries a timestamp, without skips, over at
    // most the blocks given; nothing at the end of the clip, where the sync byte is lost or
    // beyond the bound.
    std::optional<PictureStart> NextPicture(std::int64_t mostBlocks = std::numeric_limits<std::int64_t>::max());
    // Reads the recording data of the picture whose PES start the buffer holds, from the
    // following video packets as far as needed; the cursor ends behind the packets read. True
    // when the picture carries recording data.
    bool ReadRecordingData();
    // The start of the elementary stream of the picture whose PES start the buffer holds, its
    // parameter sets and SEI messages, up to a bound; the cursor ends behind the packets read.
    std::vector<std::uint8_t> ReadPictureHead();
    // The last picture decoded before the block that the test accepts, looked for in stretches
    // reaching back twice as far each time; nothing when the clip has none before it.
    std::optional<PictureStart> LastPictureBefore(std::int64_t blockIndex,
                                                  const std::function<bool(const PictureStart&)>& accepts);
    // Positions on the block of the given index and reads it; false when it is no video PES start.
    bool ReturnToPicture(std::int64_t blockIndex);
    // The picture decoded after the one that starts at the block, read from the block behind it.
    std::optional<PictureStart> NextPictureAfter(std::int64_t pictureBlock);

    void ResetForDetection();
    void FreePacketBuffer();
    std::int64_t BlockIndexOfLastRead() const;

    // How the file lays its packets out; a camcorder's 192-byte packets until told otherwise.
    const PacketLayout& Layout() const { return layout_; }
    void UseLayout(const PacketLayout& layout) { layout_ = layout; }

    // What the scans have learnt of the stream, and where they stopped.
    const StreamTiming& Timing() const { return timing_; }
    const PictureMarks& Marks() const { return marks_; }
    const MetadataSearch& Search() const { return search_; }
    // The pictures the reads of this clip have met.
    static PictureStart Indexed(const IndexedPicture& picture);
    const PictureIndex& Index() const { return index_; }
    PictureIndex& Index() { return index_; }

    // The stream's own clock, once read: the interval of its pictures and whether each is a field.
    void TakeClock(double pictureInterval, bool fieldCoded);
    // The packets a picture occupies on average, as detection, the seek or a measured GOP found
    // it; kept between 1 and what 32 bits hold, so no jump freezes and none overflows.
    void EstimatePacketsPerPicture(double packets);
    // The stream's I pictures carry recording data, as detection found among its first pictures.
    void NoteRecordingDataAtIPictures() { search_.metadataFoundAt = MetadataSearch::kAtIPictures; }
    // The picture a seek settled on becomes the last I or P picture met.
    void MarkReached(std::int64_t blockIndex, double presentationTime, std::uint8_t code);
    // The recording-data message of the picture reached, handed over; the scanner keeps none.
    std::vector<std::uint8_t> TakeRecordingPayload() { return std::move(search_.recordingPayload); }
    // Takes the bytes given as the block just read, as if the file held them there.
    void HoldBlock(std::span<const std::uint8_t> block);

private:
    struct ScanRun;

    bool ReadBlock();
    void NoteBlockRead(std::int64_t blockIndex);
    void NotePictureStart(const PictureStart& start);
    void NoteRecordingData(bool present);
    void ScanPtsOnly(ScanRun& run);
    void ScanPtsAndDts(ScanRun& run);
    void HandlePicture(ScanRun& run, std::uint8_t code);
    void HandlePPicture(ScanRun& run);
    void HandleIPicture(ScanRun& run);
    void SearchMetadata(std::int32_t foundAtBit);
    std::vector<std::uint8_t> ElementaryStreamInBuffer() const;
    bool AppendNextVideoPayload(std::vector<std::uint8_t>& elementaryStream);
    void RestoreBlockSize();
    std::size_t BlockBytes() const { return static_cast<std::size_t>(layout_.blockBytes); }

    ClipSession& session_;
    PacketLayout layout_;
    std::vector<std::uint8_t> packetBuffer_;
    StreamTiming timing_;
    PictureMarks marks_;
    MetadataSearch search_;
    PictureIndex index_;
    // The picture start read last, while every block read since followed the one before it.
    std::optional<std::int64_t> lastPictureBlock_;
    std::int64_t nextBlockInTurn_ = -1;
    std::int64_t heldBlock_ = -1;  // the block the buffer holds
};

}  // namespace lumetrak
