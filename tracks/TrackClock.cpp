#include "tracks/TrackClock.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Limits.h"
#include "ts/TransportPacket.h"

namespace lumetrak {

namespace {

// From the first sync picture up to the next sync picture that follows another, at most as many
// pictures as the transport stream's first GOP is read for.
std::vector<std::int64_t> FirstGopTicks(const std::vector<CodedPicture>& pictures)
{
    std::vector<std::int64_t> ticks;
    const auto first = std::find_if(pictures.begin(), pictures.end(), [](const CodedPicture& p) { return p.sync; });
    bool pastSync = false;
    for (auto picture = first; picture != pictures.end() && ticks.size() < limits::kFirstGopPictures; ++picture) {
        if (picture->sync && pastSync)
            break;
        pastSync = pastSync || !picture->sync;
        ticks.push_back(picture->presentationTicks);
    }
    return ticks;
}

}  // namespace

TickScale TrackTicks(const PictureTrack& track)
{
    const double ticksPerSecond = track.timescale;
    return TickScale{ticksPerSecond, std::max(1.0, kTimestampRoundingTicks / kPtsTicksPerSecond * ticksPerSecond)};
}

std::optional<StreamClock> MeasureTrackClock(const PictureTrack& track, const PictureCoding& firstPicture)
{
    return MeasurePictureClock(FirstGopTicks(track.pictures), firstPicture, TrackTicks(track));
}

}  // namespace lumetrak
