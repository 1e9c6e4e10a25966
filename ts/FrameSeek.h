#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/ClipSession.h"
#include "ts/PacketScanner.h"
#include "ts/PictureIndex.h"

namespace lumetrak {

// Positions the transport stream on the picture that shows a frame. Decoding timestamps rise by
// one picture interval a picture, so the seek lands where the picture decoded a little before the
// frame's time should start, reads the timestamps of the picture found there, and corrects,
// without reading what lies between. From there it steps, picture by picture in decoding order,
// to the one displayed at the frame's own time: that picture when it carries recording data, else
// the nearest before it that does (after it, where none does before), so that what a frame shows
// never depends on what was read before. The steps take what the clip's picture index knows,
// jump over large pictures to the start their successor's timestamp places, and read the packets
// of the rest.
class FrameSeek final {
public:
    FrameSeek(ClipSession& session, PacketScanner& scanner) : session_(session), scanner_(scanner) {}

    // How far in decoding order the pictures displayed at a time may follow the I or P picture
    // they are decoded after, as the clip's first GOP shows it.
    void LearnPictureOrder(const std::vector<PictureStart>& firstGop);
    bool SeekToFrame(std::int32_t frame, double clipFrameRate);

    // The time the last seek aimed at and the time of the picture it stopped at, from the
    // clip's start, and how far apart the two may be (the nearest picture with recording data).
    double TargetTime() const { return targetTime_; }
    double ReachedTime() const { return reachedTime_; }
    double SeekTolerance() const { return seekTolerance_; }

private:
    using Picture = IndexedPicture;
    // What a walk forward from an anchor picture found.
    struct Walk {
        std::optional<Picture> shown;  // the latest displayed by the frame's time, with data
        std::optional<Picture> after;  // the earliest displayed after it, with data
    };

    void ChooseTolerance(double clipFrameRate);
    double Shown(const Picture& picture) const;
    double Decoded(const Picture& picture) const;
    double IntervalTicks() const;
    PictureIndex& Index() { return scanner_.Index(); }
    const PacketLayout& Layout() const { return scanner_.Layout(); }
    std::int64_t LastBlock() const;
    std::int64_t ProbeBlocks() const;

    std::optional<Picture> Land();
    std::optional<Picture> KnownAnchor(double aimTicks);
    std::optional<Picture> FirstPicture();
    std::int64_t EstimateBlock(double aimTicks, const std::optional<Picture>& before, const std::optional<Picture>& after) const;
    std::optional<Picture> Probe(std::int64_t blockIndex, std::int64_t mostBlocks);
    std::optional<Picture> Next(const Picture& current);
    std::optional<Picture> JumpOver(const Picture& current);
    Picture Met(const PictureStart& start) const;
    Picture Stepped(const PictureStart& start);

    bool StepToShownPicture(std::optional<Picture> landing);
    std::optional<Picture> FirstAnchorFrom(const Picture& landing);
    std::optional<Picture> AnchorBefore(std::int64_t blockIndex);
    Picture CloserAnchor(const Picture& anchor);
    std::optional<Picture> FirstAnchorBetween(std::int64_t fromBlock, std::int64_t endBlock);
    Walk WalkPictures(const Picture& first, std::optional<std::int64_t> endBlock);
    bool CarriesRecordingData(const Picture& picture);
    bool Settle(const Picture& picture);
    bool ShownByFrameTime(const Picture& picture) const;
    static bool IsAnchor(const Picture& picture);

    ClipSession& session_;
    PacketScanner& scanner_;
    double seekInterval_ = 0.0;  // picture interval the landing is reckoned in
    double anchorLead_ = 0.0;  // seconds the landing aims before the frame's time
    double targetTime_ = 0.0;
    double seekTolerance_ = 0.0;
    double reachedTime_ = 0.0;
};

}  // namespace lumetrak
