#include "ts/FrameSeek.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Limits.h"
#include "ts/TransportPacket.h"

namespace lumetrak {

namespace {

// Where a jump that would land before the first packets goes instead: the block of packet 4.
constexpr std::int64_t kEarliestJumpBlock = 4;

constexpr double kFieldCodedIntervalLimit = 0.021;
constexpr std::int64_t kMarginFieldCoded = 11000;
constexpr std::int64_t kMarginFrameCoded = 9000;
constexpr std::int64_t kMarginMetadataAtP = 3000;

// Timestamps count whole 90 kHz ticks, rounded by the muxer: within this a picture is displayed
// at the frame's time.
constexpr double kSameInstant = 1.5 / kPtsTicksPerSecond;
// Pictures between an anchor and the frame's time that the walk reads rather than jump closer.
constexpr double kPicturesWalkedAtMost = 8.0;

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
    const StreamTiming& timing = scanner_.Timing();
    // A picture interval of 0 (two pictures with one timestamp) would stall every jump:
    // reckon in the clip's own frame interval instead.
    seekInterval_ = timing.pictureInterval > 0.0 && std::isfinite(timing.pictureInterval) ? timing.pictureInterval
                                                                                          : 1.0 / clipFrameRate;
    double picturesInTolerance = 13.0;
    if (seekInterval_ <= kFieldCodedIntervalLimit && timing.FieldCoded()) {
        picturesInTolerance = 24.0;
        endMarginPackets_ = kMarginFieldCoded;
    } else if (scanner_.Search().FoundAtP()) {
        picturesInTolerance = 4.0;
        endMarginPackets_ = kMarginMetadataAtP;
    } else {
        endMarginPackets_ = kMarginFrameCoded;
    }
    seekTolerance_ = picturesInTolerance * seekInterval_;

