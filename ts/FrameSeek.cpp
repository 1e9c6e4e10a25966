#include "ts/FrameSeek.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/BufferedClipSource.h"
#include "core/Limits.h"
#include "ts/TransportPacket.h"

namespace lumetrak {

namespace {

constexpr double kFieldCodedIntervalLimit = 0.021;

// Timestamps count whole 90 kHz ticks, rounded by the muxer: within this a picture is displayed
// at the frame's time.
constexpr double kSameInstant = 1.5 / kPtsTicksPerSecond;
// Pictures between an anchor and the frame's time that the walk reads rather than jump closer.
constexpr double kPicturesWalkedAtMost = 8.0;
// A landing decoded this many pictures before the time aimed at is close enough: the walk from it
// reads a few small pictures.
constexpr double kLandingSlackPictures = 2.0;
// Where the clip's first GOP does not tell how far its pictures follow their anchors.
constexpr double kDefaultLeadPictures = 8.0;
constexpr int kLandingProbes = 12;
constexpr int kJumpProbes = 6;

// Converts a block count reckoned in double precision without overflowing the 64-bit range.
std::int64_t ClampedBlocks(double blocks, std::int64_t limit)
{
    if (!std::isfinite(blocks))
        return blocks < 0 ? -limit : limit;
    return static_cast<std::int64_t>(std::clamp(blocks, -static_cast<double>(limit), static_cast<double>(limit)));
}

}  // namespace

void FrameSeek::LearnPictureOrder(const std::vector<PictureStart>& firstGop)
{
    std::optional<std::int64_t> leadTicks;
    for (std::size_t i = 0; i < firstGop.size(); ++i) {
        const PictureStart& picture = firstGop[i];
        for (std::size_t j = i + 1; j-- > 0;) {
            const PictureStart& anchor = firstGop[j];
            const bool isAnchor = anchor.code == kIPicture || anchor.code == kPPicture;
            if (!isAnchor || anchor.presentationTicks > picture.presentationTicks)
                continue;
            leadTicks = std::max(leadTicks.value_or(0), picture.presentationTicks - anchor.decodingTicks);
            break;
        }
    }
    anchorLead_ = leadTicks ? static_cast<double>(*leadTicks) / kPtsTicksPerSecond : -1.0;
}

void FrameSeek::ChooseTolerance(double clipFrameRate)
{
    const StreamTiming& timing = scanner_.Timing();
    // A picture interval of 0 (two pictures with one timestamp) would stall every estimate:
    // reckon in the clip's own frame interval instead.
    seekInterval_ = timing.pictureInterval > 0.0 && std::isfinite(timing.pictureInterval) ? timing.pictureInterval
                                                                                          : 1.0 / clipFrameRate;
    double picturesInTolerance = 13.0;
    if (seekInterval_ <= kFieldCodedIntervalLimit && timing.FieldCoded())
        picturesInTolerance = 24.0;
    else if (scanner_.Search().FoundAtP())
        picturesInTolerance = 4.0;
    seekTolerance_ = picturesInTolerance * seekInterval_;
}

double FrameSeek::Shown(const Picture& picture) const
{
    return static_cast<double>(picture.presentationTicks) / kPtsTicksPerSecond - scanner_.Timing().clipStartTime;
}

double FrameSeek::Decoded(const Picture& picture) const
{
    return static_cast<double>(picture.decodingTicks) / kPtsTicksPerSecond - scanner_.Timing().clipStartTime;
}

double FrameSeek::IntervalTicks() const { return seekInterval_ * kPtsTicksPerSecond; }

std::int64_t FrameSeek::LastBlock() const { return std::max<std::int64_t>(0, Layout().BlocksIn(session_.reader.Size()) - 1); }

// The blocks one read of the buffered source holds: a probe looks no further for a picture start.
std::int64_t FrameSeek::ProbeBlocks() const
{
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(BufferedClipSource::kBlockSize) / Layout().blockBytes);
}

bool FrameSeek::SeekToFrame(std::int32_t frame, double clipFrameRate)
{
    if (!(clipFrameRate > 0.0) || !std::isfinite(clipFrameRate))
        return false;
    targetTime_ = frame / clipFrameRate;
    ChooseTolerance(clipFrameRate);
    return StepToShownPicture(Land());
}

