#include "ts/PacketScanner.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Limits.h"
#include "ts/RecordingSei.h"
#include "ts/TransportPacket.h"

namespace lumetrak {

namespace {

constexpr std::size_t kLargestBlock = limits::kPacketSize;

// Packets passed over after a picture that is of no use to the current scan.
constexpr std::int64_t kSkipAfterPtsOnlyDetecting = 25;
constexpr std::int64_t kSkipAfterBPicture = 50;
constexpr std::int64_t kSkipAfterPFieldCoded = 27;
constexpr std::int64_t kSkipAfterPFrameCoded = 150;
// Detection gives up at the first PTS-only PES start after this many.
constexpr std::uint32_t kDetectionPesLimit = 27;


}  // namespace

// State of one ScanToPicture call. result is the last delimiter code handled, pRun counts P
// pictures met in a row, t is the current PES start's time in seconds, and blocksLeft bounds the
// blocks read (skipped blocks and gathered payload packets are not counted).
struct PacketScanner::ScanRun {
    std::uint8_t wanted = 0;
    std::uint8_t result = 0;
    bool stop = false;
    bool anyStartCode = false;
    int pRun = 0;
    double t = 0.0;
    std::int64_t blocksLeft = limits::kDetectionScanPackets;
};

// Example: at 600 packets a picture the cap is 150, so a skip of 50 stays 50; at 40 packets the
// cap is 10; before any measurement it is 0.
std::int64_t StreamTiming::SkipWithinPicture(std::int64_t packets) const
{
    return std::min<std::int64_t>(packets, packetsPerPicture / 4);
}

std::int64_t StreamTiming::Unwrapped(std::int64_t ticks)
{
    if (!referenceTicks)
        referenceTicks = ticks;
    return *referenceTicks + TicksSince(*referenceTicks, ticks);
}

double StreamTiming::Seconds(std::int64_t ticks)
{
    return static_cast<double>(Unwrapped(ticks)) / kPtsTicksPerSecond;
}

void PacketScanner::ResetForDetection()
{
    timing_ = StreamTiming{};
    marks_ = PictureMarks{};
    search_ = MetadataSearch{};
    index_.Clear();
    lastPictureBlock_.reset();
}

void PacketScanner::FreePacketBuffer()
{
    // The file may change before the next refresh: nothing read now follows what is read then.
    lastPictureBlock_.reset();
    // With no held block, NoteRecordingData notes nothing to the index until the next ReadBlock.
    heldBlock_ = -1;
    packetBuffer_.clear();
    // The memory is released; RestoreBlockSize sizes the buffer again before the next scan.
    packetBuffer_.shrink_to_fit();
    search_.recordingPayload.clear();
    search_.recordingPayload.shrink_to_fit();
}

void PacketScanner::TakeClock(double pictureInterval, bool fieldCoded)
{
    timing_.pictureInterval = pictureInterval;
    if (fieldCoded)
        timing_.streamFlags |= StreamTiming::kFieldCoded;
    else
        timing_.streamFlags &= ~StreamTiming::kFieldCoded;
}

void PacketScanner::EstimatePacketsPerPicture(double packets)
{
    // A NaN leaves the earlier estimate in place. Other values are clamped before truncation, so
    // 0.3 gives 1 and 5e9 gives 4000000000.
    if (std::isnan(packets))
        return;
    timing_.packetsPerPicture = static_cast<std::uint32_t>(std::clamp(packets, 1.0, 4.0e9));
}

void PacketScanner::MarkReached(std::int64_t blockIndex, double presentationTime, std::uint8_t code)
{
    if (code == kIPicture) {
        marks_.iPacketIndex = blockIndex;
        marks_.iPictureTime = presentationTime;
    } else if (code == kPPicture) {
        marks_.pPacketIndex = blockIndex;
        marks_.pPictureTime = presentationTime;
    }
    marks_.lastPictureType = code;
    marks_.reachedPacketIndex = blockIndex;
    timing_.previousPictureTime = presentationTime;
}

void PacketScanner::HoldBlock(std::span<const std::uint8_t> block)
{
    // These bytes come from no block of the file, so they neither continue the chain of blocks
    // read in turn nor take recording data in the index.
    lastPictureBlock_.reset();
    heldBlock_ = -1;
    // The buffer is zero-filled to one block: a shorter span leaves zeros at the end, and a longer
    // one is cut.
    packetBuffer_.assign(BlockBytes(), 0);
    std::copy_n(block.begin(), std::min(block.size(), BlockBytes()), packetBuffer_.begin());
}

void PacketScanner::RestoreBlockSize()
{
    if (packetBuffer_.size() != BlockBytes())
        packetBuffer_.assign(BlockBytes(), 0);
}

bool PacketScanner::ReadBlock()
{
    // The index comes from the position before the read, since the read moves the cursor one block
    // on.
    heldBlock_ = layout_.BlockIndexAt(session_.reader.Position());
    NoteBlockRead(heldBlock_);
    session_.reader.Read(packetBuffer_.data(), packetBuffer_.size());
    return layout_.Packet(packetBuffer_).HasSync();
}

// Blocks read one after the other since the last picture start leave no picture unmet between
// it and the next one found; a jump anywhere else does.
void PacketScanner::NoteBlockRead(std::int64_t blockIndex)
{
    // Example: last picture at 100 with 103 next in turn. Reading 103 moves next in turn to 104,
    // re-reading 101 keeps it, and reading 105 breaks the chain. Re-reads count as in turn, so the
    // PES start that AppendNextVideoPayload steps back over is met again without a break.
    if (lastPictureBlock_ && blockIndex >= *lastPictureBlock_ && blockIndex <= nextBlockInTurn_) {
        nextBlockInTurn_ = std::max(nextBlockInTurn_, blockIndex + 1);
        return;
    }
    lastPictureBlock_.reset();
    nextBlockInTurn_ = blockIndex + 1;
}

// Notes the picture start in the index, with the picture start met just before it where no block
// between the two went unread.
void PacketScanner::NotePictureStart(const PictureStart& start)
{
    // A re-read of the picture start the chain already holds (the same block) gets no predecessor
    // and leaves the chain where it is.
    const std::optional<std::int64_t> previous =
        lastPictureBlock_ && *lastPictureBlock_ < start.blockIndex ? lastPictureBlock_ : std::nullopt;
    IndexedPicture picture;
    picture.blockIndex = start.blockIndex;
    picture.presentationTicks = start.presentationTicks;
    picture.decodingTicks = start.decodingTicks;
    picture.code = start.code;
    index_.Note(picture, previous);
    if (!lastPictureBlock_ || *lastPictureBlock_ < start.blockIndex) {
        lastPictureBlock_ = start.blockIndex;
        nextBlockInTurn_ = start.blockIndex + 1;
    }
}

void PacketScanner::NoteRecordingData(bool present)
{
    if (heldBlock_ >= 0)
        index_.NoteRecordingData(heldBlock_, present);
}

std::int64_t PacketScanner::BlockIndexOfLastRead() const
{
    return layout_.BlockIndexAt(session_.reader.Position() - layout_.blockBytes);
}

void PacketScanner::SkipPackets(std::int64_t count)
{
    session_.reader.Seek(session_.reader.Position() + count * layout_.blockBytes);
}

std::uint8_t PacketScanner::ScanToPicture(std::uint8_t wantedType)
{
    RestoreBlockSize();
    search_.recordingPayload.clear();
    ScanRun run;
    run.wanted = wantedType;

    while (!session_.reader.AtEnd() && !run.stop) {
        // Detection reads the clip's start only: a stream with no picture of the wanted type
        // there is taken for one without it.
        if (--run.blocksLeft < 0)
            break;
        // A lost sync byte refuses the clip, with a separate refusal for the bare layout.
        if (!ReadBlock()) {
            session_.formatRecognised = false;
            session_.scanFailed = true;
            session_.refusal = layout_.Bare() ? ClipRefusal::NoSyncByteInBarePackets : ClipRefusal::NoSyncByte;
            return run.result;
        }
        // Audio PES are a few packets long, interleaved with the video's: no skip behind one can
        // be sure to stay clear of the next picture's start.
        const TransportPacket packet = layout_.Packet(packetBuffer_);
        if (!packet.IsVideoPesStart())
            continue;
        // The skips leave pictures unmet: none is indexed as following another from here.
        lastPictureBlock_.reset();
        ++timing_.pesStartCount;
        switch (packet.Timestamps()) {
        case TimestampFlags::PtsOnly:
            run.t = timing_.Seconds(packet.PtsTicks());
            ScanPtsOnly(run);
            break;
        case TimestampFlags::PtsAndDts:
            run.t = timing_.Seconds(packet.PtsTicks());
            ScanPtsAndDts(run);
            // A PES with both timestamps but no start code in its packet ends the scan as failed.
            if (!run.anyStartCode) {
                session_.scanFailed = true;
                return run.result;
            }
            timing_.previousPictureTime = run.t;
            break;
        // A PES start without timestamps keeps t from the last timed one, so the previous picture
        // time stays there.
        case TimestampFlags::None:
            timing_.previousPictureTime = run.t;
            break;
        }
    }
    return run.result;
}

void PacketScanner::ScanPtsOnly(ScanRun& run)
{
    run.pRun = 0;
    timing_.clipStartTime = std::min(timing_.clipStartTime, run.t);
    // The gap is measured from the kept previous time, which is 0 after a reset. The interval
    // starts at 2 seconds and only shrinks.
    timing_.pictureInterval = std::min(timing_.pictureInterval, std::fabs(run.t - timing_.previousPictureTime));
    // The stop falls on a PTS-only PES start once more than 27 video PES starts of any kind have
    // been counted since ResetForDetection, and it comes before any skip.
    if (timing_.pesStartCount > kDetectionPesLimit) {
        run.stop = true;
        return;
    }
    SkipPackets(timing_.SkipWithinPicture(kSkipAfterPtsOnlyDetecting));
    timing_.previousPictureTime = run.t;
}

void PacketScanner::ScanPtsAndDts(ScanRun& run)
{
    timing_.pictureInterval = std::min(timing_.pictureInterval, std::fabs(run.t - timing_.previousPictureTime));
    // FindPictureDelimiter fills run.anyStartCode, which ScanToPicture reads to fail the scan when
    // it stays false.
    const auto delimiter = layout_.Packet(packetBuffer_).FindPictureDelimiter(run.anyStartCode);
    if (!delimiter)
        return;
    session_.scanFailed = false;
    run.result = delimiter->code;
    HandlePicture(run, delimiter->code);
}

void PacketScanner::HandlePicture(ScanRun& run, std::uint8_t code)
{
    switch (code) {
    case kBPicture:
        timing_.clipStartTime = std::min(timing_.clipStartTime, run.t);
        run.pRun = 0;
        SkipPackets(timing_.SkipWithinPicture(kSkipAfterBPicture));
        break;
    case kPPicture:
        HandlePPicture(run);
        break;
    case kIPicture:
        HandleIPicture(run);
        break;
    default:
        break;
    }
}

void PacketScanner::HandlePPicture(ScanRun& run)
{
    run.pRun += 1;
    if (run.pRun > 3)
        timing_.streamFlags |= StreamTiming::kFieldCoded;
    marks_.pPictureTime = run.t;
    marks_.pPacketIndex = BlockIndexOfLastRead();
    marks_.lastPictureType = kPPicture;
    timing_.clipStartTime = std::min(timing_.clipStartTime, run.t);

    if (run.wanted == kIPicture) {
        SkipPackets(timing_.SkipWithinPicture(timing_.FieldCoded() ? kSkipAfterPFieldCoded : kSkipAfterPFrameCoded));
        return;
    }
    // Field coded: the scan ends at the third P picture in a row, without searching for recording
    // data.
    if (timing_.FieldCoded()) {
        run.stop = run.pRun >= 3;
        return;
    }
    // Frame coded: the first P picture ends the scan, and its recording data is searched for.
    run.stop = true;
    SearchMetadata(MetadataSearch::kAtPPictures);
}

void PacketScanner::HandleIPicture(ScanRun& run)
{
    run.pRun = 0;
    marks_.iPacketIndex = BlockIndexOfLastRead();
    marks_.iPictureTime = run.t;
    // Frame 0 is the first I picture; one met later in detection (small pictures let the
    // search for the P picture run past a whole GOP) may only lower the start, never move it on.
    timing_.clipStartTime = run.wanted == kIPicture ? run.t : std::min(timing_.clipStartTime, run.t);
    if (run.wanted != kIPicture && !search_.FoundAtIAndP())
        return;
    run.stop = true;
    marks_.lastPictureType = kIPicture;
    SearchMetadata(MetadataSearch::kAtIPictures);
}

void PacketScanner::SearchMetadata(std::int32_t foundAtBit)
{
    // Bits are only added, never cleared, until a reset or NoteRecordingDataAtIPictures replaces
    // them.
    if (ReadRecordingData())
        search_.metadataFoundAt |= foundAtBit;
}

bool PacketScanner::ReadRecordingData()
{
    search_.recordingPayload.clear();
    std::vector<std::uint8_t> elementaryStream = ElementaryStreamInBuffer();
    bool complete = false;
    while (true) {
        RecordingSeiSearch found = FindRecordingSei(elementaryStream, complete);
        if (found.outcome == RecordingSeiSearch::Outcome::NeedMore) {
            // Once no further payload can be added, complete tells the search that the gathered
            // stream is all it will get.
            complete = !AppendNextVideoPayload(elementaryStream);
            continue;
        }
        const std::vector<std::uint8_t>& payload = found.payload;
        // A message whose entry count byte is missing or below kFewestEntries counts as carrying
        // no recording data.
        if (found.outcome == RecordingSeiSearch::Outcome::Absent || payload.size() <= recording_sei::kEntryCountOffset ||
            payload[recording_sei::kEntryCountOffset] < recording_sei::kFewestEntries) {
            NoteRecordingData(false);
            return false;
        }
        search_.recordingPayload = std::move(found.payload);
        NoteRecordingData(true);
        return true;
    }
}

std::vector<std::uint8_t> PacketScanner::ReadPictureHead()
{
    std::vector<std::uint8_t> elementaryStream = ElementaryStreamInBuffer();
    // Stops at the byte bound, the next picture's PES start, a lost sync byte, the clip's end, or
    // after kContinuationBlocks blocks without a video continuation.
    while (AppendNextVideoPayload(elementaryStream)) {
    }
    return elementaryStream;
}

std::vector<std::uint8_t> PacketScanner::ElementaryStreamInBuffer() const
{
    const TransportPacket packet = layout_.Packet(packetBuffer_);
    const std::span<const std::uint8_t> bytes = packet.Bytes();
    return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(packet.PesPayloadStart(), bytes.size())),
                                     bytes.end());
}

