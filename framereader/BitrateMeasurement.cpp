#include "framereader/BitrateMeasurement.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Clip.h"
#include "core/Limits.h"
#include "framereader/TransportPacket.h"
#include "present/Labels.h"
#include "present/NumberText.h"

namespace lumetrak {

namespace {

// Payload bytes of a transport packet that count as video.
constexpr double kVideoBytesPerPacket = 184.0;
constexpr std::int64_t kInitialSmallestGap = 500000;  // 90 kHz ticks

// What one walk over the GOP counted.
struct GopCount {
    std::int64_t videoPackets = 0;
    std::int32_t pictures = 0;
    std::int64_t smallestGap = kInitialSmallestGap;
    std::int64_t previousPts = 0;
    int iPictures = 0;
    bool anyStartCode = false;
    bool done = false;

    void NoteTimestamp(std::int64_t pts)
    {
        smallestGap = std::min(smallestGap, pts > previousPts ? pts - previousPts : previousPts - pts);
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

std::int64_t MeasurementStart(const Clip& clip)
{
    const PictureMarks& marks = clip.scanner.marks;
    if (!clip.scanner.search.FoundAtP() || marks.lastPictureType != kPPicture)
        return marks.iPacketIndex * kPacketBytes + kFirstBlockOffset;
    // Back from the P picture by the size of the GOP measured last, to the GOP it belongs to.
    const BitrateMeasurement& last = clip.bitrate;
    const double gopBytes = std::trunc(last.gopDurationMs * last.videoBitrateKbps * 0.125);
    const auto gopPackets = static_cast<std::int64_t>(std::trunc(gopBytes / static_cast<double>(kPacketBytes)));
    return std::max(kFirstBlockOffset, (marks.pPacketIndex - gopPackets) * kPacketBytes + kFirstBlockOffset);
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

GopCount CountGop(ClipSession& session, std::int64_t start)
{
    GopCount count;
    std::array<std::uint8_t, limits::kPacketSize> block{};
    for (std::int64_t offset = start; offset < session.reader.Size() && !count.done; offset += kPacketBytes) {
        // No camera's GOP is this long: the clip is damaged here, and no figure is better than a wrong one.
        if (count.videoPackets > limits::kMaxGopPackets)
            return GopCount{};
        session.reader.Seek(offset);
        session.reader.Read(block.data(), block.size());
        const TransportPacket packet(block);
        if (!packet.HasSync())
            break;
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
    }
    return count;
}

}  // namespace

std::wstring BitrateText(double kilobitsPerSecond, std::int64_t picturesPerGop, double frameRate)
{
    std::wstring rate = FixedText(kilobitsPerSecond, 0);
    if (rate.size() > 3)
        rate.insert(rate.size() - 3, 1, L'\'');
    return rate + std::wstring(labels::kKilobitsPerSecond) + DecimalText(picturesPerGop) +
           std::wstring(labels::kFramesPerGop) + FixedText(frameRate, 2) + std::wstring(labels::kFramesPerSecond);
}

bool MeasureBitrate(Clip& clip)
{
    clip.record.bitrateText.clear();
    if (clip.record.isXavc)
        return MeasureXavcBitrate(clip);
    const std::int64_t start = MeasurementStart(clip);
    clip.bitrate = BitrateMeasurement{};
    ByteReader& stream = clip.session.reader;
    const std::int64_t resumeAt = stream.Position();
    const GopCount count = CountGop(clip.session, start);
    stream.Seek(resumeAt);
    if (count.iPictures < 1 || count.pictures < 1)
        return false;

    const double secondsPerPicture = static_cast<double>(count.smallestGap) / kPtsTicksPerSecond;
    const float durationMs = std::round(static_cast<float>(count.pictures * secondsPerPicture * 1000.0));
    // Pictures that share one timestamp leave no duration to divide by.
    if (!(durationMs > 0.0f))
        return false;
    BitrateMeasurement& measured = clip.bitrate;
    measured.gopPictureCount = count.pictures;
    measured.gopDurationMs = durationMs;
    measured.videoBitrateKbps = static_cast<double>(count.videoPackets) * kVideoBytesPerPacket * 8.0 / durationMs;
    clip.record.bitrateText = BitrateText(measured.videoBitrateKbps, count.pictures, clip.clipFrameRate);
    clip.scanner.timing.packetsPerPicture =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(count.videoPackets / count.pictures, 1, 0xFFFFFFFF));
    return true;
}

bool MeasureXavcBitrate(Clip& clip)
{
    const XavcTables& tables = clip.xavc;
    if (tables.xavcCurrentFrame >= tables.xavcFrameCount || tables.xavcSamplesPerChunk == 0 ||
        tables.xavcSamplesPerChunk > limits::kMaxPicturesPerGop || !(clip.clipFrameRate > 0.0))
        return false;
    const std::int64_t firstOfGop =
        std::int64_t{tables.xavcSamplesPerChunk} * (tables.xavcCurrentFrame / tables.xavcSamplesPerChunk);
    // The last GOP may be cut short: what lies behind the clip's last size is no size.
    const std::int64_t picturesPerGop =
        std::min<std::int64_t>(tables.xavcSamplesPerChunk, std::int64_t{tables.xavcFrameCount} - firstOfGop);
    const std::int64_t tableStart = tables.xavcVideoSizeTable + 4 * firstOfGop;
    ByteReader& stream = clip.session.reader;
    // Sizes the file does not hold are not summed as if they were there.
    if (!stream.Holds(tableStart, static_cast<std::uint64_t>(4 * picturesPerGop)))
        return false;
    stream.Seek(tableStart);
    double bytes = 0.0;
    for (std::int64_t i = 0; i < picturesPerGop; ++i)
        bytes += stream.ReadU32BE().value_or(0);
    const double seconds = static_cast<double>(picturesPerGop) / clip.clipFrameRate;
    clip.bitrate.videoBitrateKbps = bytes * 8.0 / (seconds * 1000.0);
    clip.bitrate.gopPictureCount = static_cast<std::int32_t>(std::min<std::int64_t>(picturesPerGop, INT32_MAX));
    clip.record.bitrateText = BitrateText(clip.bitrate.videoBitrateKbps, picturesPerGop, clip.clipFrameRate);
    return true;
}

}  // namespace lumetrak