FrameSeek::Picture FrameSeek::Met(const PictureStart& start) const
{
    if (const std::optional<Picture> known = scanner_.Index().At(start.blockIndex))
        return *known;
    Picture picture;
    picture.blockIndex = start.blockIndex;
    picture.presentationTicks = start.presentationTicks;
    picture.decodingTicks = start.decodingTicks;
    picture.code = start.code;
    return picture;
}

std::optional<FrameSeek::Picture> FrameSeek::FirstPicture()
{
    session_.reader.Seek(Layout().BlockOffset(0));
    const std::optional<PictureStart> start = scanner_.NextPicture();
    if (!start)
        return std::nullopt;
    return Met(*start);
}

std::optional<FrameSeek::Picture> FrameSeek::Probe(std::int64_t blockIndex, std::int64_t mostBlocks)
{
    session_.reader.Seek(Layout().BlockOffset(blockIndex));
    const std::optional<PictureStart> start = scanner_.NextPicture(mostBlocks);
    if (!start)
        return std::nullopt;
    return Met(*start);
}

// Where the picture decoded at the time aimed at should start: between the nearest pictures
// known before and after it in proportion to their timestamps, else on from the one known at the
// clip's average packets a picture.
std::int64_t FrameSeek::EstimateBlock(double aimTicks, const std::optional<Picture>& before,
                                      const std::optional<Picture>& after) const
{
    const std::int64_t lastBlock = LastBlock();
    const auto packetsPerPicture = static_cast<double>(std::max<std::uint32_t>(1, scanner_.Timing().packetsPerPicture));
    double estimate = 0.0;
    if (before && after && after->decodingTicks > before->decodingTicks) {
        const double share = (aimTicks - static_cast<double>(before->decodingTicks)) /
                             static_cast<double>(after->decodingTicks - before->decodingTicks);
        estimate = static_cast<double>(before->blockIndex) + share * static_cast<double>(after->blockIndex - before->blockIndex);
    } else if (before) {
        estimate = static_cast<double>(before->blockIndex) +
                   (aimTicks - static_cast<double>(before->decodingTicks)) / IntervalTicks() * packetsPerPicture;
    } else if (after) {
        estimate = static_cast<double>(after->blockIndex) -
                   (static_cast<double>(after->decodingTicks) - aimTicks) / IntervalTicks() * packetsPerPicture;
    } else {
        const double clipStartTicks = scanner_.Timing().clipStartTime * kPtsTicksPerSecond;
        estimate = (aimTicks - clipStartTicks) / IntervalTicks() * packetsPerPicture;
    }
    std::int64_t block = std::clamp<std::int64_t>(ClampedBlocks(estimate, lastBlock), 0, lastBlock);
    if (before)
        block = std::max(block, before->blockIndex + 1);
    if (after)
        block = std::min(block, std::max<std::int64_t>(0, after->blockIndex - 1));
    return block;
}

