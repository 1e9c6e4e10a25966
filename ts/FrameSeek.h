#pragma once

#include <cstdint>

#include "core/ClipSession.h"
#include "ts/PacketScanner.h"

namespace lumetrak {

// Positions the transport stream on the picture that shows a frame. There is no index: the
// stream is jumped by an estimate of packets per picture, read forward to the next I (or P)
// picture, and the estimate corrected at each candidate until the picture is close enough.
class FrameSeek final : public SeekRefiner {
public:
    FrameSeek(ClipSession& session, PacketScanner& scanner) : session_(session), scanner_(scanner) {}

    bool SeekToFrame(std::int32_t frame, double clipFrameRate);
    void JumpByEstimate();
    bool RefineSeek(std::uint8_t pictureType, double pictureTime, double& previousDifference) override;

    double targetTime = 0.0;
    double timeToTarget = 0.0;
    double seekTolerance = 0.0;
    std::int64_t endMarginPackets = 0;
    bool jumpedForward = false;

private:
    void ChooseToleranceAndMargin(double clipFrameRate);
    double SeekInterval() const { return seekInterval_; }

    ClipSession& session_;
    PacketScanner& scanner_;
    double seekInterval_ = 0.0;  // picture interval the jumps are reckoned in
};

}  // namespace lumetrak
