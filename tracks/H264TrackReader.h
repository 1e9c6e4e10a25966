#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/ByteReader.h"
#include "core/RecordingData.h"
#include "tracks/CodedPictures.h"
#include "ts/StreamClock.h"

namespace lumetrak {

// A camcorder's H.264 pictures in a container's video track, read as its transport stream is:
// a frame shows the picture displayed at the frame's time, when it carries recording data, else
// the nearest before it that does (after it, where none does before); frames are counted from
// the first displayed picture on the track's own clock. The container's tables say where each
// picture lies and when it is displayed, so nothing is sought: a refresh reads the first bytes
// of the pictures it looks at. Every read goes through the cursor given; the file is opened and
// closed around each refresh by the caller.
class H264TrackReader {
public:
    explicit H264TrackReader(ByteReader& reader) : reader_(reader) {}
    H264TrackReader(const H264TrackReader&) = delete;
    H264TrackReader& operator=(const H264TrackReader&) = delete;

    // Takes the track a container's reader laid out and reads its clock from its sequence
    // parameters and first GOP. False when none of its first pictures carries recording data:
    // the track is no camcorder's.
    bool TakeTrack(PictureTrack track);

    // The frame rate (the host's when it gives one, else the track's own) and the last frame at
    // that rate: the one that starts before the last picture ends.
    struct Clock {
        double frameRate;
        std::optional<std::int32_t> lastFrame;
    };
    Clock ReadClock(std::optional<double> hostFrameRate) const;

    // Chooses the picture that shows the frame at the clip's frame rate and reads its recording
    // data; false when no picture with recording data is found for it.
    bool PositionFrame(std::int32_t frame, double clipFrameRate);
    // The recording data of the picture positioned.
    void DecodeRecordingData(RecordingData& record) const;
    // The bitrate of the GOP around the picture positioned, from the sync pictures before and
    // after it, its frames counted at the clip's frame rate; nothing when the track has no sync
    // picture before it within a GOP's reach.
    std::optional<BitrateMeasurement> MeasureBitrate(double clipFrameRate) const;
    // Every picture that carries recording data, in display order, with its time from the first
    // displayed picture.
    void ScanRecordingData(const std::function<void(double time, const RecordingData& record)>& onPicture);

private:
    std::optional<std::size_t> LatestDisplayedBy(double ticks) const;
    std::optional<std::size_t> ShownFrom(std::size_t place, bool backwards);
    bool EarlyPicturesCarryRecordingData();
    double SameInstantTicks() const;
    double ExposureInterval() const;
    double Seconds(std::int64_t presentationTicks) const;
    double PictureTime(std::int64_t presentationTicks) const;

    ByteReader& reader_;
    PictureTrack track_;
    std::vector<std::uint32_t> displayOrder_;  // the pictures' indices in decoding order, sorted by display time
    std::optional<StreamClock> clock_;
    std::size_t positioned_ = 0;  // the picture the last positioning chose, counted in decoding order
    std::vector<std::uint8_t> payload_;  // the positioned picture's recording-data message
};

}  // namespace lumetrak