// A picture decoded a little before the frame's time, less the lead its anchor may have: found in
// the index, else by probes that land where the timestamps place it and read the first picture
// start there. Any picture decoded from a little before that time to half the lead after it will
// do: an anchor displayed by the frame's time most likely follows it. Nothing where no probe found
// a picture.
std::optional<FrameSeek::Picture> FrameSeek::Land()
{
    const double lead = anchorLead_ >= 0.0 ? anchorLead_ + seekInterval_ : kDefaultLeadPictures * seekInterval_;
    const double aim = targetTime_ - lead;
    if (aim <= 0.0)
        return FirstPicture();
    const double aimTicks = (aim + scanner_.Timing().clipStartTime) * kPtsTicksPerSecond;
    if (const std::optional<Picture> anchor = KnownAnchor(aimTicks))
        return anchor;
    const double earliest = aimTicks - kLandingSlackPictures * IntervalTicks();
    const double latest = aimTicks + lead * kPtsTicksPerSecond / 2.0;
    const auto close = [&](const Picture& picture) {
        const auto decoded = static_cast<double>(picture.decodingTicks);
        return decoded >= earliest && decoded <= latest;
    };
    const auto aimWhole = static_cast<std::int64_t>(std::floor(aimTicks));
    std::optional<Picture> before = Index().LastDecodedBy(aimWhole);
    std::optional<Picture> after = Index().FirstDecodedAfter(aimWhole);
    // Where the probe that found the picture after began: no picture starts between the two.
    std::int64_t afterProbe = after ? after->blockIndex : LastBlock() + 1;
    const std::int64_t probeBlocks = ProbeBlocks();
    // Inside a picture larger than a probe reads (most likely an I picture) the next probe goes on
    // by half such a picture.
    const std::int64_t largeStep =
        std::max(probeBlocks, Index().AveragePicturePackets(kIPicture).value_or(2 * probeBlocks) / 2);
    std::optional<std::int64_t> nextProbe;
    for (int probes = 0; probes <= kLandingProbes; ++probes) {
        for (const std::optional<Picture>& known : {before, after}) {
            if (known && close(*known))
                return known;
        }
        if (probes == kLandingProbes)
            break;
        const std::int64_t block = std::min(nextProbe.value_or(EstimateBlock(aimTicks, before, after)), afterProbe - 1);
        nextProbe.reset();
        if (block < 0 || (before && block <= before->blockIndex))
            break;
        const std::optional<Picture> found = Probe(block, std::min(probeBlocks, afterProbe - block));
        if (!found) {
            // Inside a large picture, or the clip's end: look on behind it, or before it.
            if (block + largeStep < afterProbe)
                nextProbe = block + largeStep;
            else
                afterProbe = block;
            continue;
        }
        if (static_cast<double>(found->decodingTicks) <= aimTicks) {
            before = found;
        } else {
            after = found;
            afterProbe = block;
        }
    }
    return before ? before : after;
}

// The latest anchor the index holds that is displayed by the frame's time, where it is decoded
// after the time aimed at: a refresh near a place visited before steps on from there over the
// pictures the index knows.
std::optional<FrameSeek::Picture> FrameSeek::KnownAnchor(double aimTicks)
{
    const double frameTicks = (targetTime_ + kSameInstant + scanner_.Timing().clipStartTime) * kPtsTicksPerSecond;
    std::optional<Picture> picture = Index().LastDecodedBy(static_cast<std::int64_t>(std::floor(frameTicks)));
    for (int pictures = 0; picture && pictures < limits::kMostPicturesWalked; ++pictures) {
        if (static_cast<double>(picture->decodingTicks) < aimTicks)
            return std::nullopt;
        if (IsAnchor(*picture) && ShownByFrameTime(*picture))
            return picture;
        picture = Index().LastBefore(picture->blockIndex);
    }
    return std::nullopt;
}

// The picture decoded next: as the index knows it, by a jump over a large picture, or read.
std::optional<FrameSeek::Picture> FrameSeek::Next(const Picture& current)
{
    if (const std::optional<Picture> known = Index().Successor(current.blockIndex))
        return known;
    if (const std::optional<Picture> jumped = JumpOver(current))
        return jumped;
    const std::optional<PictureStart> start = scanner_.NextPictureAfter(current.blockIndex);
    if (!start)
        return std::nullopt;
    return Stepped(*start);
}

// A picture the walk reached by reading: whether it carries recording data is read while its
// first packets are at hand, so that no later step reads them again.
FrameSeek::Picture FrameSeek::Stepped(const PictureStart& start)
{
    if (scanner_.Search().metadataFoundAt != 0)
        scanner_.ReadRecordingData();
    return Met(start);
}

