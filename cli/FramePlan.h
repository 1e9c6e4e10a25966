#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cli/CommandLine.h"

namespace lumetrak::cli {

// The frames of one clip that are shown, in order: what the command line names, placed by the
// clip's frame rate and, where it is known, ended at its last frame.
class FramePlan {
public:
    // The frames asked for, before the clip's end is known: the index-th one (never decreasing
    // with the index) and the last one, if a last is asked for.
    struct Asked {
        std::function<std::int64_t(std::int64_t index)> frameAt;
        std::optional<std::int64_t> last;
    };

    FramePlan(Asked asked, std::optional<std::int32_t> lastFrame);
    FramePlan(const FrameSelection& selection, double frameRate, std::optional<std::int32_t> lastFrame);
    // The first frame of each second of the clip's timeline, for subtitles.
    static FramePlan EachSecond(double frameRate, std::optional<std::int32_t> lastFrame);

    // Why nothing can be shown (the first frame asked for lies beyond the clip's end); empty
    // when the plan can be followed.
    const std::string& Refusal() const { return refusal_; }
    // The next frame; nothing when the plan is done.
    std::optional<std::int32_t> Next();
    // The last frame the plan may reach, where it is known.
    std::optional<std::int64_t> Last() const { return last_; }
    // About how many frames the plan shows, where its last frame is known.
    std::optional<std::int64_t> ExpectedCount() const;
    // Whether a frame that cannot be reached is where the plan ends: its end was left to the
    // clip's, and the clip's end is not known.
    bool EndsAtUnreachedFrame() const { return endsAtUnreached_; }

private:
    std::function<std::int64_t(std::int64_t index)> frameAt_;
    std::optional<std::int64_t> last_;
    bool endsAtUnreached_ = false;
    std::string refusal_;
    std::int64_t index_ = 0;
    std::int64_t previous_ = -1;
};

}  // namespace lumetrak::cli
