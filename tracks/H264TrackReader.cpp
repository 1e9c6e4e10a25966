#include "tracks/H264TrackReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "core/Limits.h"
#include "tracks/SampleNalUnits.h"
#include "tracks/TrackClock.h"
#include "ts/RecordingMetadata.h"
#include "ts/RecordingSei.h"

namespace lumetrak {

namespace {

// The share of the track's rounding within which a picture counts as displayed at the frame's
// time: 1.5 ticks of a 90 kHz track, as for the transport stream's timestamps.
constexpr double kSameInstantShare = 0.75;
// Never more than this share of a picture's interval, however coarse the track's ticks.
constexpr double kSameInstantMostOfInterval = 0.25;

std::optional<SequenceParameters> DescribedSequence(const PictureTrack& track)
{
    const std::vector<std::uint8_t>& set = track.sequenceParameterSet;
    if (set.size() < 2)
        return std::nullopt;
    return ParseSequenceParameters(RemoveEmulationPrevention(std::span(set).subspan(1)));
}

}  // namespace

bool H264TrackReader::TakeTrack(PictureTrack track)
{
    track_ = std::move(track);
    displayOrder_.resize(track_.pictures.size());
    std::iota(displayOrder_.begin(), displayOrder_.end(), std::uint32_t{0});
    std::stable_sort(displayOrder_.begin(), displayOrder_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return track_.pictures[a].presentationTicks < track_.pictures[b].presentationTicks;
    });
    const std::optional<SequenceParameters> described = DescribedSequence(track_);
    const auto firstSync = std::find_if(track_.pictures.begin(), track_.pictures.end(), [](const CodedPicture& p) { return p.sync; });
    PictureCoding coding;
    if (firstSync != track_.pictures.end())
        coding = ReadSampleCoding(reader_, *firstSync, track_.nalLengthBytes, described);
    if (!coding.sequence)
        coding.sequence = described;
    clock_ = MeasureTrackClock(track_, coding);
    return EarlyPicturesCarryRecordingData();
}

// Among the pictures of the first two GOPs: a camcorder writes recording data into every GOP's
// first picture or more.
bool H264TrackReader::EarlyPicturesCarryRecordingData()
{
    int syncPictures = 0;
    const std::size_t looked = std::min(track_.pictures.size(), limits::kFirstGopPictures * 2);
    for (std::size_t i = 0; i < looked; ++i) {
        const CodedPicture& picture = track_.pictures[i];
        if (picture.sync && ++syncPictures > 2)
            break;
        if (FindSampleRecordingMessage(reader_, picture, track_.nalLengthBytes))
            return true;
    }
    return false;
}

// In double precision: an edit may start the track anywhere in 64 bits.
double H264TrackReader::Seconds(std::int64_t presentationTicks) const
{
    return (static_cast<double>(presentationTicks) - static_cast<double>(track_.startTicks)) / track_.timescale;
}

// On the clock's picture grid, as the transport stream's scan gives its pictures' times: a track's
// ticks may be coarser than the camera's (Matroska counts milliseconds).
double H264TrackReader::PictureTime(std::int64_t presentationTicks) const
{
    const double seconds = Seconds(presentationTicks);
    return clock_ ? clock_->OnPictureGrid(seconds, TrackTicks(track_).roundingTicks / track_.timescale) : seconds;
}

double H264TrackReader::SameInstantTicks() const
{
    const double rounding = kSameInstantShare * TrackTicks(track_).roundingTicks;
    if (!clock_)
        return rounding;
    return std::min(rounding, kSameInstantMostOfInterval * clock_->pictureInterval * track_.timescale);
}

double H264TrackReader::ExposureInterval() const
{
    return clock_ ? clock_->ExposureInterval() : 0.0;
}