    // In a clip no larger than the margin every jump would fall back to the start. There the
    // margin keeps a tolerance's worth of pictures clear of the end instead, as it does in a long
    // clip: room for the last I picture of the clip to lie behind a landing, and close enough to
    // the last frame. P pictures come every few pictures: half of that is room enough for them,
    // and leaves room for the estimate's error.
    const std::int64_t clipPackets = Layout().BlocksIn(session_.reader.Size());
    if (clipPackets <= endMarginPackets_) {
        const bool seeksPPictures = endMarginPackets_ == kMarginMetadataAtP;
        const double pictures = seeksPPictures ? picturesInTolerance / 2.0 : picturesInTolerance;
        const std::int64_t packets =
            static_cast<std::int64_t>(std::ceil(pictures)) * std::max<std::int64_t>(1, timing.packetsPerPicture);
        endMarginPackets_ = std::min(packets, clipPackets / 2);
    }
}

bool FrameSeek::SeekToFrame(std::int32_t frame, double clipFrameRate)
{
    if (!(clipFrameRate > 0.0) || !std::isfinite(clipFrameRate))
        return false;
    targetTime_ = frame / clipFrameRate;
    ChooseToleranceAndMargin(clipFrameRate);
    const StreamTiming& timing = scanner_.Timing();
    timeToTarget_ = targetTime_ - (timing.previousPictureTime - timing.clipStartTime);
    JumpByEstimate();
    const bool landed = LandNearTarget();
    return StepToShownPicture(landed ? Landing() : std::nullopt);
}

bool FrameSeek::LandNearTarget()
{
    const MetadataSearch& search = scanner_.Search();
    if ((search.FoundAtP() && targetTime_ >= 0) || search.FoundAtPOnly()) {
        const std::uint8_t reached = scanner_.ScanToPicture(kPPicture, this);
        if (reached == kIPicture || reached == kPPicture)
            return true;
    }
    return scanner_.ScanToPicture(kIPicture, this) == kIPicture;
}

std::optional<FrameSeek::Picture> FrameSeek::Landing() const
{
    const PictureMarks& marks = scanner_.Marks();
    const double clipStart = scanner_.Timing().clipStartTime;
    if (marks.lastPictureType == kIPicture)
        return Picture{marks.iPacketIndex, marks.iPictureTime - clipStart, kIPicture};
    if (marks.lastPictureType == kPPicture)
        return Picture{marks.pPacketIndex, marks.pPictureTime - clipStart, kPPicture};
    return std::nullopt;
}

FrameSeek::Picture FrameSeek::Seen(const PictureStart& start) const
{
    return Picture{start.blockIndex, start.presentationTime - scanner_.Timing().clipStartTime, start.code};
}

// Walks forward from an anchor (an I or P picture displayed no later than the frame): every
// picture displayed between the two is decoded after it. Where none of them carries recording
// data, the walk goes back over earlier stretches of the clip, each starting at an anchor: the
// pictures decoded before an anchor are displayed before it, so the first stretch back that has
// a picture with recording data holds the nearest one.
bool FrameSeek::StepToShownPicture(std::optional<Picture> landing)
{
    std::optional<Picture> anchor = landing;
    if (!anchor || anchor->time > targetTime_ + kSameInstant)
        anchor = AnchorBefore(anchor ? anchor->blockIndex : scanner_.BlockIndexOfLastRead() + 1);
    if (anchor)
        anchor = CloserAnchor(*anchor);
    // No anchor displayed by the frame's time: the walk starts with the clip.
    const std::int64_t firstBlock = anchor ? anchor->blockIndex : 0;
    const Walk walk = WalkPictures(firstBlock, std::nullopt);
    if (walk.shown)
        return Settle(*walk.shown);
    std::int64_t end = firstBlock;
    for (std::int64_t reach = 2 * std::max<std::int64_t>(1, scanner_.Timing().packetsPerPicture); end > 0; reach *= 2) {
        const std::int64_t from = std::max<std::int64_t>(0, end - reach);
        const std::optional<Picture> stretchAnchor = FirstAnchorBetween(from, end);
        if (stretchAnchor) {
            const Walk earlier = WalkPictures(stretchAnchor->blockIndex, end);
            if (earlier.shown)
                return Settle(*earlier.shown);
            end = stretchAnchor->blockIndex;
        }
        if (from == 0)
            break;
    }
    return walk.after && Settle(*walk.after);
}

// An anchor nearer the frame's time than the one given, where a jump by the estimate finds one
// still displayed by then: the walk from it reads a few pictures, not a tolerance's worth.
FrameSeek::Picture FrameSeek::CloserAnchor(const Picture& anchor)
{
    const double picturesToGo = (targetTime_ - anchor.time) / SeekInterval();
    if (!(picturesToGo > kPicturesWalkedAtMost))
        return anchor;
    const auto packetsPerPicture = static_cast<double>(std::max<std::uint32_t>(1, scanner_.Timing().packetsPerPicture));
    for (double fraction : {1.0, 0.5}) {
        const double pictures = (picturesToGo - kPicturesWalkedAtMost / 2.0) * fraction;
        const std::int64_t from = anchor.blockIndex + ClampedPackets(pictures * packetsPerPicture, Layout().BlocksIn(session_.reader.Size()));
        const std::optional<Picture> closer = FirstAnchorBetween(from, std::numeric_limits<std::int64_t>::max());
        if (closer && closer->blockIndex > anchor.blockIndex && closer->time <= targetTime_ + kSameInstant)
            return *closer;
    }
    return anchor;
}

std::optional<FrameSeek::Picture> FrameSeek::FirstAnchorBetween(std::int64_t fromBlock, std::int64_t endBlock)
{
    session_.reader.Seek(Layout().BlockOffset(fromBlock));
    while (const auto start = scanner_.NextPicture()) {
        if (start->blockIndex >= endBlock)
            break;
        if (start->code == kIPicture || start->code == kPPicture)
            return Seen(*start);
    }
    return std::nullopt;
}

// The last anchor before the block that is displayed by the frame's time; nothing when the
// clip has none.
std::optional<FrameSeek::Picture> FrameSeek::AnchorBefore(std::int64_t blockIndex)
{
    const double frameTime = targetTime_ + kSameInstant;
    const double clipStart = scanner_.Timing().clipStartTime;
    const auto anchor = scanner_.LastPictureBefore(blockIndex, [&](const PictureStart& start) {
        return (start.code == kIPicture || start.code == kPPicture) && start.presentationTime - clipStart <= frameTime;
    });
    if (!anchor)
        return std::nullopt;
    return Seen(*anchor);
}

// Reads the pictures from the block on, in decoding order, and checks for recording data those
// that would be shown better than what was found so far. Ends before endBlock when given; else
// once the pictures decoded next can only be displayed later than what was found. Every packet
// is looked at: a picture may be smaller than any skip an estimate suggests, and the file is read
// in whole blocks anyway.
FrameSeek::Walk FrameSeek::WalkPictures(std::int64_t fromBlock, std::optional<std::int64_t> endBlock)
{
    Walk walk;
    session_.reader.Seek(Layout().BlockOffset(fromBlock));
    const double clipStart = scanner_.Timing().clipStartTime;
    const double frameTime = targetTime_ + kSameInstant;
    for (int pictures = 0; pictures < limits::kMostPicturesWalked; ++pictures) {
        const auto start = scanner_.NextPicture();
        if (!start || (endBlock && start->blockIndex >= *endBlock))
            break;
        // A picture is displayed no earlier than it is decoded.
        const double decoded = start->decodingTime - clipStart;
        if (!endBlock && ((walk.shown && decoded > frameTime) || (walk.after && decoded > walk.after->time)))
            break;
        const Picture picture = Seen(*start);
        const bool byFrameTime = picture.time <= frameTime;
        const bool better = byFrameTime ? !walk.shown || picture.time > walk.shown->time
                                        : !endBlock && !walk.shown && (!walk.after || picture.time < walk.after->time);
        if (better && CarriesRecordingData())
            (byFrameTime ? walk.shown : walk.after) = picture;
    }
    return walk;
}

// In a clip where no picture carries recording data, every picture shows the same empty lines.
bool FrameSeek::CarriesRecordingData()
{
    return scanner_.Search().metadataFoundAt == 0 || scanner_.ReadRecordingData();
}

bool FrameSeek::Settle(const Picture& picture)
{
    if (!scanner_.ReturnToPicture(picture.blockIndex))
        return false;
    scanner_.ReadRecordingData();
    scanner_.MarkReached(picture.blockIndex, picture.time + scanner_.Timing().clipStartTime, picture.code);
    reachedTime_ = picture.time;
    return true;
}

void FrameSeek::JumpByEstimate()
{
    jumpedForward_ = true;
    if (targetTime_ <= 0) {
        session_.reader.Seek(Layout().BlockOffset(0));
        return;
    }
    const std::int64_t filePackets = Layout().BlocksIn(session_.reader.Size()) + 1;
    const double picturesToGo = timeToTarget_ / SeekInterval();
    const std::int64_t jumpPackets = ClampedPackets(picturesToGo * scanner_.Timing().packetsPerPicture, filePackets);
    const std::int64_t blockBytes = Layout().blockBytes;
    const std::int64_t jump = jumpPackets * blockBytes;
    if (jump < 0)
        jumpedForward_ = false;

    const std::int64_t room = session_.reader.Size() - endMarginPackets_ * blockBytes - session_.reader.Position();
    std::int64_t position = room < jump ? session_.reader.Position() + room / blockBytes * blockBytes : session_.reader.Position() + jump;
    if (position - Layout().firstBlockOffset <= 0)
        position = Layout().BlockOffset(kEarliestJumpBlock);
    session_.reader.Seek(position);
}

bool FrameSeek::RefineSeek(std::uint8_t pictureType, double pictureTime, double& previousDifference)
{
    const double difference = targetTime_ - (pictureTime - scanner_.Timing().clipStartTime);
    timeToTarget_ = difference;
    if (difference == previousDifference || std::fabs(difference) <= seekTolerance_)
        return false;

    const bool overshot = jumpedForward_ ? difference < 0 : difference >= 0;
    const bool atI = pictureType == kIPicture;
    const float factor = overshot ? (atI ? 0.8f : 0.9f) : (atI ? 1.2f : 1.1f);
    const float corrected = std::trunc(static_cast<float>(scanner_.Timing().packetsPerPicture) * factor);
    // An estimate beyond the clip means nothing.
    const auto clipPackets = static_cast<double>(Layout().BlocksIn(session_.reader.Size()) + 1);
    scanner_.EstimatePacketsPerPicture(std::min(static_cast<double>(corrected), clipPackets));

    previousDifference = difference;
    JumpByEstimate();
    return true;
}

}  // namespace lumetrak
