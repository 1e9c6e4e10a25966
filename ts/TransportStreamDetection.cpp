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

// Packets over pictures in whole packets, as the seek jumps by them.
double PacketsPerPicture(std::int64_t packets, std::int64_t pictures)
{
    return static_cast<double>(packets / std::max<std::int64_t>(1, pictures));
}

// A lost sync byte says more than the missing picture it caused.
void Refuse(ClipSession& session, ClipRefusal refusal)
{
    if (session.refusal == ClipRefusal::None)
        session.refusal = refusal;
}

void EstimateFieldCoded(PacketScanner& scanner)
{
    scanner.TakeClock(scanner.Marks().pPictureTime - scanner.Marks().iPictureTime, true);
    const std::int64_t firstP = scanner.Marks().pPacketIndex;
    if (scanner.ScanToPicture(kPPicture) != kPPicture) {
        scanner.EstimatePacketsPerPicture(kFallbackPacketsPerPicture);
        return;
    }
    scanner.EstimatePacketsPerPicture(PacketsPerPicture(scanner.Marks().pPacketIndex - firstP, kPicturesInThirdScan));
}

// A stream of I pictures only, or too short to hold a P picture: its frames are sought among its
// I pictures. With one picture there is no interval to measure; the clip's frame rate stands in.
void EstimateIntraOnly(ClipSession& session, PacketScanner& scanner, std::int64_t firstIPacket)
{
    const std::int64_t span = scanner.Marks().iPacketIndex - firstIPacket;
    if (span <= 0) {
        scanner.TakeClock(0.0, scanner.Timing().FieldCoded());
        scanner.EstimatePacketsPerPicture(static_cast<double>(scanner.Layout().BlocksIn(session.reader.Size())));
        return;
    }
    scanner.EstimatePacketsPerPicture(PacketsPerPicture(span, scanner.Timing().pesStartCount - 1));
}

// Whether an I picture among the clip's first carries recording data: the first may not.
bool IPictureCarriesRecordingData(ClipSession& session, PacketScanner& scanner, std::int64_t firstIPacket)
{
    if (scanner.Search().metadataFoundAt == MetadataSearch::kAtIPictures)
        return true;
    session.reader.Seek(scanner.Layout().BlockOffset(firstIPacket));
    while (const auto picture = scanner.NextPicture()) {
        if (picture->blockIndex - firstIPacket > limits::kDetectionScanPackets)
            break;
        if (picture->code == kIPicture && scanner.ReadRecordingData()) {
            scanner.NoteRecordingDataAtIPictures();
            return true;
        }
    }
    return false;
}

// Whether any picture among the clip's first carries recording data. Puts the cursor back: the
// first seek jumps on from where detection stopped.
bool AnyPictureCarriesRecordingData(ClipSession& session, PacketScanner& scanner)
{
    if (scanner.Search().metadataFoundAt != 0)
        return true;
    const std::int64_t resumeAt = session.reader.Position();
    session.reader.Seek(scanner.Layout().BlockOffset(0));
    bool found = false;
    while (const auto picture = scanner.NextPicture()) {
        if (picture->blockIndex > limits::kDetectionScanPackets)
            break;
        found = scanner.ReadRecordingData();
        if (found)
            break;
    }
    session.reader.Seek(resumeAt);
    return found;
}

}  // namespace

bool DetectTransportStream(ClipSession& session, PacketScanner& scanner)
{
    if (scanner.ScanToPicture(kIPicture) != kIPicture) {
        Refuse(session, ClipRefusal::NoIPicture);
        return false;
    }
    const std::int64_t firstIPacket = scanner.Marks().iPacketIndex;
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
    if (PFollowsAsField(scanner.Marks())) {
        EstimateFieldCoded(scanner);
        // Its third scan may lose the packets' sync as the first two may: a clip opened so would
        // fail at every refresh.
        if (session.scanFailed)
            return false;
    } else {
        const std::int64_t span = scanner.Marks().pPacketIndex - scanner.Marks().iPacketIndex;
        scanner.EstimatePacketsPerPicture(PacketsPerPicture(span, scanner.Timing().pesStartCount - 1));
    }
    // Bare packets are any broadcast's or player's; only a camera's pictures make them a clip.
    if (scanner.Layout().Bare() && !AnyPictureCarriesRecordingData(session, scanner)) {
        Refuse(session, ClipRefusal::BareStreamWithoutRecordingData);
        return false;
    }
    session.formatRecognised = true;
    return true;
}

}  // namespace lumetrak
