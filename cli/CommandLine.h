#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/RecordingData.h"

namespace lumetrak::cli {

// Frames by number: first to last inclusive (no last: to the clip's last frame), every step-th.
struct FrameRange {
    std::int32_t first = 0;
    std::optional<std::int32_t> last = 0;
    std::int32_t step = 1;
};

// A time on the clip's timeline: seconds, or (written hh:mm:ss;ff, as the offsets are shown)
// whole seconds and a frame within them.
struct ClipTime {
    double seconds = 0.0;
    std::optional<std::int32_t> frameIntoSecond;
};

// Frames by time: from the frame shown at from (default: the first) up to the last frame that
// starts before to (default: the clip's last), every frame or the frame shown every so often.
struct TimeRange {
    std::optional<ClipTime> from;
    std::optional<ClipTime> to;
    std::optional<double> everySeconds;
};

// --time T: the frame shown at one time.
struct FrameAtTime {
    ClipTime time;
};

using FrameSelection = std::variant<FrameRange, FrameAtTime, TimeRange>;

// The lines a subtitle cue shows, in the order given.
enum class CueLine { Date, Settings, Exposure, Camera, Gps };

enum class OutputForm { Text, Json, Csv, Subtitles, Gpx };

struct Options {
    std::vector<std::string> inputs;  // files and folders, UTF-8
    bool recursive = false;
    FrameSelection frames = FrameRange{};
    std::optional<double> rate;  // clip frame rate; unset: the stream's own
    std::optional<HostFrameSize> frameSize;  // the host's frame size a still's image size is compared with
    bool withBitrate = false;
    bool scan = false;  // every picture with recording data, in one pass, instead of frames
    OutputForm form = OutputForm::Text;
    std::vector<CueLine> cueLines{CueLine::Date};
    std::string outputPath;  // -o: where subtitles or a GPS track go; empty: standard output
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is usable
};

ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// Parses "83.5", "00:01:23.5" or "00:01:23;12"; nothing for text that is not such a time.
std::optional<ClipTime> ParseClipTime(std::string_view text);

std::string UsageText();

}  // namespace lumetrak::cli