H264TrackReader::Clock H264TrackReader::ReadClock(std::optional<double> hostFrameRate) const
{
    const double frameRate = hostFrameRate.value_or(clock_ ? clock_->FrameRate() : kDefaultFrameRate);
    if (!(frameRate > 0.0) || !std::isfinite(frameRate) || displayOrder_.empty())
        return Clock{frameRate, std::nullopt};
    const std::int64_t lastTicks = track_.pictures[displayOrder_.back()].presentationTicks;
    const double lastPictureLasts = clock_ ? clock_->pictureInterval : 1.0 / frameRate;
    const double length = Seconds(lastTicks) + lastPictureLasts;
    if (!(length > 0.0))
        return Clock{frameRate, std::nullopt};
    // Times were rounded to whole ticks: a clip this much short of a whole frame holds it.
    const double rounding = TrackTicks(track_).roundingTicks / track_.timescale;
    const double frames = std::max(1.0, std::ceil((length - rounding) * frameRate));
    if (!(frames <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return Clock{frameRate, std::nullopt};
    return Clock{frameRate, static_cast<std::int32_t>(frames - 1.0)};
}

// The display place of the latest picture displayed by the time; nothing when all come later.
std::optional<std::size_t> H264TrackReader::LatestDisplayedBy(double ticks) const
{
    const auto later = std::upper_bound(displayOrder_.begin(), displayOrder_.end(), ticks, [this](double t, std::uint32_t index) {
        return t < static_cast<double>(track_.pictures[index].presentationTicks);
    });
    if (later == displayOrder_.begin())
        return std::nullopt;
    return static_cast<std::size_t>(later - displayOrder_.begin()) - 1;
}

// The first picture from the display place on, going back or on in display order, that carries
// recording data; its message is kept. Looks at as many pictures as a walk of the transport
// stream's seek reads at most.
std::optional<std::size_t> H264TrackReader::ShownFrom(std::size_t place, bool backwards)
{
    for (int looked = 0; looked < limits::kMostPicturesWalked && place < displayOrder_.size(); ++looked) {
        const std::uint32_t index = displayOrder_[place];
        if (auto message = FindSampleRecordingMessage(reader_, track_.pictures[index], track_.nalLengthBytes)) {
            payload_ = std::move(*message);
            return index;
        }
        if (backwards && place == 0)
            break;
        place = backwards ? place - 1 : place + 1;
    }
    return std::nullopt;
}

bool H264TrackReader::PositionFrame(std::int32_t frame, double clipFrameRate)
{
    if (frame < 0 || !(clipFrameRate > 0.0) || !std::isfinite(clipFrameRate))
        return false;
    const double frameTicks = static_cast<double>(track_.startTicks) + frame / clipFrameRate * track_.timescale;
    const std::optional<std::size_t> latest = LatestDisplayedBy(frameTicks + SameInstantTicks());
    std::optional<std::size_t> shown = latest ? ShownFrom(*latest, true) : std::nullopt;
    if (!shown)
        shown = ShownFrom(latest ? *latest + 1 : 0, false);
    if (!shown)
        return false;
    positioned_ = *shown;
    return true;
}

void H264TrackReader::DecodeRecordingData(RecordingData& record) const
{
    DecodeRecordingEntries(payload_, ExposureInterval(), record.camcorder);
}

// The GOP runs from the last sync picture decoded up to the positioned one to the next sync
// picture, or to the track's end. Its bytes are the pictures' samples as the container holds
// them: the elementary stream with a length before each NAL unit, where the transport stream's
// measurement counts whole packets (their headers, the PES headers and the stuffing of each
// picture's last packet too, a fraction of a percent at camcorder bitrates). Its duration is its
// pictures on the track's clock, as the stream's is.
std::optional<BitrateMeasurement> H264TrackReader::MeasureBitrate(double clipFrameRate) const
{
    const std::vector<CodedPicture>& pictures = track_.pictures;
    if (positioned_ >= pictures.size())
        return std::nullopt;
    std::size_t start = positioned_;
    while (!pictures[start].sync) {
        if (start == 0 || positioned_ - start >= static_cast<std::size_t>(limits::kMaxPicturesPerGop))
            return std::nullopt;
        --start;
    }
    std::size_t end = start + 1;
    while (end < pictures.size() && !pictures[end].sync && end - start < static_cast<std::size_t>(limits::kMaxPicturesPerGop))
        ++end;
    std::int64_t bytes = 0;
    for (std::size_t i = start; i < end; ++i)
        bytes += pictures[i].size;
    const auto count = static_cast<std::int64_t>(end - start);
    const double lastEnds = end < pictures.size() ? static_cast<double>(pictures[end].decodingTicks) : 0.0;
    const double secondsPerPicture = clock_ ? clock_->pictureInterval
                                            : (lastEnds - static_cast<double>(pictures[start].decodingTicks)) / count / track_.timescale;
    const float durationMs = std::round(static_cast<float>(count * secondsPerPicture * 1000.0));
    if (!(durationMs > 0.0f))
        return std::nullopt;
    const int picturesPerFrame = clock_ ? clock_->PicturesPerFrame() : 1;
    BitrateMeasurement measurement;
    measurement.gopPictureCount = static_cast<std::int32_t>((count + picturesPerFrame - 1) / picturesPerFrame);
    measurement.gopDurationMs = durationMs;
    measurement.videoBitrateKbps = static_cast<double>(bytes) * 8.0 / durationMs;
    measurement.frameRate = clipFrameRate;
    return measurement;
}

void H264TrackReader::ScanRecordingData(const std::function<void(double time, const RecordingData& record)>& onPicture)
{
    for (const std::uint32_t index : displayOrder_) {
        const CodedPicture& picture = track_.pictures[index];
        const auto message = FindSampleRecordingMessage(reader_, picture, track_.nalLengthBytes);
        if (!message)
            continue;
        RecordingData record;
        record.ResetForFrame();
        DecodeRecordingEntries(*message, ExposureInterval(), record.camcorder);
        onPicture(PictureTime(picture.presentationTicks), record);
    }
}

}  // namespace lumetrak
