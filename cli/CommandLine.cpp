/*
 * Turns the program's argument list into an Options value or an error message, and supplies the
 * usage text. Parser walks the arguments left to right: words that are not options become inputs,
 * "--" ends the options, and every other argument is looked up in kRules, whose apply function
 * parses the value with the small Parse helpers and stores it in Options. After each option,
 * Parser checks that one output form and one way of naming frames are in use. After all arguments,
 * Combinations rejects options that only make sense together. Reading stops at the first error, so
 * the message names the first problem found.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace lumetrak::cli {

namespace {

// Accepts a number only when from_chars consumes the whole text: "12x" fails because stop is not
// end, and empty text, a leading '+' or blank, and an out-of-range value all fail through the
// error code.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text)
{
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return value;
}

// Frame numbers are int32 values from 0 up; "-3" parses as a number and is then rejected here.
std::optional<std::int32_t> ParseFrame(std::string_view text)
{
    const auto parsed = ParseNumber<std::int32_t>(text);
    if (!parsed || *parsed < 0)
        return std::nullopt;
    return parsed;
}

// from_chars also reads "inf" and "nan" for a double, so the isfinite test is what keeps them out.
std::optional<double> ParseNonNegative(std::string_view text)
{
    const auto parsed = ParseNumber<double>(text);
    if (!parsed || !std::isfinite(*parsed) || *parsed < 0)
        return std::nullopt;
    return parsed;
}

// Builds on ParseNonNegative and additionally rejects exactly zero, so "0" and "0.0" both fail.
std::optional<double> ParsePositive(std::string_view text)
{
    const auto parsed = ParseNonNegative(text);
    if (!parsed || *parsed == 0)
        return std::nullopt;
    return parsed;
}

// Always returns at least one part and keeps empty parts: "" gives one empty part, "a::b" gives
// "a", "" and "b", and "5:" gives "5" and "". Callers rely on these empty parts, for example for
// the open end of "A:".
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// "25", "29.97" or "30000/1001".
std::optional<double> ParseRate(std::string_view text)
{
    // One part is a plain rate; two parts are NUM/DEN, so "30000/1001" gives about 29.97. "1/2/3"
    // has three parts and fails, and "25/0" fails because the denominator must be positive.
    const auto parts = Split(text, '/');
    if (parts.size() == 1)
        return ParsePositive(parts[0]);
    if (parts.size() != 2)
        return std::nullopt;
    const auto numerator = ParsePositive(parts[0]);
    const auto denominator = ParsePositive(parts[1]);
    if (!numerator || !denominator)
        return std::nullopt;
    // Dividing two finite positive values can still overflow to infinity (1e300/1e-300) or
    // underflow to zero, which the next test rejects.
    const double rate = *numerator / *denominator;
    if (!std::isfinite(rate) || rate <= 0)
        return std::nullopt;
    return rate;
}

// "10:20" gives {10, 20, 1}; "10:" gives {10, no end, 1}; "10::5" gives {10, no end, 5}. "20:10",
// a step of 0, or an empty step as in "10:20:" all fail.
std::optional<FrameRange> ParseFrameRange(std::string_view text)
{
    const auto parts = Split(text, ':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    const auto first = ParseFrame(parts[0]);
    const auto step = parts.size() == 3 ? ParseFrame(parts[2]) : std::optional<std::int32_t>(1);
    if (!first || !step || *step == 0)
        return std::nullopt;
    // An empty middle part means the range runs to the clip's last frame; the order test against
    // the first frame only applies when an end is given.
    if (parts[1].empty())
        return FrameRange{*first, std::nullopt, *step};
    const auto last = ParseFrame(parts[1]);
    if (!last || *last < *first)
        return std::nullopt;
    return FrameRange{*first, *last, *step};
}

// Only a lowercase 'x' separates the two numbers, so "1920X1080" fails. Both sides must be int32
// values above zero.
std::optional<HostFrameSize> ParseFrameSize(std::string_view text)
{
    const auto parts = Split(text, 'x');
    if (parts.size() != 2)
        return std::nullopt;
    const auto width = ParseNumber<std::int32_t>(parts[0]);
    const auto height = ParseNumber<std::int32_t>(parts[1]);
    if (!width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return HostFrameSize{*width, *height};
}

// [hh:]mm:ss[.fff] or seconds alone, as a number of seconds.
std::optional<double> ParseClockTime(std::string_view text)
{
    // One part is plain seconds such as "83.5"; two parts are mm:ss; three parts are hh:mm:ss.
    // More than three parts fail.
    const auto parts = Split(text, ':');
    if (parts.size() == 1)
        return ParseNonNegative(parts[0]);
    if (parts.size() > 3)
        return std::nullopt;
    // Hours and minutes are whole numbers, and only the seconds may have a fraction. With two
    // parts, the hours default to 0.
    const auto hours = parts.size() == 3 ? ParseNumber<std::int32_t>(parts[0]) : std::optional<std::int32_t>(0);
    const auto minutes = ParseNumber<std::int32_t>(parts[parts.size() - 2]);
    const auto seconds = ParseNonNegative(parts.back());
    // Minutes and seconds must stay under 60, but the hours have no upper bound. For example,
    // "00:01:23.5" gives 0*3600 + 1*60 + 23.5 = 83.5, while "1:75" fails.
    if (!hours || !minutes || !seconds || *hours < 0 || *minutes < 0 || *minutes >= 60 || *seconds >= 60)
        return std::nullopt;
    return *hours * 3600.0 + *minutes * 60.0 + *seconds;
}

// A duration is a clock time above zero, so "0" and "00:00:00" fail. --every therefore never
// stores a zero step.
std::optional<double> ParseDuration(std::string_view text)
{
    const auto seconds = ParseClockTime(text);
    if (!seconds || *seconds <= 0)
        return std::nullopt;
    return seconds;
}

// Every comma-separated name must be one of the five listed. A single unknown name fails the whole
// list, and so does empty text, since it splits into one empty name. Names are kept in the given
// order, duplicates included.
std::optional<std::vector<CueLine>> ParseCueLines(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, CueLine>, 5> kNames{{
        {"date", CueLine::Date},
        {"settings", CueLine::Settings},
        {"exposure", CueLine::Exposure},
        {"camera", CueLine::Camera},
        {"gps", CueLine::Gps},
    }};
    std::vector<CueLine> lines;
    for (const std::string_view name : Split(text, ',')) {
        const auto known = std::find_if(kNames.begin(), kNames.end(), [name](const auto& entry) { return entry.first == name; });
        if (known == kNames.end())
            return std::nullopt;
        lines.push_back(known->second);
    }
    return lines;
}

// Switches options.frames to an empty TimeRange the first time --from, --to or --every is applied,
// and returns the existing one after that. This lets the three options fill one range between
// them, in any order.
TimeRange& TimeRangeOf(Options& options)
{
    if (!std::holds_alternative<TimeRange>(options.frames))
        options.frames = TimeRange{};
    return std::get<TimeRange>(options.frames);
}

// The options that name frames: one of these ways at a time.
enum class Selector { None, Frame, Frames, Time, TimeRange, Scan };

// One option: its names, whether it takes a value, what it does with it (false: the value is not
// usable) and the message for a missing or unusable value.
struct OptionRule {
    // The long name, matched exactly. It is also what formOption_ remembers and what --srt-lines
    // is recognised by.
    std::string_view name;
    // Empty when the option has no short form; FindRule skips an empty short name.
    std::string_view shortName;
    bool takesValue;
    // Selector::None for options that do not name frames. Options with the same selector may be
    // repeated or combined.
    Selector selector;
    // Options that take no value are called with an empty view.
    bool (*apply)(Options& options, std::string_view value);
    // Returned as the error for a missing value or when apply returns false; empty for options
    // that take no value.
    std::string_view needs;
};

// Calls assign only for a parsed value, so Options keeps what it held when parsing fails. The
// returned flag becomes the rule's apply result.
template <typename Value>
bool Store(std::optional<Value> parsed, auto&& assign)
{
    if (!parsed)
        return false;
    assign(*parsed);
    return true;
}

// --from or --to.
template <std::optional<ClipTime> TimeRange::*End>
bool SetTimeRangeEnd(Options& options, std::string_view value)
{
    // The member pointer picks TimeRange::from or TimeRange::to, so one function serves both the
    // --from and --to rules.
    return Store(ParseClipTime(value), [&](ClipTime time) { TimeRangeOf(options).*End = time; });
}

// Always succeeds. A clash between two output forms is found in Parser::Option by comparing the
// form before and after the call.
bool SetForm(Options& options, OutputForm form)
{
    options.form = form;
    return true;
}

// The lambdas for options without a value return the result of assigning true (or SetForm's true),
// so those options never fail in apply.
const OptionRule kRules[] = {
    {"--help", "-h", false, Selector::None, [](Options& o, std::string_view) { return o.help = true; }, ""},
    {"--version", "", false, Selector::None, [](Options& o, std::string_view) { return o.version = true; }, ""},
    {"--recursive", "-r", false, Selector::None, [](Options& o, std::string_view) { return o.recursive = true; }, ""},
    {"--bitrate", "", false, Selector::None, [](Options& o, std::string_view) { return o.withBitrate = true; }, ""},
    {"--json", "", false, Selector::None, [](Options& o, std::string_view) { return SetForm(o, OutputForm::Json); }, ""},
    {"--csv", "", false, Selector::None, [](Options& o, std::string_view) { return SetForm(o, OutputForm::Csv); }, ""},
    {"--srt", "", false, Selector::None, [](Options& o, std::string_view) { return SetForm(o, OutputForm::Subtitles); }, ""},
    {"--gpx", "", false, Selector::None, [](Options& o, std::string_view) { return SetForm(o, OutputForm::Gpx); }, ""},
    {"--scan", "", false, Selector::Scan, [](Options& o, std::string_view) { return o.scan = true; }, ""},
    {"--frame", "", true, Selector::Frame,
     [](Options& o, std::string_view v) {
         // A single frame is stored as the one-frame range N:N:1. Its selector stays Frame, so it
         // still cannot be mixed with --frames.
         return Store(ParseFrame(v), [&](std::int32_t frame) { o.frames = FrameRange{frame, frame, 1}; });
     },
     "--frame needs a frame number from 0 up"},
    {"--frames", "", true, Selector::Frames,
     [](Options& o, std::string_view v) { return Store(ParseFrameRange(v), [&](FrameRange range) { o.frames = range; }); },
     "--frames needs A:B or A:B:STEP with 0 <= A <= B and STEP >= 1 (no B: to the clip's last frame)"},
    {"--time", "", true, Selector::Time,
     [](Options& o, std::string_view v) {
         // Unlike --from, this replaces frames outright, so the TimeRange helper is not involved.
         return Store(ParseClipTime(v), [&](ClipTime time) { o.frames = FrameAtTime{time}; });
     },
     "--time needs a time on the clip's timeline, such as 83.5, 00:01:23.5 or 00:01:23;12"},
    {"--from", "", true, Selector::TimeRange, SetTimeRangeEnd<&TimeRange::from>,
     "--from needs a time on the clip's timeline, such as 83.5, 00:01:23.5 or 00:01:23;12"},
    {"--to", "", true, Selector::TimeRange, SetTimeRangeEnd<&TimeRange::to>,
     "--to needs a time on the clip's timeline, such as 83.5, 00:01:23.5 or 00:01:23;12"},
    {"--every", "", true, Selector::TimeRange,
     [](Options& o, std::string_view v) {
         // everySeconds is always above zero here, because ParseDuration rejects zero.
         return Store(ParseDuration(v), [&](double seconds) { TimeRangeOf(o).everySeconds = seconds; });
     },
     "--every needs a positive duration such as 1, 0.5 or 00:01:00"},
    {"--rate", "", true, Selector::None,
     [](Options& o, std::string_view v) { return Store(ParseRate(v), [&](double rate) { o.rate = rate; }); },
     "--rate needs a positive frame rate such as 25, 29.97 or 30000/1001"},
    {"--frame-size", "", true, Selector::None,
     [](Options& o, std::string_view v) { return Store(ParseFrameSize(v), [&](HostFrameSize size) { o.frameSize = size; }); },
     "--frame-size needs WIDTHxHEIGHT in pixels, such as 1920x1080"},
    {"--srt-lines", "", true, Selector::None,
     [](Options& o, std::string_view v) { return Store(ParseCueLines(v), [&](std::vector<CueLine> lines) { o.cueLines = lines; }); },
     "--srt-lines needs names from date, settings, exposure, camera and gps, separated by commas"},
    {"--output", "-o", true, Selector::None,
     [](Options& o, std::string_view v) {
         // An empty value, such as "--output=" or an empty next argument, is stored but reported
         // as an error by returning false.
         o.outputPath = std::string(v);
         return !v.empty();
     },
     "-o needs the name of a file or a folder"},
};

// A linear search over kRules that matches the long name, or the short name where one exists. A
// short option is looked up whole, so "-o=x" is not found and is reported as unknown.
const OptionRule* FindRule(std::string_view name)
{
    for (const OptionRule& rule : kRules) {
        if (name == rule.name || (!rule.shortName.empty() && name == rule.shortName))
            return &rule;
    }
    return nullptr;
}

// Returns the option text used in conflict messages. TimeRange names all three options because any
// of them sets that selector. The callers here only pass a selector other than None.
std::string_view SelectorName(Selector selector)
{
    switch (selector) {
    case Selector::Frame: return "--frame";
    case Selector::Frames: return "--frames";
    case Selector::Time: return "--time";
    case Selector::TimeRange: return "--from, --to and --every";
    case Selector::Scan: return "--scan";
    case Selector::None: break;
    }
    return "";
}

// The command line read one argument at a time.
class Parser {
public:
    // Holds a reference to the arguments, so the vector must outlive the parser. ParseCommandLine
    // uses it within a single expression.
    explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    ParseResult Parse();

private:
    std::string Option(std::size_t& index);
    std::string Combinations() const;

    const std::vector<std::string>& arguments_;
    ParseResult result_;
    // The first frame-naming selector seen. Every later frame-naming option must have the same
    // one.
    Selector selector_ = Selector::None;
    std::string_view formOption_;  // the option that chose the output form, if one did
    // Whether --srt-lines appeared at all. Combinations checks this, whatever cueLines holds.
    bool cueLinesGiven_ = false;
};

ParseResult Parser::Parse()
{
    bool optionsEnded = false;
    // The loop condition stops at the first error, so later arguments are not read.
    for (std::size_t i = 0; i < arguments_.size() && result_.error.empty(); ++i) {
        const std::string& argument = arguments_[i];
        // A lone "-" and any word not starting with '-' is an input. After "--", every argument is
        // an input, so "-- -x.mts" adds "-x.mts" and a second "--" is taken as a file name.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-')
            result_.options.inputs.push_back(argument);
        else if (argument == "--")
            optionsEnded = true;
        else
            result_.error = Option(i);
    }
    // The combination checks run only when every argument was read without error.
    if (result_.error.empty())
        result_.error = Combinations();
    // Moves the result out, so a Parser yields its result once; ParseCommandLine builds a fresh
    // one for each call.
    return std::move(result_);
}

// Reads the option at index (and its value, as the next argument or behind "="); the message
// when it is not usable.
std::string Parser::Option(std::size_t& index)
{
    const std::string& argument = arguments_[index];
    // The split at "=" applies only to arguments starting with "--": "--rate=25" gives the name
    // "--rate" and the value "25", while "-o=x" keeps "-o=x" as the name.
    const std::size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
    const std::string name = argument.substr(0, equals);
    const OptionRule* rule = FindRule(name);
    if (!rule)
        return "unknown option " + name;
    // Rejects a value on an option that takes none, such as "--json=1".
    if (!rule->takesValue && equals != std::string::npos)
        return name + " takes no value";
    std::optional<std::string_view> value;
    // A value after "=" wins. Otherwise the next argument is consumed, even when it starts with
    // '-', and the index is advanced so that the loop in Parse skips it. For example, "--time -5"
    // hands "-5" to the time parser, which rejects it.
    if (equals != std::string::npos)
        value = std::string_view(argument).substr(equals + 1);
    else if (rule->takesValue && index + 1 < arguments_.size())
        value = arguments_[++index];
    // A value-taking option as the last argument, with no "=", has nothing to read.
    if (rule->takesValue && !value)
        return std::string(rule->needs);
    // Any change of form after a form was already chosen is a conflict. Repeating the same form,
    // as in "--json --json", leaves the form unchanged and passes.
    const OutputForm formBefore = result_.options.form;
    if (!rule->apply(result_.options, value.value_or("")))
        return std::string(rule->needs);
    if (result_.options.form != formBefore && !formOption_.empty())
        return std::string(formOption_) + " and " + name + " exclude each other: one output form at a time";
    if (result_.options.form != formBefore)
        formOption_ = rule->name;
    // This runs after apply, so the message names the option just read and the selector that came
    // first. "--from 1 --to 5" passes because both options share the TimeRange selector, and a
    // repeated "--frame" keeps the last value.
    if (rule->selector != Selector::None && selector_ != Selector::None && selector_ != rule->selector)
        return std::string(SelectorName(rule->selector)) + " cannot be combined with " + std::string(SelectorName(selector_)) +
               ": frames are named one way at a time";
    if (rule->selector != Selector::None)
        selector_ = rule->selector;
    cueLinesGiven_ = cueLinesGiven_ || rule->name == "--srt-lines";
    return {};
}

// What the options ask together.
std::string Parser::Combinations() const
{
    const Options& options = result_.options;
    // --help and --version skip every other check, including the need for an input.
    if (options.help || options.version)
        return {};
    if (options.inputs.empty())
        return "no FILE or FOLDER given";
    const bool subtitles = options.form == OutputForm::Subtitles;
    const bool track = options.form == OutputForm::Gpx;
    // --srt covers whole clips, so any frame-naming option is refused with it.
    if (subtitles && selector_ != Selector::None)
        return "--srt covers the whole clip: it takes no " + std::string(SelectorName(selector_));
    // std::get is sound here because every TimeRange-selector rule sets frames through
    // TimeRangeOf, and a later rule with another selector fails before this point. For example,
    // "--gpx --from 10" fails, and "--gpx --from 10 --every 1" passes.
    if (track && selector_ == Selector::TimeRange && !std::get<TimeRange>(options.frames).everySeconds)
        return "--gpx takes --from and --to only with --every: without it, every picture of the clip is a point";
    // Apart from the --every form checked above, --gpx accepts no frame-naming option.
    if (track && selector_ != Selector::None && selector_ != Selector::TimeRange)
        return "--gpx covers every picture of the clip, or with --every the frame shown every T: it takes no " +
               std::string(SelectorName(selector_));
    // --bitrate only adds to the normal per-frame output, so it is refused with --scan or --gpx.
    if ((options.scan || track) && options.withBitrate)
        return std::string(track ? "--gpx writes positions" : "--scan lists the recording data of each picture") +
               ": it takes no --bitrate";
    if (!subtitles && cueLinesGiven_)
        return "--srt-lines goes with --srt";
    // Applies to every form other than --srt and --gpx, so those results go to standard output.
    if (!subtitles && !track && !options.outputPath.empty())
        return "-o goes with --srt and --gpx; other output goes to standard output";
    return {};
}

}  // namespace

std::optional<ClipTime> ParseClipTime(std::string_view text)
{
    // Without ';' the text is a clock time or plain seconds with no frame: "83.5" gives {83.5,
    // none}.
    const auto parts = Split(text, ';');
    if (parts.size() == 1) {
        const auto seconds = ParseClockTime(parts[0]);
        return seconds ? std::optional(ClipTime{*seconds, std::nullopt}) : std::nullopt;
    }
    // A timecode: hh:mm:ss in whole seconds, then the frame within the second.
    const auto seconds = ParseClockTime(parts[0]);
    // Exactly one ';' is allowed; three or more parts leave the frame empty, which fails below.
    const auto frame = parts.size() == 2 ? ParseFrame(parts[1]) : std::nullopt;
    // The timecode form needs the full hh:mm:ss in whole seconds: "00:01:23;12" gives {83, 12},
    // while "01:23;12" (two clock parts) and "00:01:23.5;12" (a fraction) fail.
    if (!seconds || !frame || Split(parts[0], ':').size() != 3 || *seconds != std::floor(*seconds))
        return std::nullopt;
    return ClipTime{*seconds, *frame};
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments)
{
    return Parser(arguments).Parse();
}

// A fixed literal, not built from kRules: any option added to or changed in kRules, or any new
// rule in Combinations, must be described here separately.
std::string UsageText()
{
    return "Usage: lumetrak [options] FILE|FOLDER...\n"
           "\n"
           "Prints the recording data a camera wrote into a clip or a still (date and time,\n"
           "stabiliser, white balance, exposure, shutter, aperture, gain, focus, focal length,\n"
           "camera model, GPS) for frames of the clip, as the clip information dialog shows it.\n"
           "Reads camcorder transport streams (.m2ts, .mts, and .ts remuxed into 188-byte\n"
           "packets), XAVC MP4 clips, MP4 clips with Exif, a camcorder's H.264 pictures in MP4,\n"
           "QuickTime and Matroska files (.mp4, .m4v, .mov, .mkv: remuxed or recorded so) and\n"
           "JPEG stills. Clips are only read, never written.\n"
           "\n"
           "Files and folders:\n"
           "  FILE|FOLDER...      each file, and the clips and stills of each folder (.m2ts,\n"
           "                      .mts, .ts, .mp4, .m4v, .mov, .mkv, .jpg, .jpeg; hidden ones\n"
           "                      left out), in name order; with several, each file's lines come\n"
           "                      under a line ==> FILE <==\n"
           "  -r, --recursive     read the folders' sub-folders too\n"
           "  --                  what follows is a file name, even when it begins with -\n"
           "\n"
           "Frames (one way at a time; default: the first frame):\n"
           "  --frame N           frame N, counted from the clip's first frame\n"
           "  --frames A:B[:STEP]\n"
           "                      frames A to B inclusive, every STEP-th (default 1); A: or\n"
           "                      A::STEP runs to the clip's last frame, and so does a B beyond it\n"
           "  --time T            the frame shown at time T on the clip's timeline; a time is\n"
           "                      seconds (83.5), hh:mm:ss[.fff] (00:01:23.5) or the offset\n"
           "                      lumetrak prints, hh:mm:ss;ff (00:01:23;12)\n"
           "  --from T1, --to T2  the frames from the one shown at T1 (default: the first) up to\n"
           "                      the last that starts before T2 (default: the clip's end)\n"
           "  --every T           with or without --from and --to: the frame shown every T\n"
           "                      (1, 0.5, 00:01:00) instead of every frame\n"
           "  --scan              instead of frames: read the clip once, start to end, and show\n"
           "                      every picture that carries recording data (every frame of an\n"
           "                      XAVC clip) with its own time, in display order (a Time: line;\n"
           "                      the key time, in seconds, in JSON)\n"
           "\n"
           "Output:\n"
           "  --rate R            the clip's frame rate, as a number (25, 29.97) or NUM/DEN\n"
           "                      (30000/1001); it turns frame numbers into times. Default: for\n"
           "                      a transport stream or an H.264 track the rate of its own clock\n"
           "                      (its timestamps, exact where its parameter sets state it;\n"
           "                      interlaced video in frames), for an XAVC clip its video\n"
           "                      track's, else 25\n"
           "  --bitrate           add the video bitrate, the frames per GOP and the frame rate\n"
           "                      of the GOP around the frame to the camera line\n"
           "  --frame-size WxH    the editor's frame size in pixels; a still whose image size\n"
           "                      differs gets \" (!)\" behind its size (default: not compared)\n"
           "  --json              one JSON object per frame, one per line, with the keys file,\n"
           "                      frame, offset, date, settings, exposure, camera and gps (null\n"
           "                      when the GPS box is hidden); texts exactly as shown, blanks kept;\n"
           "                      and values: recorded, utc_offset, exposure_time, f_number,\n"
           "                      gain_db, iso, focal_length_mm, white_balance, stabiliser,\n"
           "                      model, latitude, longitude, altitude_m (null when not held)\n"
           "  --csv               a table for spreadsheets: a header line, then a row per frame\n"
           "                      with the columns of --json and of its values (RFC 4180\n"
           "                      quoting, UTF-8; a cell is empty where JSON has null)\n"
           "  --srt               SubRip subtitles of a clip: one cue for each second of its\n"
           "                      timeline, showing the first frame of that second\n"
           "  --srt-lines LIST    what a cue shows, from date, settings, exposure, camera and\n"
           "                      gps, separated by commas (default: date)\n"
           "  --gpx               the GPS positions as GPX 1.1: a track per clip with a point\n"
           "                      for each picture whose recording data holds a position (with\n"
           "                      --every T, for the frame shown every T), a waypoint for a\n"
           "                      still; times in UTC where the clip records its time zone or a\n"
           "                      GPS time, none where it records neither\n"
           "  -o, --output PATH   with --srt or --gpx: the file to write; for several files or a\n"
           "                      folder, the folder to write NAME.srt or NAME.gpx into for each\n"
           "                      clip NAME (with --gpx, a PATH ending in .gpx is one file for\n"
           "                      them all)\n"
           "  -h, --help          show this help and exit\n"
           "  --version           show the version and exit\n"
           "\n"
           "Examples:\n"
           "  lumetrak -r holiday/                      what was shot when, with which camera\n"
           "  lumetrak --time 00:01:23.5 clip.mts       the settings at a point seen in a player\n"
           "  lumetrak --every 60 clip.mts              the frame shown at every full minute\n"
           "  lumetrak --from 10 --to 20 --json a.mts   ten seconds of frames as JSON lines\n"
           "  lumetrak --scan --json clip.mts           every picture's recording data in one pass\n"
           "  lumetrak --srt -o clip.srt clip.mts       the recording date as subtitles\n"
           "  lumetrak --srt -o holiday/ holiday/       NAME.srt beside each clip of the folder\n"
           "  lumetrak --gpx -o trip.gpx -r holiday/    the route of every clip in one GPX file\n"
           "  lumetrak --csv -r holiday/ > shoot.csv    each file's first frame in a table\n"
           "\n"
           "Texts from the file are shown with control characters escaped (\\n, \\u001b). A still\n"
           "(or an MP4 clip carrying Exif) has one set of lines: it is printed once, with no\n"
           "offset, whatever frames are asked (frame and offset are null in JSON), and gets no\n"
           "subtitles. On a terminal, long work shows a progress line on standard error.\n"
           "\n"
           "Exit status: 0 when every file was shown; 1 when a file cannot be opened, is not a\n"
           "recognised clip, or a frame asked for cannot be reached; 2 for bad usage.\n";
}

}  // namespace lumetrak::cli
