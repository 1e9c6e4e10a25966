/*
 * Turns a frame selection into a function from an index to the index-th frame, plus an optional
 * last frame, and then walks that function one index at a time. The constructor clamps the last
 * frame to the clip's and refuses a plan whose first frame lies past the end. Next then gives
 * strictly rising frames until the last one is passed.
 */
#include "cli/FramePlan.h"

#include <algorithm>
#include <limits>
#include <variant>

#include "present/Timecode.h"

namespace lumetrak::cli {

namespace {

constexpr std::int64_t kLastCountableFrame = std::numeric_limits<std::int32_t>::max();

// The frame a time names: the one shown at it, or for a timecode the frame it counts to.
std::int64_t FrameShownAt(const ClipTime& time, double rate)
{
    // A timecode counts ff frames on from the first frame of its whole second, whatever time that
    // frame is shown at.
    if (time.frameIntoSecond)
        return lumetrak::FirstFrameFrom(time.seconds, rate) + *time.frameIntoSecond;
    return lumetrak::FrameShownAt(time.seconds, rate);
}

// The first frame that starts at or after a time.
std::int64_t FirstFrameFrom(const ClipTime& time, double rate)
{
    if (time.frameIntoSecond)
        return FrameShownAt(time, rate);
    return lumetrak::FirstFrameFrom(time.seconds, rate);
}

FramePlan::Asked AskedBy(const FrameRange& range, double)
{
    return {[range](std::int64_t index) { return range.first + index * range.step; }, range.last};
}

FramePlan::Asked AskedBy(const FrameAtTime& single, double rate)
{
    const std::int64_t frame = FrameShownAt(single.time, rate);
    // Its last frame is the frame itself, so the plan shows just that one.
    return {[frame](std::int64_t index) { return frame + index; }, frame};
}

FramePlan::Asked AskedBy(const TimeRange& range, double rate)
{
    const std::int64_t first = range.from ? FrameShownAt(*range.from, rate) : 0;
    std::optional<std::int64_t> last;
    // The to time is exclusive: the last frame is the one before the first frame that starts at or
    // after it.
    if (range.to)
        last = FirstFrameFrom(*range.to, rate) - 1;
    if (!range.everySeconds)
        return {[first](std::int64_t index) { return first + index; }, last};
    // Stepping in time from the time asked for; a timecode names a frame, so from that frame's start.
    const double start = !range.from ? 0.0 : range.from->frameIntoSecond ? static_cast<double>(first) / rate : range.from->seconds;
    return {[start, every = *range.everySeconds, rate](std::int64_t index) {
                return lumetrak::FrameShownAt(start + static_cast<double>(index) * every, rate);
            },
            last};
}

}  // namespace

FramePlan::FramePlan(const FrameSelection& selection, double frameRate, std::optional<std::int32_t> lastFrame)
    : FramePlan(std::visit([frameRate](const auto& chosen) { return AskedBy(chosen, frameRate); }, selection), lastFrame)
{
}

FramePlan::FramePlan(Asked asked, std::optional<std::int32_t> lastFrame)
    : frameAt_(std::move(asked.frameAt)), last_(asked.last)
{
    // This is worked out before last_ is clamped, so it holds only when neither the selection nor
    // the clip gives an end.
    endsAtUnreached_ = !last_ && !lastFrame;
    if (lastFrame)
        last_ = std::min<std::int64_t>(last_.value_or(*lastFrame), *lastFrame);
    const std::int64_t first = frameAt_(0);
    // The clip's end is checked first. Asking for frame 500 of a clip whose last frame is 299
    // gives "frame 500 is beyond the end…". Only otherwise does a first frame past the asked last
    // one refuse the plan.
    if (lastFrame && first > *lastFrame)
        refusal_ = "frame " + std::to_string(first) + " is beyond the end of the clip (its last frame is " +
                   std::to_string(*lastFrame) + ")";
    else if (last_ && first > *last_)
        refusal_ = "no frame starts between --from and --to";
}

FramePlan FramePlan::EachSecond(double frameRate, std::optional<std::int32_t> lastFrame)
{
    return FramePlan(Asked{[frameRate](std::int64_t second) { return lumetrak::FirstFrameFrom(static_cast<double>(second), frameRate); },
                           std::nullopt},
                     lastFrame);
}

std::optional<std::int64_t> FramePlan::ExpectedCount() const
{
    if (!last_ || !refusal_.empty())
        return std::nullopt;
    const std::int64_t first = frameAt_(0);
    // The step is read off the first two frames, so for time steps that fall between frames the
    // count is approximate. For example, first 10, next 13 and last 20 give (20 - 10) / 3 + 1 = 4.
    const std::int64_t step = std::max<std::int64_t>(1, frameAt_(1) - first);
    return (*last_ - first) / step + 1;
}

std::optional<std::int32_t> FramePlan::Next()
{
    if (!refusal_.empty())
        return std::nullopt;
    // Steps in time shorter than a frame would name a frame twice: each is shown once, in order.
    const std::int64_t frame = std::max(frameAt_(index_++), previous_ + 1);
    // previous_ starts at -1 so that frame 0 can come first. index_ has advanced even when nothing
    // is returned, and no frame past the int32 maximum can be handed out.
    if ((last_ && frame > *last_) || frame > kLastCountableFrame)
        return std::nullopt;
    previous_ = frame;
    return static_cast<std::int32_t>(frame);
}

}  // namespace lumetrak::cli