// A picture of a type that takes many blocks is jumped: the next one starts behind most of what
// such pictures take, and is known for it by its decoding timestamp, one picture interval on.
// Nothing where the probes do not find it; the packets are then read.
std::optional<FrameSeek::Picture> FrameSeek::JumpOver(const Picture& current)
{
    const std::optional<std::int64_t> typical = Index().AveragePicturePackets(current.code);
    const std::int64_t probeBlocks = ProbeBlocks();
    if (!Index().TimestampsTellFollowers() || !typical || *typical <= 2 * probeBlocks)
        return std::nullopt;
    const double wanted = static_cast<double>(current.decodingTicks) + IntervalTicks();
    std::int64_t low = current.blockIndex + 1;  // no picture starts between the current and this
    std::optional<std::int64_t> high;  // the next picture starts before this
    std::int64_t block = current.blockIndex + *typical * 3 / 4;
    for (int probes = 0; probes < kJumpProbes && block > current.blockIndex && block <= LastBlock(); ++probes) {
        const std::optional<Picture> found = Probe(block, high ? std::min(probeBlocks, *high - block) : probeBlocks);
        if (found && std::fabs(static_cast<double>(found->decodingTicks) - wanted) <= kTimestampRoundingTicks / 2.0)
            return Stepped(scanner_.Indexed(*found));
        if (found && static_cast<double>(found->decodingTicks) < wanted)
            return std::nullopt;
        // The picture wanted is the first to start from low on: before this probe where it found a
        // later one or (behind an earlier one) none, behind it where it is still inside the current.
        if (found || high)
            high = block;
        else
            low = block + probeBlocks;
        if (high && *high - low <= probeBlocks) {
            const std::optional<Picture> last = Probe(low, *high - low);
            return last && std::fabs(static_cast<double>(last->decodingTicks) - wanted) <= kTimestampRoundingTicks / 2.0
                       ? std::optional<Picture>(Stepped(scanner_.Indexed(*last)))
                       : std::nullopt;
        }
        block = high ? low + (*high - low) / 2 : low + *typical / 4;
    }
    return std::nullopt;
}

// Steps forward from a landing (any picture decoded before the frame's time) to an anchor, an I
// or P picture displayed no later than the frame: every picture displayed between the two is
// decoded after it. Where none of them carries recording data, the walk goes back over earlier
// stretches of the clip, each starting at an anchor: the pictures decoded before an anchor are
// displayed before it, so the first stretch back that has a picture with recording data holds
// the nearest one.
bool FrameSeek::StepToShownPicture(std::optional<Picture> landing)
{
    std::optional<Picture> anchor = landing ? FirstAnchorFrom(*landing) : std::nullopt;
    if (!anchor)
        anchor = AnchorBefore(landing ? landing->blockIndex : scanner_.BlockIndexOfLastRead() + 1);
    if (anchor)
        anchor = CloserAnchor(*anchor);
    // No anchor displayed by the frame's time: the walk starts with the clip.
    const std::optional<Picture> first = anchor ? anchor : FirstPicture();
    if (!first)
        return false;
    const Walk walk = WalkPictures(*first, std::nullopt);
    if (walk.shown)
        return Settle(*walk.shown);
    std::int64_t end = anchor ? anchor->blockIndex : 0;
    for (std::int64_t reach = 2 * std::max<std::int64_t>(1, scanner_.Timing().packetsPerPicture); end > 0; reach *= 2) {
        const std::int64_t from = std::max<std::int64_t>(0, end - reach);
        const std::optional<Picture> stretchAnchor = FirstAnchorBetween(from, end);
        if (stretchAnchor) {
            const Walk earlier = WalkPictures(*stretchAnchor, end);
            if (earlier.shown)
                return Settle(*earlier.shown);
            end = stretchAnchor->blockIndex;
        }
        if (from == 0)
            break;
    }
    return walk.after && Settle(*walk.after);
}

bool FrameSeek::IsAnchor(const Picture& picture) { return picture.code == kIPicture || picture.code == kPPicture; }

bool FrameSeek::ShownByFrameTime(const Picture& picture) const { return Shown(picture) <= targetTime_ + kSameInstant; }

// The first anchor decoded from the landing on, where it is displayed by the frame's time.
std::optional<FrameSeek::Picture> FrameSeek::FirstAnchorFrom(const Picture& landing)
{
    std::optional<Picture> picture = landing;
    for (int pictures = 0; picture && pictures < limits::kMostPicturesWalked; ++pictures) {
        if (IsAnchor(*picture))
            return ShownByFrameTime(*picture) ? picture : std::nullopt;
        // A picture is displayed no earlier than it is decoded.
        if (Decoded(*picture) > targetTime_ + kSameInstant)
            return std::nullopt;
        picture = Next(*picture);
    }
    return std::nullopt;
}

