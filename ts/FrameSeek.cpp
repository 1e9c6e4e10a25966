#include "ts/FrameSeek.h"

#include <algorithm>
#include <cmath>

#include "core/Limits.h"
#include "ts/TransportPacket.h"

namespace lumetrak {

namespace {

// Where a jump that would land before the first packets goes instead: the block of packet 4.
constexpr std::int64_t kEarliestJumpTarget = 772;

constexpr double kFieldCodedIntervalLimit = 0.021;
constexpr std::int64_t kMarginFieldCoded = 11000;
constexpr std::int64_t kMarginFrameCoded = 9000;
constexpr std::int64_t kMarginMetadataAtP = 3000;

// Converts a packet count reckoned in double precision without overflowing the 64-bit range.
std::int64_t ClampedPackets(double packets, std::int64_t limit)
{
    if (!std::isfinite(packets))
        return packets < 0 ? -limit : limit;
    return static_cast<std::int64_t>(std::clamp(packets, -static_cast<double>(limit), static_cast<double>(limit)));
}

}  // namespace

void FrameSeek::ChooseToleranceAndMargin(double clipFrameRate)
{
    const StreamTiming& timing = scanner_.timing;
    // A picture interval of 0 (two pictures with one timestamp) would stall every jump:
    // reckon in the clip's own frame interval instead.
    seekInterval_ = timing.pictureInterval > 0.0 && std::isfinite(timing.pictureInterval) ? timing.pictureInterval
                                                                                          : 1.0 / clipFrameRate;
    double picturesInTolerance = 13.0;
    if (seekInterval_ <= kFieldCodedIntervalLimit && timing.FieldCoded()) {
        picturesInTolerance = 24.0;
        endMarginPackets = kMarginFieldCoded;
    } else if (scanner_.search.FoundAtP()) {
        picturesInTolerance = 4.0;
        endMarginPackets = kMarginMetadataAtP;
    } else {
        endMarginPackets = kMarginFrameCoded;
    }
    seekTolerance = picturesInTolerance * seekInterval_;

    // In a clip no larger than the margin every jump would fall back to the start. There the
    // margin keeps a tolerance's worth of pictures clear of the end instead, as it does in a long
    // clip: room for the last I picture of the clip to lie behind a landing, and close enough to
    // the last frame. P pictures come every few pictures: half of that is room enough for them,
    // and leaves room for the estimate's error.
    const std::int64_t clipPackets = session_.reader.Size() / kPacketBytes;
    if (clipPackets <= endMarginPackets) {
        const bool seeksPPictures = endMarginPackets == kMarginMetadataAtP;
        const double pictures = seeksPPictures ? picturesInTolerance / 2.0 : picturesInTolerance;
        const std::int64_t packets =
            static_cast<std::int64_t>(std::ceil(pictures)) * std::max<std::int64_t>(1, timing.packetsPerPicture);
        endMarginPackets = std::min(packets, clipPackets / 2);
    }
}

bool FrameSeek::SeekToFrame(std::int32_t frame, double clipFrameRate)
{
    if (!(clipFrameRate > 0.0) || !std::isfinite(clipFrameRate))
        return false;
    targetTime = frame / clipFrameRate;
    ChooseToleranceAndMargin(clipFrameRate);
    const StreamTiming& timing = scanner_.timing;
    timeToTarget = targetTime - (timing.previousPictureTime - timing.clipStartTime);
    JumpByEstimate();

    const MetadataSearch& search = scanner_.search;
    if ((search.FoundAtP() && targetTime >= 0) || search.FoundAtPOnly()) {
        const std::uint8_t reached = scanner_.ScanToPicture(kPPicture, this);
        if (reached == kIPicture || reached == kPPicture)
            return true;
    }
    return scanner_.ScanToPicture(kIPicture, this) == kIPicture;
}

void FrameSeek::JumpByEstimate()
{
    jumpedForward = true;
    if (targetTime <= 0) {
        session_.reader.Seek(kFirstBlockOffset);
        return;
    }
    const std::int64_t filePackets = session_.reader.Size() / kPacketBytes + 1;
    const double picturesToGo = timeToTarget / SeekInterval();
    const std::int64_t jumpPackets = ClampedPackets(picturesToGo * scanner_.timing.packetsPerPicture, filePackets);
    const std::int64_t jump = jumpPackets * kPacketBytes;
    if (jump < 0)
        jumpedForward = false;

    const std::int64_t room = session_.reader.Size() - endMarginPackets * kPacketBytes - session_.reader.Position();
    std::int64_t position = room < jump ? session_.reader.Position() + room / kPacketBytes * kPacketBytes : session_.reader.Position() + jump;
    if (position - kFirstBlockOffset <= 0)
        position = kEarliestJumpTarget;
    session_.reader.Seek(position);
}

bool FrameSeek::RefineSeek(std::uint8_t pictureType, double pictureTime, double& previousDifference)
{
    const double difference = targetTime - (pictureTime - scanner_.timing.clipStartTime);
    timeToTarget = difference;
    if (difference == previousDifference || std::fabs(difference) <= seekTolerance)
        return false;

    const bool overshot = jumpedForward ? difference < 0 : difference >= 0;
    const bool atI = pictureType == kIPicture;
    const float factor = overshot ? (atI ? 0.8f : 0.9f) : (atI ? 1.2f : 1.1f);
    std::uint32_t& estimate = scanner_.timing.packetsPerPicture;
    const float corrected = std::trunc(static_cast<float>(estimate) * factor);
    // An estimate of 0 would freeze every later jump; one beyond the clip means nothing.
    const auto clipPackets = static_cast<float>(session_.reader.Size() / kPacketBytes + 1);
    estimate = static_cast<std::uint32_t>(std::clamp(corrected, 1.0f, std::min(clipPackets, 4.0e9f)));

    previousDifference = difference;
    JumpByEstimate();
    return true;
}

}  // namespace lumetrak
