#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/ClipSource.h"

namespace lumetrak {

// Whether a picture carries the camera's recording data, once its SEI messages were read.
enum class RecordingDataPresence : std::uint8_t { Unknown, Present, Absent };

// A picture start as the index gives it back: timestamps in 90 kHz ticks, counted on from the
// stream's first one.
struct IndexedPicture {
    std::int64_t blockIndex = 0;
    std::int64_t presentationTicks = 0;
    std::int64_t decodingTicks = 0;
    std::uint8_t code = 0;  // picture type of its delimiter, 0 when none was found
    RecordingDataPresence data = RecordingDataPresence::Unknown;
};

// The video packets and pictures of a GOP counted once: its bitrate costs nothing the next time.
struct CountedGop {
    std::int64_t firstBlock = 0;  // the GOP's I picture
    std::int64_t endBlock = 0;  // the next GOP's I picture, or the end of the clip
    std::int64_t videoPackets = 0;
    std::int32_t pictures = 0;
    std::int64_t smallestGap = 0;  // ticks between the nearest two timestamps
};

// What the seeks, the bitrate measurements and the scans of one clip met: where each picture
// starts, its timestamps and type, whether it carries recording data, and which pictures follow
// one another in decoding order with none between. A refresh near a place visited before finds
// its pictures here instead of in the file. Held while the file keeps its size and modification
// time; a few bytes a picture, up to a bound beyond which it starts afresh.
class PictureIndex {
public:
    // Pictures held at most: hours of 50i field pictures, within 3 MiB.
    static constexpr std::size_t kMostPictures = std::size_t{1} << 18;
    static constexpr std::size_t kMostGops = 4096;

    // Drops everything when the file is no longer the one the index was filled from.
    void KeepFor(const FileStamp& stamp);
    // Two pictures whose decoding timestamps are this far apart (within the muxer's rounding)
    // follow one another; 0 where the timestamps cannot tell.
    void TakePictureInterval(double pictureIntervalTicks) { intervalTicks_ = pictureIntervalTicks; }
    bool TimestampsTellFollowers() const { return intervalTicks_ > 0.0; }
    void Clear();
    // Drops the pictures, keeping the GOPs counted.
    void ClearPictures();

    // A picture met; previousBlock is the picture start read just before it where nothing lay
    // unread between the two.
    void Note(const IndexedPicture& picture, std::optional<std::int64_t> previousBlock = std::nullopt);
    void NoteRecordingData(std::int64_t blockIndex, bool present);

    std::optional<IndexedPicture> At(std::int64_t blockIndex) const;
    // The picture decoded just after (before) the one at the block, where the index knows it.
    std::optional<IndexedPicture> Successor(std::int64_t blockIndex) const;
    std::optional<IndexedPicture> Predecessor(std::int64_t blockIndex) const;
    // The nearest picture held before a block.
    std::optional<IndexedPicture> LastBefore(std::int64_t blockIndex) const;
    // The last picture held whose decoding timestamp is at most the ticks given, and the first
    // after it.
    std::optional<IndexedPicture> LastDecodedBy(std::int64_t ticks) const;
    std::optional<IndexedPicture> FirstDecodedAfter(std::int64_t ticks) const;
    // The packets pictures of a type took on average, among those whose end the index knows.
    std::optional<std::int64_t> AveragePicturePackets(std::uint8_t code) const;

    void NoteGop(const CountedGop& gop);
    // The GOP counted before that holds the block.
    std::optional<CountedGop> GopHolding(std::int64_t blockIndex) const;

private:
    // One picture in twelve bytes: its block, its presentation time from the first timestamp,
    // the time from its decoding to its presentation, its type and what is known of it.
    struct Entry {
        std::uint32_t blockIndex;
        std::int32_t presentationTicks;
        std::uint16_t decodingLead;
        std::uint8_t code;
        std::uint8_t flags;
    };
    static constexpr std::uint8_t kFollowsPrevious = 0x01;
    static constexpr std::uint8_t kDataKnown = 0x02;
    static constexpr std::uint8_t kDataPresent = 0x04;

    std::optional<Entry> Packed(const IndexedPicture& picture) const;
    IndexedPicture Unpacked(const Entry& entry) const;
    std::vector<Entry>::const_iterator Find(std::int64_t blockIndex) const;
    bool OneIntervalApart(const Entry& earlier, const Entry& later) const;
    static std::int64_t DecodingTicks(const Entry& entry);
    void LinkNeighbours(std::vector<Entry>::iterator entry, bool followedPrevious);
    void MeasurePicture(const Entry& picture, const Entry& next);

    std::optional<FileStamp> stamp_;
    std::int64_t firstTicks_ = 0;  // timestamps are held from the first picture's on
    double intervalTicks_ = 0.0;
    std::vector<Entry> entries_;  // in block order, which is decoding order
    // Packets of the pictures whose end is known, and how many they are, by picture code.
    std::array<std::int64_t, 256> measuredPackets_{};
    std::array<std::int32_t, 256> measuredPictures_{};
    std::vector<CountedGop> gops_;
};

}  // namespace lumetrak
