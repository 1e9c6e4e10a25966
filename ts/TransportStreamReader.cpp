#include "ts/TransportStreamReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ts/BitrateMeasurement.h"
#include "ts/RecordingMetadata.h"
#include "ts/RecordingScan.h"
#include "ts/TransportPacket.h"
#include "ts/TransportStreamDetection.h"

namespace lumetrak {

namespace {

// A clip this much short of a whole frame holds it: its timestamps were rounded to whole ticks.
constexpr double kTimestampRounding = kTimestampRoundingTicks / kPtsTicksPerSecond;

// Whether the pictures, read one after the other, are decoded one picture interval apart each:
// where a muxer gives a B picture's presentation time for its decoding time, or a field the
// time of its frame, a gap in the decoding timestamps does not tell a picture missing.
bool DecodingTimesRegular(const std::vector<PictureStart>& pictures, double intervalTicks)
{
    if (pictures.size() < 2 || !(intervalTicks > 0.0))
        return false;
    for (std::size_t k = 1; k < pictures.size(); ++k) {
        const auto gap = static_cast<double>(pictures[k].decodingTicks - pictures[k - 1].decodingTicks);
        if (std::fabs(gap - intervalTicks) > kTimestampRoundingTicks / 2.0)
            return false;
    }
    return true;
}

}  // namespace

bool TransportStreamReader::Detect(const PacketLayout& layout)
{
    scanner_.ResetForDetection();
    scanner_.Index().KeepFor(session_.reader.Stamp());
    scanner_.UseLayout(layout);
    session_.reader.Seek(layout.BlockOffset(0));
    if (!DetectTransportStream(session_, scanner_))
        return false;
    const FirstGop gop = ReadFirstGop(session_, scanner_);
    firstTicks_ = gop.presentationTicks;
    seek_.LearnPictureOrder(gop.pictures);
    clock_ = MeasureStreamClock(gop);
    decodingTimesRegular_ = clock_ && DecodingTimesRegular(gop.pictures, clock_->pictureInterval * kPtsTicksPerSecond);
    if (!clock_)
        return true;
    // The seeks reckon in the stream's pictures, fields where each picture is one. Where only
    // the timestamps tell, detection's own field test stands: a P picture a field's time after
    // the I picture.
    const bool fieldCoded = clock_->fieldPictures || (scanner_.Timing().FieldCoded() && !gop.coding.fieldPicture);
    scanner_.TakeClock(clock_->pictureInterval, fieldCoded);
    KeepIndexForFile();
    return true;
}

// What the index holds is of the file as it was: a file written anew, cut or grown since drops
// it. Pictures follow one another by their decoding timestamps only where the first GOP showed
// them rising by one picture interval a picture.
void TransportStreamReader::KeepIndexForFile()
{
    PictureIndex& index = scanner_.Index();
    index.KeepFor(session_.reader.Stamp());
    index.TakePictureInterval(decodingTimesRegular_ ? clock_->pictureInterval * kPtsTicksPerSecond : 0.0);
}

// Without a clock of its own, the stream's smallest picture gap seen stands in.
double TransportStreamReader::ExposureInterval() const
{
    return clock_ ? clock_->ExposureInterval() : scanner_.Timing().pictureInterval;
}

bool TransportStreamReader::SeekToFrame(std::int32_t frame, double clipFrameRate)
{
    KeepIndexForFile();
    return seek_.SeekToFrame(frame, clipFrameRate);
}

void TransportStreamReader::DecodeRecordingMetadata(RecordingData& record)
{
    lumetrak::DecodeRecordingMetadata(scanner_, ExposureInterval(), record.camcorder);
}

void TransportStreamReader::ScanRecordingData(const std::function<void(double time, const RecordingData& record)>& onPicture)
{
    KeepIndexForFile();
    ScanRecordingPictures(session_, scanner_, [&](const RecordingPicture& picture) {
        RecordingData record;
        record.ResetForFrame();
        DecodeRecordingEntries(picture.payload, ExposureInterval(), record.camcorder);
        onPicture(clock_ ? clock_->OnPictureGrid(picture.time, kTimestampRounding) : picture.time, record);
    });
}

std::optional<BitrateMeasurement> TransportStreamReader::MeasureBitrate(double clipFrameRate)
{
    KeepIndexForFile();
    std::optional<BitrateMeasurement> measured = MeasureGopBitrate(session_.reader, scanner_, clock_, clipFrameRate);
    lastGop_ = measured.value_or(BitrateMeasurement{});
    return measured;
}

TransportStreamReader::Clock TransportStreamReader::ReadClock(std::optional<double> hostFrameRate)
{
    const double frameRate = hostFrameRate.value_or(clock_ ? clock_->FrameRate() : kDefaultFrameRate);
    if (!(frameRate > 0.0) || !std::isfinite(frameRate))
        return Clock{frameRate, std::nullopt};
    const std::optional<double> length = ClipLength(clock_ ? clock_->pictureInterval : 1.0 / frameRate);
    if (!length)
        return Clock{frameRate, std::nullopt};
    EstimatePacketsPerPicture(*length);
    return Clock{frameRate, LastFrame(*length, frameRate)};
}

// Seconds from the clip's start to the end of its last picture; nothing when the end cannot be
// told. Damaged timestamps that run backwards leave the clip as long as its first pictures.
std::optional<double> TransportStreamReader::ClipLength(double lastPictureLasts)
{
    const std::int64_t reference = scanner_.Timing().referenceTicks.value_or(0);
    const std::optional<std::int64_t> lastTicks = LastPictureTicks(session_, scanner_.Layout(), reference);
    const std::optional<std::int64_t> firstLatest = LatestTicks(firstTicks_, reference);
    const std::optional<std::int64_t> lastPictureTicks =
        lastTicks && firstLatest ? std::max(*lastTicks, *firstLatest) : (lastTicks ? lastTicks : firstLatest);
    if (!lastPictureTicks)
        return std::nullopt;
    const double lastPictureTime = static_cast<double>(*lastPictureTicks) / kPtsTicksPerSecond;
    const double length = lastPictureTime - scanner_.Timing().clipStartTime + lastPictureLasts;
    if (!(length > 0.0))
        return std::nullopt;
    return length;
}

// The seek's first estimate: the clip's packets spread over its pictures. Detection's, from the
// first I picture to the P picture after it, counts an I picture's size for every picture.
void TransportStreamReader::EstimatePacketsPerPicture(double length)
{
    const double interval = scanner_.Timing().pictureInterval;
    if (!(interval > 0.0))
        return;
    const double pictures = std::max(1.0, length / interval);
    const double packets = static_cast<double>(scanner_.Layout().BlocksIn(session_.reader.Size())) / pictures;
    scanner_.EstimatePacketsPerPicture(packets);
}

// As a host knows it from the clip's length (up to the end of its last picture).
std::optional<std::int32_t> TransportStreamReader::LastFrame(double length, double clipFrameRate)
{
    // However slow the rate, frame 0 shows the clip's first picture.
    const double frames = std::max(1.0, std::ceil((length - kTimestampRounding) * clipFrameRate));
    if (!(frames <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return std::nullopt;
    return static_cast<std::int32_t>(frames - 1.0);
}

}  // namespace lumetrak
