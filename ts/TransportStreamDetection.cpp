#include "ts/TransportStreamDetection.h"

#include <algorithm>
#include <cmath>

#include "ts/TransportPacket.h"

namespace lumetrak {

namespace {

constexpr std::int64_t kPacketsBetweenIAndPSearch = 100;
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

}  // namespace

bool DetectTransportStream(ClipSession& session, PacketScanner& scanner)
{
    if (scanner.ScanToPicture(kIPicture) != kIPicture) {
        Refuse(session, ClipRefusal::NoIPicture);
        return false;
    }
    scanner.SkipPackets(kPacketsBetweenIAndPSearch);
    if (scanner.ScanToPicture(kPPicture) != kPPicture) {
        Refuse(session, ClipRefusal::NoPPicture);
        return false;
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
