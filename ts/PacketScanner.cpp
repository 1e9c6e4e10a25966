#include "ts/PacketScanner.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Limits.h"
#include "ts/TransportPacket.h"

namespace lumetrak {

namespace {

constexpr std::size_t kBlock = limits::kPacketSize;

// Packets passed over after a picture that is of no use to the current scan.
constexpr std::int64_t kSkipAfterAudioStart = 5;
constexpr std::int64_t kSkipAfterPtsOnlyDetecting = 25;
constexpr std::int64_t kSkipAfterPtsOnlySeeking = 50;
constexpr std::int64_t kSkipAfterBPicture = 50;
constexpr std::int64_t kSkipAfterPFieldCoded = 27;
constexpr std::int64_t kSkipAfterPFrameCoded = 150;
// Detection gives up at the first PTS-only PES start after this many.
constexpr std::uint32_t kDetectionPesLimit = 27;

// Extra bytes fetched with a continued SEI so that its first entries come along.
constexpr std::size_t kContinuationMargin = 36;

}  // namespace

// The SEI matcher: 00 00 00 01, then the SEI NAL header 06, then payload type 05.
enum class PacketScanner::Matcher : std::int32_t {
    Reset = 0,
    Zero1 = 1,
    Zero2 = 2,
    Zero3 = 3,
    StartCode = 4,
    SeiNal = 5,
    UserDataPayload = 6,
};

struct PacketScanner::ScanRun {
    std::uint8_t wanted = 0;
    SeekRefiner* refiner = nullptr;
    bool detecting = false;
    std::uint8_t result = 0;
    bool stop = false;
    bool anyStartCode = false;
    int pRun = 0;
    double t = 0.0;
    int retries = limits::kSeekCorrections;
    double previousDifference = 0.0;

