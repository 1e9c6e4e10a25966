#include "ts/StreamClock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/Limits.h"
#include "ts/TransportPacket.h"

namespace lumetrak {

namespace {

// How far apart neighbouring pictures are displayed: the smallest gap between the timestamps in
// display order, and the mean of the gaps that round to it.
struct DisplayStep {
    std::int64_t smallestTicks = 0;
    double meanTicks = 0.0;
};

std::optional<DisplayStep> MeasureDisplayStep(std::vector<std::int64_t> ticks, double roundingTicks)
{
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    if (ticks.size() < 2)
        return std::nullopt;
    std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 1; i < ticks.size(); ++i)
        smallest = std::min(smallest, ticks[i] - ticks[i - 1]);
    double sum = 0.0;
    int steps = 0;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        const std::int64_t gap = ticks[i] - ticks[i - 1];
        if (static_cast<double>(gap - smallest) <= roundingTicks) {
            sum += static_cast<double>(gap);
            ++steps;
        }
    }
    return DisplayStep{smallest, sum / steps};
}

// Timestamps alone show field pictures where a frame's two fields stand apart from the pictures
// around them: the first picture's second field follows it by one step, and the next picture
// (an anchor decoded ahead of reordered B pictures) does not. A stream of I and P pictures alone
// looks the same field-coded or progressive; it counts as progressive, one frame to a picture.
bool ShowsFieldPairs(const std::vector<std::int64_t>& decodeOrder, const DisplayStep& step, const TickScale& scale)
{
    if (decodeOrder.size() < 3)
        return false;
    return scale.WithinRounding(static_cast<double>(decodeOrder[1] - decodeOrder[0]), step.meanTicks) &&
           !scale.WithinRounding(static_cast<double>(decodeOrder[2] - decodeOrder[1]), step.meanTicks);
}

// Whether each timestamped picture is one field. The slice header says whether the pictures are
// fields; where the sequence states its clock, a step of a field's time tells one field to a PES
// from a frame's two fields sharing one.
bool EachPictureAField(const std::vector<std::int64_t>& presentationTicks, const PictureCoding& coding,
                       const std::optional<DisplayStep>& step, const TickScale& scale)
{
    const std::optional<bool>& field = coding.fieldPicture;
    if (!field)
        return step && ShowsFieldPairs(presentationTicks, *step, scale);
    if (!*field)
        return false;
    const std::optional<SequenceParameters>& sequence = coding.sequence;
    if (!step || !sequence || !sequence->StatesFrameInterval())
        return true;
    const double fieldTicks = sequence->FrameInterval() / 2.0 * scale.ticksPerSecond;
    return std::fabs(step->meanTicks - fieldTicks) <= std::fabs(step->meanTicks - 2.0 * fieldTicks);
}

// A picture's PES start with a timestamp at the offset, and the type of its delimiter.
struct StampedPicture {
    std::int64_t ptsTicks = 0;
    std::uint8_t code = 0;
};

std::optional<StampedPicture> StampedPictureAt(ClipSession& session, const PacketLayout& layout, std::int64_t offset)
{
    std::array<std::uint8_t, limits::kPacketSize> block{};
    session.reader.Seek(offset);
    session.reader.Read(block.data(), static_cast<std::size_t>(layout.blockBytes));
    const TransportPacket packet = layout.Packet(block);
    if (!packet.HasSync() || !packet.IsVideoPesStart() || packet.Timestamps() == TimestampFlags::None)
        return std::nullopt;
    bool anyStartCode = false;
    const auto delimiter = packet.FindPictureDelimiterFrom(packet.PesPayloadStart(), anyStartCode);
    return StampedPicture{packet.PtsTicks(), delimiter ? delimiter->code : std::uint8_t{0}};
}

bool IsAnchor(std::uint8_t code) { return code == kIPicture || code == kPPicture; }

}  // namespace

double StreamClock::OnPictureGrid(double seconds, double rounding) const
{
    if (!(pictureInterval > 0.0))
        return seconds;
    const double onGrid = std::round(seconds / pictureInterval) * pictureInterval;
    return std::fabs(onGrid - seconds) <= rounding ? onGrid : seconds;
}

