#include "ts/TransportStreamDetection.h"

#include <algorithm>
#include <cmath>

#include "ts/TransportPacket.h"

namespace lumetrak {

namespace {

constexpr std::uint32_t kFallbackPacketsPerPicture = 100;
// The third scan stops at the third P picture in a row.
constexpr std::int64_t kPicturesInThirdScan = 3;

// A P picture 20 ms after the I picture: the pictures are fields of an interlaced stream.
bool PFollowsAsField(const PictureMarks& marks)
{
    return std::floor(100.0 * marks.pPictureTime) - std::floor(100.0 * marks.iPictureTime) == 2.0;
}

std::uint32_t AtLeastOne(std::int64_t packets)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(packets, 1, 0xFFFFFFFF));
}

// A lost sync byte says more than the missing picture it caused.
void Refuse(ClipSession& session, ClipRefusal refusal)
{
    if (session.refusal == ClipRefusal::None)
        session.refusal = refusal;
}

void EstimateFieldCoded(PacketScanner& scanner)
{
    StreamTiming& timing = scanner.timing;
    timing.streamFlags |= StreamTiming::kFieldCoded;
    timing.pictureInterval = scanner.marks.pPictureTime - scanner.marks.iPictureTime;
    const std::int64_t firstP = scanner.marks.pPacketIndex;
    if (scanner.ScanToPicture(kPPicture) != kPPicture) {
        timing.packetsPerPicture = kFallbackPacketsPerPicture;
        return;
    }
    timing.packetsPerPicture = AtLeastOne((scanner.marks.pPacketIndex - firstP) / kPicturesInThirdScan);
}

// A stream of I pictures only, or too short to hold a P picture: its frames are sought among its
// I pictures. With one picture there is no interval to measure; the clip's frame rate stands in.
void EstimateIntraOnly(ClipSession& session, PacketScanner& scanner, std::int64_t firstIPacket)
{
    StreamTiming& timing = scanner.timing;
    const std::int64_t span = scanner.marks.iPacketIndex - firstIPacket;
    if (span <= 0) {
        timing.pictureInterval = 0.0;
        timing.packetsPerPicture = AtLeastOne(session.reader.Size() / kPacketBytes);
        return;
    }
    timing.packetsPerPicture = AtLeastOne(span / std::max<std::int64_t>(1, timing.pesStartCount - 1));
}

// Whether an I picture among the clip's first carries recording data: the first may not.
bool IPictureCarriesRecordingData(ClipSession& session, PacketScanner& scanner, std::int64_t firstIPacket)
{
    if (scanner.search.metadataFoundAt == MetadataSearch::kAtIPictures)
        return true;
    session.reader.Seek(kFirstBlockOffset + firstIPacket * kPacketBytes);
    while (const auto picture = scanner.NextPicture()) {
        if (picture->blockIndex - firstIPacket > limits::kDetectionScanPackets)
            break;
        if (picture->code == kIPicture && scanner.ReadRecordingData()) {
            scanner.search.metadataFoundAt = MetadataSearch::kAtIPictures;
            return true;
        }
    }
    return false;
}

}  // namespace

bool DetectTransportStream(ClipSession& session, PacketScanner& scanner)
{
    if (scanner.ScanToPicture(kIPicture) != kIPicture) {
        Refuse(session, ClipRefusal::NoIPicture);
        return false;
    }
    const std::int64_t firstIPacket = scanner.marks.iPacketIndex;
    if (scanner.ScanToPicture(kPPicture) != kPPicture) {
        const bool intraWithRecordingData =
            session.refusal == ClipRefusal::None && IPictureCarriesRecordingData(session, scanner, firstIPacket);
        if (!intraWithRecordingData) {
            Refuse(session, ClipRefusal::NoPPicture);
            return false;
        }
        EstimateIntraOnly(session, scanner, firstIPacket);
        session.scanFailed = false;
        session.formatRecognised = true;
        return true;
    }
    StreamTiming& timing = scanner.timing;
    if (PFollowsAsField(scanner.marks)) {
        EstimateFieldCoded(scanner);
    } else {
        const std::int64_t span = scanner.marks.pPacketIndex - scanner.marks.iPacketIndex;
        timing.packetsPerPicture = AtLeastOne(span / std::max<std::int64_t>(1, timing.pesStartCount - 1));
    }
    session.formatRecognised = true;
    return true;
}

}  // namespace lumetrak