// An anchor nearer the frame's time than the one given, where a jump by the estimate finds one
// still displayed by then: the walk from it reads a few pictures, not a tolerance's worth.
FrameSeek::Picture FrameSeek::CloserAnchor(const Picture& anchor)
{
    const double picturesToGo = (targetTime_ - Shown(anchor)) / seekInterval_;
    if (!(picturesToGo > kPicturesWalkedAtMost))
        return anchor;
    const auto packetsPerPicture = static_cast<double>(std::max<std::uint32_t>(1, scanner_.Timing().packetsPerPicture));
    for (double fraction : {1.0, 0.5}) {
        const double pictures = (picturesToGo - kPicturesWalkedAtMost / 2.0) * fraction;
        const std::int64_t from = anchor.blockIndex + ClampedBlocks(pictures * packetsPerPicture, LastBlock() + 1);
        const std::optional<Picture> closer = FirstAnchorBetween(from, std::numeric_limits<std::int64_t>::max());
        if (closer && closer->blockIndex > anchor.blockIndex && ShownByFrameTime(*closer))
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
        const Picture picture = Met(*start);
        if (IsAnchor(picture))
            return picture;
    }
    return std::nullopt;
}

// The last anchor before the block that is displayed by the frame's time; nothing when the clip
// has none.
std::optional<FrameSeek::Picture> FrameSeek::AnchorBefore(std::int64_t blockIndex)
{
    const double frameTime = targetTime_ + kSameInstant;
    const double clipStart = scanner_.Timing().clipStartTime;
    const auto anchor = scanner_.LastPictureBefore(blockIndex, [&](const PictureStart& start) {
        return (start.code == kIPicture || start.code == kPPicture) && start.presentationTime - clipStart <= frameTime;
    });
    if (!anchor)
        return std::nullopt;
    return Met(*anchor);
}

// Steps through the pictures from the first on, in decoding order, and checks for recording data
// those that would be shown better than what was found so far. Ends before endBlock when given;
// else once the pictures decoded next can only be displayed later than what was found.
FrameSeek::Walk FrameSeek::WalkPictures(const Picture& first, std::optional<std::int64_t> endBlock)
{
    Walk walk;
    const double frameTime = targetTime_ + kSameInstant;
    std::optional<Picture> picture = first;
    for (int pictures = 0; picture && pictures < limits::kMostPicturesWalked; ++pictures) {
        if (endBlock && picture->blockIndex >= *endBlock)
            break;
        // A picture is displayed no earlier than it is decoded.
        const double decoded = Decoded(*picture);
        if (!endBlock && ((walk.shown && decoded > frameTime) || (walk.after && decoded > Shown(*walk.after))))
            break;
        const double shown = Shown(*picture);
        const bool byFrameTime = shown <= frameTime;
        const bool better = byFrameTime ? !walk.shown || shown > Shown(*walk.shown)
                                        : !endBlock && !walk.shown && (!walk.after || shown < Shown(*walk.after));
        if (better && CarriesRecordingData(*picture))
            (byFrameTime ? walk.shown : walk.after) = picture;
        // Where timestamps rise a picture interval a picture, the next is decoded no earlier than
        // that: the walk ends without reading it.
        const double nextDecoded = decoded + (Index().TimestampsTellFollowers() ? seekInterval_ : 0.0);
        if (!endBlock && walk.shown && nextDecoded - kSameInstant > frameTime)
            break;
        picture = Next(*picture);
    }
    return walk;
}

// In a clip where no picture carries recording data, every picture shows the same empty lines.
bool FrameSeek::CarriesRecordingData(const Picture& picture)
{
    if (scanner_.Search().metadataFoundAt == 0)
        return true;
    const std::optional<Picture> known = Index().At(picture.blockIndex);
    if (known && known->data != RecordingDataPresence::Unknown)
        return known->data == RecordingDataPresence::Present;
    return scanner_.ReturnToPicture(picture.blockIndex) && scanner_.ReadRecordingData();
}

bool FrameSeek::Settle(const Picture& picture)
{
    if (!scanner_.ReturnToPicture(picture.blockIndex))
        return false;
    scanner_.ReadRecordingData();
    scanner_.MarkReached(picture.blockIndex, static_cast<double>(picture.presentationTicks) / kPtsTicksPerSecond,
                         picture.code);
    reachedTime_ = Shown(picture);
    return true;
}

}  // namespace lumetrak
