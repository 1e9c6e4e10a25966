#include "RefreshCases.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>

#include "Measurement.h"
#include "Report.h"

namespace lumetrak::bench {

namespace {

constexpr int kRefreshes = 2000;
constexpr int kBitrateRefreshes = 1000;

// The goals of a slider refresh's medians; a limit of 0 is no goal.
struct Goals {
    double reads = 0.0;
    double bytes = 0.0;
    double shareMicros = 0.0;
    double micros = 0.0;
};

constexpr Goals kCold{8.0, 512.0 * 1024.0, 15e3, 0.0};
constexpr Goals kColdWithBitrate{16.0, 1024.0 * 1024.0, 30e3, 0.0};
// With the bitrate too: a GOP measured before costs nothing.
constexpr Goals kWarm{2.0, 128.0 * 1024.0, 0.0, 50.0};
constexpr double kNextFrameReads = 1.0;

enum class Step { Anywhere, Next, Before };

struct RefreshCase {
    const char* name;
    Step step;
    bool withBitrate;
    int runs;
};

constexpr std::array<RefreshCase, 4> kCases{{
    {"random frame", Step::Anywhere, false, kRefreshes},
    {"next frame", Step::Next, false, kRefreshes},
    {"frame before", Step::Before, false, kRefreshes},
    {"random with bitrate", Step::Anywhere, true, kBitrateRefreshes},
}};

const char* NameOf(Temperature temperature)
{
    switch (temperature) {
    case Temperature::Cold: return "cold";
    case Temperature::Warm: return "warm";
    case Temperature::AfterScan: return "after a scan";
    }
    return "";
}

// The frames of one measurement: for each run the frame refreshed and the frame shown just before
// it, when the case steps from one.
struct Walk {
    std::vector<std::int32_t> to;
    std::vector<std::optional<std::int32_t>> from;
};

// Cold: each run from a random place of its own. Warm: random frames, or a walk by one frame
// from the middle on or from the end back.
Walk WalkOf(const RefreshCase& c, Temperature temperature, std::int32_t last, std::mt19937& random)
{
    std::uniform_int_distribution<std::int32_t> anyFrame(0, last);
    std::uniform_int_distribution<std::int32_t> steppedFrom(c.step == Step::Before ? std::min(1, last) : 0,
                                                            c.step == Step::Next ? std::max(0, last - 1) : last);
    const std::int32_t middle = std::max(0, (last - c.runs) / 2);
    Walk walk;
    for (int run = 0; run < c.runs; ++run) {
        std::optional<std::int32_t> from;
        if (c.step != Step::Anywhere && temperature == Temperature::Cold)
            from = steppedFrom(random);
        else if (c.step == Step::Next)
            from = std::min(middle + run, last);
        else if (c.step == Step::Before)
            from = std::max(last - run, 0);
        const std::int32_t to = !from ? anyFrame(random) : c.step == Step::Next ? *from + 1 : *from - 1;
        walk.from.push_back(from);
        walk.to.push_back(std::clamp(to, 0, last));
    }
    return walk;
}

std::vector<std::string> GoalsOf(const RefreshCase& c, Temperature temperature, const Figures& figures)
{
    const Goals goals = temperature != Temperature::Cold ? kWarm : c.withBitrate ? kColdWithBitrate : kCold;
    const double reads = c.step == Step::Next ? kNextFrameReads : goals.reads;
    std::vector<std::string> texts{AtMost("reads <= " + Count(reads), Median(figures.reads), reads),
                                   AtMost("read <= " + Size(goals.bytes), Median(figures.bytes), goals.bytes)};
    if (goals.shareMicros > 0.0)
        texts.push_back(AtMost("share <= " + Duration(goals.shareMicros), Median(ShareMicros(figures)), goals.shareMicros));
    if (goals.micros > 0.0)
        texts.push_back(AtMost("median <= " + Duration(goals.micros), Median(figures.micros), goals.micros));
    texts.push_back(PeakGoal(figures.peakKiB));
    return texts;
}

// Counts the refreshes that showed no lines: the figures of a refresh that failed say nothing.
class Refresher {
public:
    void Refresh(Clip& clip, std::int32_t frame, bool withBitrate)
    {
        if (clip.LinesOfFrame(frame, withBitrate).outcome != FrameLines::Outcome::Shown)
            ++notShown_;
    }
    void Note(std::vector<std::string>& goals) const
    {
        if (notShown_ > 0)
            goals.push_back(Count(notShown_) + " frames NOT SHOWN");
    }

private:
    int notShown_ = 0;
};

// Each run opens the clip afresh and, for a step, shows the frame it steps from; neither counts.
Figures MeasureCold(CountedClipFile& source, const RefreshCase& c, const Walk& walk, Refresher& refresher)
{
    std::unique_ptr<Clip> clip;
    const auto prepare = [&](int run) {
        clip = OpenClip(source.buffered);
        if (const std::optional<std::int32_t> from = walk.from[static_cast<std::size_t>(run)])
            refresher.Refresh(*clip, *from, c.withBitrate);
    };
    return Measure(source.counted, c.runs, prepare, [&](int run) {
        refresher.Refresh(*clip, walk.to[static_cast<std::size_t>(run)], c.withBitrate);
    });
}

// One clip for all runs, which has first scanned the clip or refreshed the frames to come (in
// another order), or the frame the walk starts from.
Figures MeasureWarm(CountedClipFile& source, const RefreshCase& c, Temperature temperature, const Walk& walk,
                    Refresher& refresher, std::mt19937& random)
{
    const std::unique_ptr<Clip> clip = OpenClip(source.buffered);
    if (temperature == Temperature::AfterScan) {
        ScanClip(*clip);
    } else if (!walk.from.front()) {
        std::vector<std::int32_t> visited = walk.to;
        std::shuffle(visited.begin(), visited.end(), random);
        for (const std::int32_t frame : visited)
            refresher.Refresh(*clip, frame, c.withBitrate);
    }
    if (const std::optional<std::int32_t> from = walk.from.front())
        refresher.Refresh(*clip, *from, c.withBitrate);
    return Measure(source.counted, c.runs, [&](int run) {
        refresher.Refresh(*clip, walk.to[static_cast<std::size_t>(run)], c.withBitrate);
    });
}

}  // namespace

void MeasureRefreshes(const std::string& kind, const WrittenClip& written, const std::vector<Temperature>& temperatures)
{
    CountedClipFile source(written.path);
    const std::int32_t last = OpenClip(source.buffered)->LastFrame().value_or(0);
    for (const RefreshCase& c : kCases) {
        for (const Temperature temperature : temperatures) {
            std::mt19937 random(7);
            const Walk walk = WalkOf(c, temperature, last, random);
            Refresher refresher;
            const Figures figures = temperature == Temperature::Cold
                                        ? MeasureCold(source, c, walk, refresher)
                                        : MeasureWarm(source, c, temperature, walk, refresher, random);
            std::vector<std::string> goals = GoalsOf(c, temperature, figures);
            refresher.Note(goals);
            PrintRow(RowOf(kind + " " + c.name + ", " + NameOf(temperature), figures), goals);
        }
    }
}

}  // namespace lumetrak::bench
