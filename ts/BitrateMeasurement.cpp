#include "ts/BitrateMeasurement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/Limits.h"
#include "ts/TransportPacket.h"

namespace lumetrak {

namespace {

// Payload bytes of a transport packet that count as video.
constexpr double kVideoBytesPerPacket = 184.0;
constexpr std::int64_t kInitialSmallestGap = 500000;  // 90 kHz ticks

// What one walk over the GOP counted.
struct GopCount {
    std::int64_t endBlock = 0;  // where the count ended: the next GOP's I picture, or the clip's end
    std::int64_t videoPackets = 0;
    std::int32_t pictures = 0;
    std::int64_t smallestGap = kInitialSmallestGap;
    std::optional<std::int64_t> previousPts;
    int iPictures = 0;
    bool anyStartCode = false;
    bool done = false;

    // Gaps between neighbouring timestamps, also across a wrap of the counter.
    void NoteTimestamp(std::int64_t pts)
    {
        if (previousPts)
            smallestGap = std::min(smallestGap, std::abs(TicksSince(*previousPts, pts)));
        previousPts = pts;
    }

    // An I picture starts the count afresh; the next one ends the GOP without being part of it.
    void NoteIPicture()
    {
        if (iPictures >= 1) {
            ++iPictures;
            --videoPackets;
            --pictures;
            done = true;
            return;
        }
        videoPackets = 1;
        pictures = 1;
        iPictures = 1;
    }
};

// The GOP of the picture the seek stopped at starts at the last I picture decoded before it.
std::int64_t MeasurementStart(PacketScanner& scanner)
{
    const PictureMarks& marks = scanner.Marks();
    if (marks.lastPictureType == kIPicture)
        return scanner.Layout().BlockOffset(marks.reachedPacketIndex);
    const auto gopStart = scanner.LastPictureBefore(marks.reachedPacketIndex,
                                                    [](const PictureStart& start) { return start.code == kIPicture; });
    return scanner.Layout().BlockOffset(gopStart.value_or(PictureStart{}).blockIndex);
}

// Looks for the picture's delimiter; false when the walk must end (no start code at all).
bool CountPicture(const TransportPacket& packet, GopCount& count)
{
    const auto delimiter = packet.FindPictureDelimiter(count.anyStartCode);
    if (!delimiter)
        return count.anyStartCode;
    if (delimiter->code == kIPicture)
        count.NoteIPicture();
    return true;
}

GopCount CountGop(ByteReader& reader, const PacketLayout& layout, std::int64_t start)
{
    GopCount count;
    count.endBlock = layout.BlockIndexAt(start);
    std::array<std::uint8_t, limits::kPacketSize> block{};
    for (std::int64_t offset = start; offset < reader.Size() && !count.done; offset += layout.blockBytes) {
        // No camera's GOP is this long: the clip is damaged here, and no figure is better than a wrong one.
        if (count.videoPackets > limits::kMaxGopPackets)
            return GopCount{};
        reader.Seek(offset);
        reader.Read(block.data(), static_cast<std::size_t>(layout.blockBytes));
        const TransportPacket packet = layout.Packet(block);
        if (!packet.HasSync())
            break;
        count.endBlock = layout.BlockIndexAt(offset) + 1;
        if (!packet.IsVideo())
            continue;
        ++count.videoPackets;
        if (!packet.PayloadUnitStart())
            continue;
        ++count.pictures;
        const TimestampFlags flags = packet.Timestamps();
        if (flags == TimestampFlags::None)
            continue;
        count.NoteTimestamp(packet.PtsTicks());
        if (flags == TimestampFlags::PtsAndDts && !CountPicture(packet, count))
            break;
        if (count.done)
            count.endBlock = layout.BlockIndexAt(offset);
    }
    return count;
}

// The GOP of the picture reached, counted now or found among those counted before.
std::optional<CountedGop> CountedGopOfReached(ByteReader& reader, PacketScanner& scanner)
{
    if (const auto counted = scanner.Index().GopHolding(scanner.Marks().reachedPacketIndex))
        return counted;
    const std::int64_t resumeAt = reader.Position();
    const std::int64_t start = MeasurementStart(scanner);
    const GopCount count = CountGop(reader, scanner.Layout(), start);
    reader.Seek(resumeAt);
    if (count.iPictures < 1 || count.pictures < 1)
        return std::nullopt;
    const CountedGop gop{scanner.Layout().BlockIndexAt(start), count.endBlock, count.videoPackets, count.pictures,
                         count.smallestGap};
    scanner.Index().NoteGop(gop);
    return gop;
}

}  // namespace

std::optional<BitrateMeasurement> MeasureGopBitrate(ByteReader& reader, PacketScanner& scanner,
                                                    const std::optional<StreamClock>& clock, double clipFrameRate)
{
    const std::optional<CountedGop> count = CountedGopOfReached(reader, scanner);
    if (!count)
        return std::nullopt;

    const double secondsPerPicture =
        clock ? clock->pictureInterval : static_cast<double>(count->smallestGap) / kPtsTicksPerSecond;
    const float durationMs = std::round(static_cast<float>(count->pictures * secondsPerPicture * 1000.0));
    // Pictures that share one timestamp leave no duration to divide by.
    if (!(durationMs > 0.0f))
        return std::nullopt;
    // Field pictures count two to a frame; a GOP cut by the clip's end may end on a frame's first field.
    const int picturesPerFrame = clock ? clock->PicturesPerFrame() : 1;
    BitrateMeasurement measurement;
    measurement.gopPictureCount = (count->pictures + picturesPerFrame - 1) / picturesPerFrame;
    measurement.gopDurationMs = durationMs;
    measurement.videoBitrateKbps = static_cast<double>(count->videoPackets) * kVideoBytesPerPacket * 8.0 / durationMs;
    measurement.frameRate = clipFrameRate;
    scanner.EstimatePacketsPerPicture(static_cast<double>(count->videoPackets / count->pictures));
    return measurement;
}

}  // namespace lumetrak
