#include "ts/TransportStreamReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ts/BitrateMeasurement.h"
#include "ts/PictureRate.h"
#include "ts/RecordingMetadata.h"
#include "ts/RecordingScan.h"
#include "ts/TransportPacket.h"
#include "ts/TransportStreamDetection.h"

namespace lumetrak {

namespace {

// A product of a time and a rate this close below a whole frame is rounding noise.
constexpr double kFrameNoise = 1e-6;

// Whether the pictures are fields, two to a frame. Timestamps show it where a frame's two
// fields stand apart from the pictures around them: the first picture's second field follows
// it by one picture interval, and the next picture (an anchor decoded ahead of reordered B
// pictures) does not. A stream of I and P pictures alone looks the same field-coded or
// progressive; it counts as progressive, one frame to a picture.
bool ShowsFieldPairs(const std::vector<std::int64_t>& firstTicks, std::int64_t pictureIntervalTicks)
{
    if (firstTicks.size() < 3 || pictureIntervalTicks <= 0)
        return false;
    return firstTicks[1] - firstTicks[0] == pictureIntervalTicks && firstTicks[2] - firstTicks[1] != pictureIntervalTicks;
}

}  // namespace

// The picture interval the seeks reckon in is the smallest gap between the first pictures'
// timestamps: detection alone may only have met pictures some places apart.
bool TransportStreamReader::Detect()
{
    scanner_.ResetForDetection();
    if (!DetectTransportStream(session_, scanner_))
        return false;
    firstTicks_ = FirstPictureTicks(session_);
    if (const std::int64_t gap = SmallestTickGap(firstTicks_); gap > 0)
        scanner_.timing.pictureInterval = static_cast<double>(gap) / kPtsTicksPerSecond;
    return true;
}

bool TransportStreamReader::SeekToFrame(std::int32_t frame, double clipFrameRate)
{
    return seek_.SeekToFrame(frame, clipFrameRate);
}

void TransportStreamReader::DecodeRecordingMetadata(RecordingData& record)
{
    lumetrak::DecodeRecordingMetadata(scanner_, record);
}

void TransportStreamReader::ScanRecordingData(const std::function<void(double time, const RecordingData& record)>& onPicture)
{
    ScanRecordingPictures(session_, scanner_, [&](const RecordingPicture& picture) {
        RecordingData record;
        record.ResetForFrame();
        DecodeRecordingEntries(picture.payload, scanner_.timing.pictureInterval, record);
        onPicture(picture.time, record);
    });
}

bool TransportStreamReader::MeasureBitrate(double clipFrameRate, std::wstring& bitrateText)
{
    return MeasureGopBitrate(session_.reader, scanner_, lastGop_, clipFrameRate, bitrateText);
}

TransportStreamReader::Clock TransportStreamReader::ReadClock(std::optional<double> hostFrameRate)
{
    const std::int64_t pictureTicks = SmallestTickGap(firstTicks_);
    double frameRate = kDefaultFrameRate;
    if (hostFrameRate) {
        frameRate = *hostFrameRate;
    } else if (pictureTicks > 0) {
        const double picturesPerSecond = kPtsTicksPerSecond / static_cast<double>(pictureTicks);
        frameRate = ShowsFieldPairs(firstTicks_, pictureTicks) ? picturesPerSecond / 2.0 : picturesPerSecond;
    }
    if (!(frameRate > 0.0))
        return Clock{frameRate, std::nullopt};
    const std::optional<double> length = ClipLength(pictureTicks > 0 ? static_cast<double>(pictureTicks) / kPtsTicksPerSecond
                                                                     : 1.0 / frameRate);
    if (!length)
        return Clock{frameRate, std::nullopt};
    EstimatePacketsPerPicture(*length);
    return Clock{frameRate, LastFrame(*length, frameRate)};
}

// Seconds from the clip's start to the end of its last picture; nothing when the end cannot be
// told. Damaged timestamps that run backwards leave the clip as long as its first pictures.
std::optional<double> TransportStreamReader::ClipLength(double lastPictureLasts)
{
    const std::int64_t reference = scanner_.timing.referenceTicks.value_or(0);
    const std::optional<std::int64_t> lastTicks = LastPictureTicks(session_, reference);
    const std::optional<std::int64_t> firstLatest = LatestTicks(firstTicks_, reference);
    const std::optional<std::int64_t> lastPictureTicks =
        lastTicks && firstLatest ? std::max(*lastTicks, *firstLatest) : (lastTicks ? lastTicks : firstLatest);
    if (!lastPictureTicks)
        return std::nullopt;
    const double lastPictureTime = static_cast<double>(*lastPictureTicks) / kPtsTicksPerSecond;
    const double length = lastPictureTime - scanner_.timing.clipStartTime + lastPictureLasts;
    if (!(length > 0.0))
        return std::nullopt;
    return length;
}

// The seek's first estimate: the clip's packets spread over its pictures. Detection's, from the
// first I picture to the P picture after it, counts an I picture's size for every picture.
void TransportStreamReader::EstimatePacketsPerPicture(double length)
{
    const double interval = scanner_.timing.pictureInterval;
    if (!(interval > 0.0))
        return;
    const double pictures = std::max(1.0, length / interval);
    const double packets = static_cast<double>(session_.reader.Size() / kPacketBytes) / pictures;
    scanner_.timing.packetsPerPicture = static_cast<std::uint32_t>(std::clamp(packets, 1.0, 4.0e9));
}

// As a host knows it from the clip's length (up to the end of its last picture).
std::optional<std::int32_t> TransportStreamReader::LastFrame(double length, double clipFrameRate)
{
    // However slow the rate, frame 0 shows the clip's first picture.
    const double frames = std::max(1.0, std::ceil(length * clipFrameRate - kFrameNoise));
    if (!(frames <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return std::nullopt;
    return static_cast<std::int32_t>(frames - 1.0);
}

}  // namespace lumetrak
