#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ClipSession.h"
#include "core/RecordingData.h"
#include "ts/FrameSeek.h"
#include "ts/PacketScanner.h"
#include "ts/StreamClock.h"

namespace lumetrak {

// A camcorder transport stream as its reader keeps it from one refresh to the next: what
// detection measured, where the last seek stopped, the GOP measured last. Every refresh reads
// through the session's cursor; the file is opened and closed around it by the caller.
class TransportStreamReader {
public:
    explicit TransportStreamReader(ClipSession& session) : session_(session), scanner_(session), seek_(session, scanner_) {}
    TransportStreamReader(const TransportStreamReader&) = delete;
    TransportStreamReader& operator=(const TransportStreamReader&) = delete;

    // Recognises the stream laid out so by its first I picture and the P picture after it, and
    // reads its clock from its first GOP. False with the refusal in the session.
    bool Detect(const PacketLayout& layout);
    // Positions the stream on the picture that shows the frame at the clip's frame rate.
    bool SeekToFrame(std::int32_t frame, double clipFrameRate);
    // The recording data of the picture reached.
    void DecodeRecordingMetadata(RecordingData& record);
    // Reads the whole stream once, in order: the recording data of every picture that carries
    // some, in display order, with its time from the clip's first frame.
    void ScanRecordingData(const std::function<void(double time, const RecordingData& record)>& onPicture);
    // The bitrate of the GOP around the picture reached, its frames counted at the clip's frame
    // rate; nothing when nothing could be measured.
    std::optional<BitrateMeasurement> MeasureBitrate(double clipFrameRate);
    // Frees the packet buffer: nothing is held between refreshes.
    void EndRefresh() { scanner_.FreePacketBuffer(); }

    // What a host that does not say it learns from the stream's own clock: the frame rate (the
    // host's when it gives one) and the last frame at that rate, as far as the stream's last
    // pictures tell it, with the first GOP read at detection.
    struct Clock {
        double frameRate;
        std::optional<std::int32_t> lastFrame;
    };
    Clock ReadClock(std::optional<double> hostFrameRate);
    // The clock read at detection; nothing when the stream did not tell one.
    const std::optional<StreamClock>& OwnClock() const { return clock_; }

    // What detection and the last seek found.
    const StreamTiming& Timing() const { return scanner_.Timing(); }
    const MetadataSearch& Search() const { return scanner_.Search(); }
    const PictureMarks& Marks() const { return scanner_.Marks(); }
    const BitrateMeasurement& LastGop() const { return lastGop_; }
    // The time the last seek aimed at and the time of the picture it stopped at, from the
    // clip's start, and how far apart the two may be.
    double TargetTime() const { return seek_.TargetTime(); }
    double ReachedPictureTime() const { return seek_.ReachedTime(); }
    double SeekTolerance() const { return seek_.SeekTolerance(); }

private:
    double ExposureInterval() const;
    void KeepIndexForFile();
    std::optional<double> ClipLength(double lastPictureLasts);
    void EstimatePacketsPerPicture(double length);
    static std::optional<std::int32_t> LastFrame(double length, double clipFrameRate);

    ClipSession& session_;
    PacketScanner scanner_;
    FrameSeek seek_;
    BitrateMeasurement lastGop_;
    std::vector<std::int64_t> firstTicks_;  // the first GOP's timestamps, read at detection
    std::optional<StreamClock> clock_;
    bool decodingTimesRegular_ = false;  // a gap in the decoding timestamps tells a picture missing
};

}  // namespace lumetrak