FirstGop ReadFirstGop(ClipSession& session, PacketScanner& scanner)
{
    const std::int64_t resumeAt = session.reader.Position();
    FirstGop gop;
    std::optional<std::int64_t> firstIBlock;
    bool pastIPictures = false;  // a P or B picture met: the next I picture begins the second GOP
    session.reader.Seek(scanner.Layout().BlockOffset(0));
    while (const auto picture = scanner.NextPicture()) {
        if (!firstIBlock) {
            if (picture->blockIndex > limits::kDetectionScanPackets)
                break;
            if (picture->code != kIPicture)
                continue;
            firstIBlock = picture->blockIndex;
            gop.coding = ReadPictureCoding(scanner.ReadPictureHead());
        } else if (picture->code == kIPicture && pastIPictures) {
            break;
        } else if (picture->blockIndex - *firstIBlock > limits::kFirstGopPackets) {
            break;
        }
        pastIPictures = pastIPictures || picture->code != kIPicture;
        gop.presentationTicks.push_back(picture->presentationTicks);
        gop.pictures.push_back(*picture);
        if (gop.presentationTicks.size() >= limits::kFirstGopPictures)
            break;
    }
    session.reader.Seek(resumeAt);
    return gop;
}

// The timestamps decide: players and editors place each picture at its timestamp, and the
// frames counted here must be theirs. Where the sequence's clock agrees with them within the
// muxer's rounding it gives the exact figure they round (1001/60000 s where they step 1501 and
// 1502 ticks); where it disagrees it is the one that is wrong: the clock in the video usability
// information is optional, and encoders are known to write a field's time for a frame's there.
std::optional<StreamClock> MeasureStreamClock(const FirstGop& gop)
{
    return MeasurePictureClock(gop.presentationTicks, gop.coding, TickScale{kPtsTicksPerSecond, kTimestampRoundingTicks});
}

std::optional<StreamClock> MeasurePictureClock(const std::vector<std::int64_t>& presentationTicks, const PictureCoding& coding,
                                               const TickScale& scale)
{
    const std::optional<DisplayStep> step = MeasureDisplayStep(presentationTicks, scale.roundingTicks);
    const std::optional<SequenceParameters>& sequence = coding.sequence;
    StreamClock clock;
    clock.fieldPictures = EachPictureAField(presentationTicks, coding, step, scale);
    clock.interlaced = clock.fieldPictures || coding.fieldPicture.value_or(false) || (sequence && sequence->MayCodeFields());
    std::optional<double> statedTicks;
    if (sequence && sequence->StatesFrameInterval())
        statedTicks = sequence->FrameInterval() / clock.PicturesPerFrame() * scale.ticksPerSecond;
    double pictureTicks = 0.0;
    if (step)
        pictureTicks = statedTicks && scale.WithinRounding(*statedTicks, step->meanTicks) ? *statedTicks : step->meanTicks;
    else if (statedTicks)
        pictureTicks = *statedTicks;
    if (!(pictureTicks > 0.0) || !std::isfinite(pictureTicks))
        return std::nullopt;
    clock.pictureInterval = pictureTicks / scale.ticksPerSecond;
    return clock;
}

std::optional<std::int64_t> LatestTicks(const std::vector<std::int64_t>& ticks, std::int64_t referenceTicks)
{
    std::optional<std::int64_t> latest;
    for (const std::int64_t pts : ticks)
        latest = std::max(latest.value_or(std::numeric_limits<std::int64_t>::min()), referenceTicks + TicksSince(referenceTicks, pts));
    return latest;
}

std::optional<std::int64_t> LastPictureTicks(ClipSession& session, const PacketLayout& layout, std::int64_t referenceTicks)
{
    const std::int64_t resumeAt = session.reader.Position();
    std::vector<std::int64_t> ticks;
    const std::int64_t lastBlock = layout.BlocksIn(std::max<std::int64_t>(0, session.reader.Size() - layout.blockBytes));
    for (std::int64_t block = lastBlock, read = 0; block >= 0 && read < limits::kLastPicturesPackets; --block, ++read) {
        const auto picture = StampedPictureAt(session, layout, layout.BlockOffset(block));
        if (!picture)
            continue;
        ticks.push_back(picture->ptsTicks);
        if (IsAnchor(picture->code) || ticks.size() >= limits::kLastPictures)
            break;
    }
    session.reader.Seek(resumeAt);
    return LatestTicks(ticks, referenceTicks);
}

}  // namespace lumetrak