// The payload of the next packet of the picture's elementary stream; false when the picture's
// stream ends (the next picture begins, the clip ends, the bound is reached). The next picture's
// PES start is left to be read again.
bool PacketScanner::AppendNextVideoPayload(std::vector<std::uint8_t>& elementaryStream)
{
    // The bound is checked before appending, so the stream may pass it by one packet's payload.
    if (elementaryStream.size() >= limits::kPictureHeadBytes)
        return false;
    // A block of its own keeps the picture's PES start in packetBuffer_ for the calls that follow.
    std::array<std::uint8_t, kLargestBlock> block{};
    for (int blocks = 0; blocks < limits::kContinuationBlocks && !session_.reader.AtEnd(); ++blocks) {
        NoteBlockRead(layout_.BlockIndexAt(session_.reader.Position()));
        session_.reader.Read(block.data(), BlockBytes());
        const TransportPacket packet = layout_.Packet(block);
        if (!packet.HasSync())
            return false;
        if (packet.IsVideoPesStart()) {
            // The next picture's start is left to be read, and met, again.
            SkipPackets(-1);
            // Lowering the next block in turn to the re-read block keeps that re-read in the
            // chain.
            nextBlockInTurn_ = std::min(nextBlockInTurn_, layout_.BlockIndexAt(session_.reader.Position()));
            return false;
        }
        // Other packets, such as interleaved audio, are passed over but still count toward
        // kContinuationBlocks.
        if (!packet.IsVideoContinuation())
            continue;
        const std::span<const std::uint8_t> bytes = packet.Bytes();
        const std::size_t start = std::min(packet.PayloadStart(), bytes.size());
        elementaryStream.insert(elementaryStream.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
        return true;
    }
    return false;
}

std::optional<PictureStart> PacketScanner::NextPicture(std::int64_t mostBlocks)
{
    RestoreBlockSize();
    // Unlike ScanToPicture it leaves the chain in place, so pictures read by successive calls are
    // indexed as following each other.
    for (std::int64_t blocks = 0; blocks < mostBlocks && !session_.reader.AtEnd(); ++blocks) {
        if (!ReadBlock())
            return std::nullopt;
        const TransportPacket packet = layout_.Packet(packetBuffer_);
        if (!packet.IsVideoPesStart() || packet.Timestamps() == TimestampFlags::None)
            continue;
        PictureStart picture;
        picture.blockIndex = BlockIndexOfLastRead();
        picture.presentationTicks = timing_.Unwrapped(packet.PtsTicks());
        picture.presentationTime = static_cast<double>(picture.presentationTicks) / kPtsTicksPerSecond;
        picture.decodingTicks = timing_.Unwrapped(packet.DtsTicks());
        picture.decodingTime = static_cast<double>(picture.decodingTicks) / kPtsTicksPerSecond;
        bool anyStartCode = false;
        // The code stays 0 when no delimiter follows the PES payload start within this packet.
        if (const auto delimiter = packet.FindPictureDelimiterFrom(packet.PesPayloadStart(), anyStartCode))
            picture.code = delimiter->code;
        NotePictureStart(picture);
        return picture;
    }
    return std::nullopt;
}

std::optional<PictureStart> PacketScanner::NextPictureAfter(std::int64_t pictureBlock)
{
    // The picture at pictureBlock starts the chain, so the picture found is indexed as its
    // successor when no block between them goes unread.
    lastPictureBlock_ = pictureBlock;
    nextBlockInTurn_ = pictureBlock + 1;
    session_.reader.Seek(layout_.BlockOffset(pictureBlock + 1));
    return NextPicture();
}

// A picture start as the index holds it.
PictureStart PacketScanner::Indexed(const IndexedPicture& picture)
{
    PictureStart start;
    start.blockIndex = picture.blockIndex;
    start.presentationTicks = picture.presentationTicks;
    start.presentationTime = static_cast<double>(picture.presentationTicks) / kPtsTicksPerSecond;
    start.decodingTicks = picture.decodingTicks;
    start.decodingTime = static_cast<double>(picture.decodingTicks) / kPtsTicksPerSecond;
    start.code = picture.code;
    return start;
}

std::optional<PictureStart> PacketScanner::LastPictureBefore(std::int64_t blockIndex,
                                                             const std::function<bool(const PictureStart&)>& accepts)
{
    // Back along the pictures the index knows to follow one another, as far as it knows them.
    std::optional<IndexedPicture> known = index_.Predecessor(blockIndex);
    for (int pictures = 0; known && pictures < limits::kMostPicturesWalked; ++pictures) {
        if (accepts(Indexed(*known)))
            return Indexed(*known);
        known = index_.Predecessor(known->blockIndex);
    }
    // Example: at 300 packets a picture and block 10000, stretches start at 9400, 8800, 7600,
    // 5200, 400 and then 0; the stretch from 0 ends the search with or without a find. Within a
    // stretch, the accepted picture nearest before the block wins.
    for (std::int64_t reach = 2 * std::max<std::int64_t>(1, timing_.packetsPerPicture);; reach *= 2) {
        const std::int64_t from = std::max<std::int64_t>(0, blockIndex - reach);
        session_.reader.Seek(layout_.BlockOffset(from));
        std::optional<PictureStart> found;
        while (const auto start = NextPicture()) {
            if (start->blockIndex >= blockIndex)
                break;
            if (accepts(*start))
                found = start;
        }
        if (found || from == 0)
            return found;
    }
}

bool PacketScanner::ReturnToPicture(std::int64_t blockIndex)
{
    RestoreBlockSize();
    session_.reader.Seek(layout_.BlockOffset(blockIndex));
    // The block stays in the buffer, so ReadRecordingData or ReadPictureHead can follow for this
    // picture.
    return ReadBlock() && layout_.Packet(packetBuffer_).IsVideoPesStart();
}

}  // namespace lumetrak