    bool Refine(std::uint8_t pictureType)
    {
        if (detecting || refiner == nullptr || retries <= 0)
            return false;
        --retries;
        return refiner->RefineSeek(pictureType, t, previousDifference);
    }
};

void PacketScanner::ResetForDetection()
{
    timing = StreamTiming{};
    marks = PictureMarks{};
    search = MetadataSearch{};
}

std::uint8_t PacketScanner::BufferAt(std::size_t index) const
{
    return index < packetBuffer.size() ? packetBuffer[index] : 0xFF;
}

void PacketScanner::RestoreBlockSize()
{
    if (packetBuffer.size() != kBlock)
        packetBuffer.assign(kBlock, 0);
}

bool PacketScanner::ReadBlock()
{
    session_.reader.Read(packetBuffer.data(), packetBuffer.size());
    return TransportPacket(packetBuffer).HasSync();
}

std::int64_t PacketScanner::BlockIndexOfLastRead() const
{
    return (session_.reader.Position() - static_cast<std::int64_t>(kBlock)) / static_cast<std::int64_t>(kBlock);
}

void PacketScanner::SkipPackets(std::int64_t count)
{
    session_.reader.Seek(session_.reader.Position() + count * static_cast<std::int64_t>(kBlock));
}

std::uint8_t PacketScanner::ScanToPicture(std::uint8_t wantedType, SeekRefiner* refiner)
{
    RestoreBlockSize();
    search.metadataOffset = 0;
    ScanRun run;
    run.wanted = wantedType;
    run.refiner = refiner;
    run.detecting = !session_.formatRecognised;

    while (!session_.reader.AtEnd() && !run.stop) {
        if (!ReadBlock()) {
            session_.formatRecognised = false;
            session_.scanFailed = true;
            session_.refusal = ClipRefusal::NoSyncByte;
            return run.result;
        }
        search.metadataSeiSeen = false;
        const TransportPacket packet(packetBuffer);
        if (packet.IsAudioPesStart()) {
            SkipPackets(kSkipAfterAudioStart);
            continue;
        }
        if (!packet.IsVideoPesStart())
            continue;
        ++timing.pesStartCount;
        switch (packet.Timestamps()) {
        case TimestampFlags::PtsOnly:
            run.t = packet.PtsSeconds();
            ScanPtsOnly(run);
            break;
        case TimestampFlags::PtsAndDts:
            run.t = packet.PtsSeconds();
            ScanPtsAndDts(run);
            if (!run.anyStartCode) {
                session_.scanFailed = true;
                return run.result;
            }
            timing.previousPictureTime = run.t;
            break;
        case TimestampFlags::None:
            timing.previousPictureTime = run.t;
            break;
        }
    }
    return run.result;
}

void PacketScanner::ScanPtsOnly(ScanRun& run)
{
    run.pRun = 0;
    if (!run.detecting) {
        SkipPackets(kSkipAfterPtsOnlySeeking);
        timing.previousPictureTime = run.t;
        return;
    }
    timing.clipStartTime = std::min(timing.clipStartTime, run.t);
    timing.pictureInterval = std::min(timing.pictureInterval, std::fabs(run.t - timing.previousPictureTime));
    if (timing.pesStartCount > kDetectionPesLimit) {
        run.stop = true;
        return;
    }
    SkipPackets(kSkipAfterPtsOnlyDetecting);
    timing.previousPictureTime = run.t;
}

void PacketScanner::ScanPtsAndDts(ScanRun& run)
{
    if (run.detecting)
        timing.pictureInterval = std::min(timing.pictureInterval, std::fabs(run.t - timing.previousPictureTime));
    const auto delimiter = TransportPacket(packetBuffer).FindPictureDelimiter(run.anyStartCode);
    if (!delimiter)
        return;
    session_.scanFailed = false;
    search.parseIndex = static_cast<std::uint32_t>(delimiter->codeIndex + 1);
    run.result = delimiter->code;
    HandlePicture(run, delimiter->code);
}

void PacketScanner::HandlePicture(ScanRun& run, std::uint8_t code)
{
    switch (code) {
    case kBPicture:
        timing.clipStartTime = std::min(timing.clipStartTime, run.t);
        run.pRun = 0;
        SkipPackets(kSkipAfterBPicture);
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
        timing.streamFlags |= StreamTiming::kFieldCoded;
    marks.pPictureTime = run.t;
    marks.pPacketIndex = BlockIndexOfLastRead();
    marks.lastPictureType = kPPicture;
    if (run.detecting)
        timing.clipStartTime = std::min(timing.clipStartTime, run.t);

    if (run.wanted == kIPicture) {
        SkipPackets(timing.FieldCoded() ? kSkipAfterPFieldCoded : kSkipAfterPFrameCoded);
        return;
    }
    if (run.detecting) {
        if (timing.FieldCoded()) {
            run.stop = run.pRun >= 3;
            return;
        }
        run.stop = true;
        SearchMetadata(MetadataSearch::kAtPPictures);
        return;
    }
    if (run.Refine(kPPicture))
        return;
    run.stop = true;
    if (search.FoundAtP())
        SearchMetadata(MetadataSearch::kAtPPictures);
}

void PacketScanner::HandleIPicture(ScanRun& run)
{
    run.pRun = 0;
    marks.iPacketIndex = BlockIndexOfLastRead();
    marks.iPictureTime = run.t;
    // Frame 0 is the first I picture; one met later in detection (small pictures let the
    // search for the P picture run past a whole GOP) may only lower the start, never move it on.
    if (run.detecting)
        timing.clipStartTime = run.wanted == kIPicture ? run.t : std::min(timing.clipStartTime, run.t);
    if (run.wanted != kIPicture && !search.FoundAtIAndP())
        return;
    if (run.Refine(kIPicture))
        return;
    run.stop = true;
    marks.lastPictureType = kIPicture;
    SearchMetadata(MetadataSearch::kAtIPictures);
}

void PacketScanner::SearchMetadata(std::int32_t foundAtBit)
{
    search.startCodeState = static_cast<std::int32_t>(Matcher::Reset);
    for (int attempt = 0; attempt < limits::kMetadataSearchAttempts; ++attempt) {
        search.metadataOffset = FindMetadataSei();
        if (search.metadataOffset != 0) {
            search.metadataFoundAt |= foundAtBit;
            return;
        }
        if (search.metadataSeiSeen || NextVideoContinuation() == 0)
            return;
    }
}

bool PacketScanner::MetadataUuidAt(std::size_t sizeIndex) const
{
    const std::size_t last = sizeIndex + recording_sei::kEntryCountOffset;
    if (last >= packetBuffer.size())
        return false;
    return packetBuffer[sizeIndex + recording_sei::kUuidFirst] == 0x17 && packetBuffer[sizeIndex + recording_sei::kUuidSixth] == 0x4D &&
           packetBuffer[sizeIndex + recording_sei::kUuidFifteenth] == 0x9A;
}

std::uint32_t PacketScanner::FindMetadataSei()
{
    search.metadataSeiSeen = false;
    auto state = static_cast<Matcher>(search.startCodeState);
    for (std::size_t i = search.parseIndex; i + kNextHeaderBytes < packetBuffer.size(); ++i) {
        const std::uint8_t b = packetBuffer[i];
        switch (state) {
        case Matcher::Reset:
            state = b == 0x00 ? Matcher::Zero1 : Matcher::Reset;
            break;
        case Matcher::Zero1:
            state = b == 0x00 ? Matcher::Zero2 : Matcher::Reset;
            break;
        case Matcher::Zero2:
            state = b == 0x00 ? Matcher::Zero3 : Matcher::Reset;
            break;
        case Matcher::Zero3:
            state = b == 0x01 ? Matcher::StartCode : (b == 0x00 ? Matcher::Zero3 : Matcher::Reset);
            break;
        case Matcher::StartCode:
            state = b == 0x06 ? Matcher::SeiNal : Matcher::Reset;
            break;
        case Matcher::SeiNal:
            state = b == 0x05 ? Matcher::UserDataPayload : Matcher::Reset;
            break;
        case Matcher::UserDataPayload: {
            state = Matcher::Reset;
            // Emulation-prevention bytes make the payload longer than its size says: the margin
            // behind it must be in the buffer too, not only the bytes the size counts.
            const std::size_t wantedEnd = i + b + kContinuationMargin;
            if (wantedEnd > packetBuffer.size())
                AppendContinuation(wantedEnd - packetBuffer.size());
            if (!MetadataUuidAt(i))
                break;
            search.startCodeState = static_cast<std::int32_t>(state);
            search.metadataSeiSeen = true;
            return packetBuffer[i + recording_sei::kEntryCountOffset] >= 2 ? static_cast<std::uint32_t>(i) : 0;
        }
        }
    }
    search.startCodeState = static_cast<std::int32_t>(state);
    return 0;
}

std::uint32_t PacketScanner::NextVideoContinuation()
{
    search.parseIndex = 0;
    RestoreBlockSize();
    while (!session_.reader.AtEnd()) {
        if (!ReadBlock()) {
            session_.formatRecognised = false;
            break;
        }
        if (TransportPacket(packetBuffer).IsVideoContinuation()) {
            search.parseIndex = 4;
            break;
        }
    }
    return search.parseIndex;
}

std::size_t PacketScanner::AppendContinuation(std::size_t bytesNeeded)
{
    if (session_.reader.Position() + static_cast<std::int64_t>(kBlock) > session_.reader.Size() ||
        packetBuffer.size() >= limits::kMaxPacketBufferBytes)
        return 0;
    bytesNeeded = std::min(bytesNeeded, limits::kMaxContinuationBytes);
    std::array<std::uint8_t, kBlock> block{};
    std::size_t appended = 0;
    for (int blocks = 0; blocks < limits::kContinuationBlocks && !session_.reader.AtEnd() && appended < bytesNeeded;
         ++blocks) {
        session_.reader.Read(block.data(), block.size());
        const TransportPacket packet(block);
        if (!packet.HasSync())
            break;
        if (!packet.IsVideoContinuation())
            continue;
        // The continued payload starts right behind the 4-byte transport header. A block is taken
        // whole (within the buffer's limit): a part left behind would be skipped by the next
        // append, and the buffer must end with the next packet's header, which that append drops.
        const std::size_t kept = packetBuffer.size() - kNextHeaderBytes;
        const std::size_t chunk =
            std::min({kBlock - 4, limits::kMaxContinuationBytes - appended, limits::kMaxPacketBufferBytes - kept});
        packetBuffer.resize(kept);
        packetBuffer.insert(packetBuffer.end(), block.begin() + 4, block.begin() + 4 + static_cast<std::ptrdiff_t>(chunk));
        appended += chunk;
        if (packetBuffer.size() >= limits::kMaxPacketBufferBytes)
            break;
    }
    return appended;
}

}  // namespace lumetrak
