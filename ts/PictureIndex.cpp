/*
 * Keeps a compact, block-sorted record of the picture starts that one clip's readers met, so later
 * seeks and bitrate measurements can answer from memory. Note packs each picture into a
 * twelve-byte Entry whose offsets count from the first picture's presentation time, and inserts it
 * by block. It marks an entry as following its predecessor when the reader walked straight from
 * one to the other, or when their decoding timestamps are one picture interval apart. Each new
 * link adds the earlier picture's packet span to per-type totals, which AveragePicturePackets
 * divides. KeepFor must get the file's stamp, so that a changed file empties everything, GOP
 * counts included.
 */
#include "ts/PictureIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ts/TransportPacket.h"

namespace lumetrak {

void PictureIndex::KeepFor(const FileStamp& stamp)
{
    // An equal stamp keeps everything; with no stamp held or a different one, pictures and GOPs
    // are cleared before the new stamp is adopted.
    if (stamp_ && *stamp_ == stamp)
        return;
    Clear();
    stamp_ = stamp;
}

void PictureIndex::Clear()
{
    ClearPictures();
    // Swapping with an empty vector releases the storage, which clear() may keep.
    std::vector<CountedGop>().swap(gops_);
}

void PictureIndex::ClearPictures()
{
    std::vector<Entry>().swap(entries_);
    // The per-type totals were measured from the entries and go with them; GOPs survive here.
    measuredPackets_.fill(0);
    measuredPictures_.fill(0);
}

std::optional<PictureIndex::Entry> PictureIndex::Packed(const IndexedPicture& picture) const
{
    // Example: with firstTicks_ 90000, a presentation of 93600 and a decoding of 90000 give offset
    // 3600 and lead 3600.
    const std::int64_t presentation = picture.presentationTicks - firstTicks_;
    const std::int64_t lead = picture.presentationTicks - picture.decodingTicks;
    // Pictures the twelve bytes cannot hold are left out: the seek reads them from the file.
    if (picture.blockIndex < 0 || picture.blockIndex > std::numeric_limits<std::uint32_t>::max() ||
        presentation < std::numeric_limits<std::int32_t>::min() || presentation > std::numeric_limits<std::int32_t>::max() ||
        lead < 0 || lead > std::numeric_limits<std::uint16_t>::max())
        return std::nullopt;
    // kDataKnown alone means Absent, both bits mean Present, neither means Unknown;
    // kFollowsPrevious is left for Note to decide.
    std::uint8_t flags = 0;
    if (picture.data != RecordingDataPresence::Unknown)
        flags |= kDataKnown;
    if (picture.data == RecordingDataPresence::Present)
        flags |= kDataPresent;
    return Entry{static_cast<std::uint32_t>(picture.blockIndex), static_cast<std::int32_t>(presentation),
                 static_cast<std::uint16_t>(lead), picture.code, flags};
}

IndexedPicture PictureIndex::Unpacked(const Entry& entry) const
{
    IndexedPicture picture;
    picture.blockIndex = entry.blockIndex;
    // firstTicks_ changes only while entries_ is empty, so every held entry shares this base.
    picture.presentationTicks = firstTicks_ + entry.presentationTicks;
    picture.decodingTicks = picture.presentationTicks - entry.decodingLead;
    picture.code = entry.code;
    // Without kDataKnown, data keeps the default of Unknown.
    if ((entry.flags & kDataKnown) != 0)
        picture.data = (entry.flags & kDataPresent) != 0 ? RecordingDataPresence::Present : RecordingDataPresence::Absent;
    return picture;
}

std::int64_t PictureIndex::DecodingTicks(const Entry& entry)
{
    // Relative to firstTicks_; widening first keeps offset minus lead from wrapping.
    return std::int64_t{entry.presentationTicks} - entry.decodingLead;
}

std::vector<PictureIndex::Entry>::const_iterator PictureIndex::Find(std::int64_t blockIndex) const
{
    // The first entry at or after the block, or end; callers compare blocks to tell a hit from an
    // insertion point.
    return std::lower_bound(entries_.begin(), entries_.end(), blockIndex,
                            [](const Entry& entry, std::int64_t block) { return std::int64_t{entry.blockIndex} < block; });
}

// Decoding timestamps rise by one picture interval a picture: where two pictures are that far
// apart, none lies between them.
bool PictureIndex::OneIntervalApart(const Entry& earlier, const Entry& later) const
{
    // Without a positive interval, only the reader's walks link pictures.
    if (!(intervalTicks_ > 0.0))
        return false;
    const auto gap = static_cast<double>(DecodingTicks(later) - DecodingTicks(earlier));
    // With an interval of 3600, decoding offsets 0 and 3600 match exactly.
    return std::fabs(gap - intervalTicks_) <= kTimestampRoundingTicks / 2.0;
}

// Links the entry with its neighbours where their timestamps tell they follow one another, and
// measures the pictures whose end that tells.
void PictureIndex::LinkNeighbours(std::vector<Entry>::iterator entry, bool followedPrevious)
{
    const auto next = entry + 1;
    // Read before any change, so a link made here is not taken for an old one.
    const bool nextFollowed = next != entries_.end() && (next->flags & kFollowsPrevious) != 0;
    // Measuring only when the bit was just set keeps a picture noted twice from being counted
    // twice.
    if (entry != entries_.begin() && !followedPrevious && (entry->flags & kFollowsPrevious) != 0)
        MeasurePicture(*(entry - 1), *entry);
    if (next != entries_.end() && !nextFollowed && OneIntervalApart(*entry, *next)) {
        next->flags |= kFollowsPrevious;
        MeasurePicture(*entry, *next);
    }
}

void PictureIndex::MeasurePicture(const Entry& picture, const Entry& next)
{
    // A saturated count stops the totals, so the count cannot overflow.
    if (measuredPictures_[picture.code] == std::numeric_limits<std::int32_t>::max())
        return;
    // The span runs from this picture's start to the next one's: blocks 100 and 130 count 30.
    measuredPackets_[picture.code] += std::int64_t{next.blockIndex} - picture.blockIndex;
    ++measuredPictures_[picture.code];
}

void PictureIndex::Note(const IndexedPicture& picture, std::optional<std::int64_t> previousBlock)
{
    // At the bound the pictures start afresh; the GOPs and the stamp stay.
    if (entries_.size() >= kMostPictures)
        ClearPictures();
    if (entries_.empty())
        firstTicks_ = picture.presentationTicks;
    const std::optional<Entry> packed = Packed(picture);
    if (!packed)
        return;
    // Turns Find's const iterator into a mutable one by its distance from the start.
    auto place = entries_.begin() + (Find(picture.blockIndex) - entries_.cbegin());
    // An existing block keeps its timestamps and type, and takes only newly known data presence.
    if (place == entries_.end() || place->blockIndex != packed->blockIndex) {
        // A picture between two others: what followed the earlier one is this one now.
        if (place != entries_.end())
            place->flags &= static_cast<std::uint8_t>(~kFollowsPrevious);
        place = entries_.insert(place, *packed);
    } else if ((packed->flags & kDataKnown) != 0) {
        place->flags = static_cast<std::uint8_t>((place->flags & kFollowsPrevious) | packed->flags);
    }
    // Captured before linking, for LinkNeighbours to tell a new link from an old one.
    const bool followed = (place->flags & kFollowsPrevious) != 0;
    // A walk links only when the entry just before is the block read last, so that no indexed
    // picture lies between them.
    const bool walkedFrom = previousBlock && place != entries_.begin() && (place - 1)->blockIndex == *previousBlock;
    if (walkedFrom || (place != entries_.begin() && OneIntervalApart(*(place - 1), *place)))
        place->flags |= kFollowsPrevious;
    LinkNeighbours(place, followed);
}

void PictureIndex::NoteRecordingData(std::int64_t blockIndex, bool present)
{
    const auto found = Find(blockIndex);
    // Unnoted blocks are ignored; the link bit is kept while the data bits are replaced.
    if (found == entries_.end() || found->blockIndex != blockIndex)
        return;
    Entry& entry = entries_[static_cast<std::size_t>(found - entries_.cbegin())];
    entry.flags = static_cast<std::uint8_t>((entry.flags & kFollowsPrevious) | kDataKnown | (present ? kDataPresent : 0));
}

std::optional<IndexedPicture> PictureIndex::At(std::int64_t blockIndex) const
{
    const auto found = Find(blockIndex);
    if (found == entries_.end() || found->blockIndex != blockIndex)
        return std::nullopt;
    return Unpacked(*found);
}

std::optional<IndexedPicture> PictureIndex::Successor(std::int64_t blockIndex) const
{
    const auto found = Find(blockIndex);
    if (found == entries_.end() || found->blockIndex != blockIndex)
        return std::nullopt;
    const auto next = found + 1;
    // An unlinked next entry may have unseen pictures before it.
    if (next == entries_.end() || (next->flags & kFollowsPrevious) == 0)
        return std::nullopt;
    return Unpacked(*next);
}

std::optional<IndexedPicture> PictureIndex::Predecessor(std::int64_t blockIndex) const
{
    const auto found = Find(blockIndex);
    // The link bit sits on the later entry, so the found entry's own bit tells.
    if (found == entries_.end() || found->blockIndex != blockIndex || found == entries_.begin() ||
        (found->flags & kFollowsPrevious) == 0)
        return std::nullopt;
    return Unpacked(*(found - 1));
}

std::optional<IndexedPicture> PictureIndex::LastBefore(std::int64_t blockIndex) const
{
    const auto found = Find(blockIndex);
    // The entry before Find's result is the nearest one strictly before the block.
    if (found == entries_.begin())
        return std::nullopt;
    return Unpacked(*(found - 1));
}

std::optional<IndexedPicture> PictureIndex::LastDecodedBy(std::int64_t ticks) const
{
    // upper_bound relies on block order also being decoding order.
    const std::int64_t from = ticks - firstTicks_;
    const auto after = std::upper_bound(entries_.begin(), entries_.end(), from,
                                        [](std::int64_t t, const Entry& entry) { return t < DecodingTicks(entry); });
    // Offsets 0, 3600 and 7200 with from = 5000 give the 3600 entry; a from below 0 gives nothing.
    if (after == entries_.begin())
        return std::nullopt;
    return Unpacked(*(after - 1));
}

std::optional<IndexedPicture> PictureIndex::FirstDecodedAfter(std::int64_t ticks) const
{
    const std::int64_t from = ticks - firstTicks_;
    const auto after = std::upper_bound(entries_.begin(), entries_.end(), from,
                                        [](std::int64_t t, const Entry& entry) { return t < DecodingTicks(entry); });
    // Same offsets with from = 3600 give 7200.
    if (after == entries_.end())
        return std::nullopt;
    return Unpacked(*after);
}

std::optional<std::int64_t> PictureIndex::AveragePicturePackets(std::uint8_t code) const
{
    if (measuredPictures_[code] <= 0)
        return std::nullopt;
    // Truncates: 100 packets over 3 pictures give 33.
    return measuredPackets_[code] / measuredPictures_[code];
}

void PictureIndex::NoteGop(const CountedGop& gop)
{
    // A GOP starting inside one already counted is not added again.
    if (GopHolding(gop.firstBlock))
        return;
    // At the bound, every counted GOP is dropped first.
    if (gops_.size() >= kMostGops)
        gops_.clear();
    gops_.push_back(gop);
}

std::optional<CountedGop> PictureIndex::GopHolding(std::int64_t blockIndex) const
{
    const auto found = std::find_if(gops_.begin(), gops_.end(), [blockIndex](const CountedGop& gop) {
        // Half-open: the next GOP's first block is not in this one; the earliest GOP added wins.
        return gop.firstBlock <= blockIndex && blockIndex < gop.endBlock;
    });
    if (found == gops_.end())
        return std::nullopt;
    return *found;
}

}  // namespace lumetrak
