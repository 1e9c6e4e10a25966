#pragma once

#include <cstdint>
#include <optional>

#include "core/ClipSession.h"
#include "ts/PacketScanner.h"

namespace lumetrak {

// Positions the transport stream on the picture that shows a frame. There is no index: the
// stream is jumped by an estimate of packets per picture, read forward to the next I (or P)
// picture, and the estimate corrected at each candidate until the picture is close enough. From
// there it steps, picture by picture, to the one displayed at the frame's own time: that picture
// when it carries recording data, else the nearest before it that does (after it, where none
// does before), so that what a frame shows never depends on what was read before.
class FrameSeek final : public SeekRefiner {
public:
    FrameSeek(ClipSession& session, PacketScanner& scanner) : session_(session), scanner_(scanner) {}

    bool SeekToFrame(std::int32_t frame, double clipFrameRate);
    bool RefineSeek(std::uint8_t pictureType, double pictureTime, double& previousDifference) override;

    // The time the last seek aimed at and the time of the picture it stopped at, from the
    // clip's start, and how far apart the jumps leave the two before the walk.
    double TargetTime() const { return targetTime_; }
    double ReachedTime() const { return reachedTime_; }
    double SeekTolerance() const { return seekTolerance_; }

private:
    // A picture of the stream as the step sees it; time from the clip's start.
    struct Picture {
        std::int64_t blockIndex = 0;
        double time = 0.0;
        std::uint8_t code = 0;
    };
    // What a walk forward from an anchor picture found.
    struct Walk {
        std::optional<Picture> shown;  // the latest displayed by the frame's time, with data
        std::optional<Picture> after;  // the earliest displayed after it, with data
    };

    void ChooseToleranceAndMargin(double clipFrameRate);
    void JumpByEstimate();
    double SeekInterval() const { return seekInterval_; }
    const PacketLayout& Layout() const { return scanner_.Layout(); }
    bool LandNearTarget();
    std::optional<Picture> Landing() const;
    bool StepToShownPicture(std::optional<Picture> landing);
    std::optional<Picture> AnchorBefore(std::int64_t blockIndex);
    Picture CloserAnchor(const Picture& anchor);
    std::optional<Picture> FirstAnchorBetween(std::int64_t fromBlock, std::int64_t endBlock);
    Walk WalkPictures(std::int64_t fromBlock, std::optional<std::int64_t> endBlock);
    bool CarriesRecordingData();
    bool Settle(const Picture& picture);
    Picture Seen(const PictureStart& start) const;

    ClipSession& session_;
    PacketScanner& scanner_;
    double seekInterval_ = 0.0;  // picture interval the jumps are reckoned in
    double targetTime_ = 0.0;
    double timeToTarget_ = 0.0;
    double seekTolerance_ = 0.0;
    std::int64_t endMarginPackets_ = 0;  // room kept clear of the clip's end by every jump
    bool jumpedForward_ = false;
    double reachedTime_ = 0.0;
};

}  // namespace lumetrak
