#include "cli/CommandLine.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace lumetrak::cli {

namespace {

template <typename Number>
std::optional<Number> ParseWhole(const std::string& text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> ParseFrame(const std::string& text)
{
    std::int32_t value = 0;
    const auto parsed = ParseWhole(text, value);
    if (!parsed || *parsed < 0)
        return std::nullopt;
    return parsed;
}

std::optional<double> ParsePositive(const std::string& text)
{
    double value = 0;
    const auto parsed = ParseWhole(text, value);
    if (!parsed || !std::isfinite(*parsed) || *parsed <= 0)
        return std::nullopt;
    return parsed;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

std::optional<FrameRange> ParseFrameRange(const std::string& text)
{
    const auto parts = Split(text, ':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    const auto first = ParseFrame(parts[0]);
    const auto last = ParseFrame(parts[1]);
    const auto step = parts.size() == 3 ? ParseFrame(parts[2]) : std::optional<std::int32_t>(1);
    if (!first || !last || !step || *step == 0 || *last < *first)
        return std::nullopt;
    return FrameRange{*first, *last, *step};
}

std::optional<FrameSize> ParseFrameSize(const std::string& text)
{
    const auto parts = Split(text, 'x');
    if (parts.size() != 2)
        return std::nullopt;
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (!ParseWhole(parts[0], width) || !ParseWhole(parts[1], height) || width <= 0 || height <= 0)
        return std::nullopt;
    return FrameSize{width, height};
}

}  // namespace

std::optional<double> ParseRate(const std::string& text)
{
    const auto parts = Split(text, '/');
    if (parts.size() == 1)
        return ParsePositive(parts[0]);
    if (parts.size() != 2)
        return std::nullopt;
    const auto numerator = ParsePositive(parts[0]);
    const auto denominator = ParsePositive(parts[1]);
    if (!numerator || !denominator)
        return std::nullopt;
    const double rate = *numerator / *denominator;
    if (!std::isfinite(rate) || rate <= 0)
        return std::nullopt;
    return rate;
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments)
{
    ParseResult result;
    Options& options = result.options;
    auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> const std::string* { return i + 1 < arguments.size() ? &arguments[++i] : nullptr; };
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--json") {
            options.json = true;
        } else if (argument == "--bitrate") {
            options.withBitrate = true;
        } else if (argument == "--frame-size") {
            const std::string* text = value();
            const auto size = text ? ParseFrameSize(*text) : std::nullopt;
            if (!size)
                return fail("--frame-size needs WIDTHxHEIGHT in pixels, such as 1920x1080");
            options.frameSize = size;
        } else if (argument == "--frame") {
            const std::string* text = value();
            const auto frame = text ? ParseFrame(*text) : std::nullopt;
            if (!frame)
                return fail("--frame needs a frame number from 0 up");
            options.frames = FrameRange{*frame, *frame, 1};
        } else if (argument == "--frames") {
            const std::string* text = value();
            const auto range = text ? ParseFrameRange(*text) : std::nullopt;
            if (!range)
                return fail("--frames needs A:B or A:B:STEP with 0 <= A <= B and STEP >= 1");
            options.frames = *range;
        } else if (argument == "--rate") {
            const std::string* text = value();
            const auto rate = text ? ParseRate(*text) : std::nullopt;
            if (!rate)
                return fail("--rate needs a positive frame rate such as 25, 29.97 or 30000/1001");
            options.rate = rate;
        } else if (argument.size() > 1 && argument[0] == '-') {
            return fail("unknown option " + argument);
        } else if (!options.file.empty()) {
            return fail("only one FILE may be given");
        } else {
            options.file = argument;
        }
    }
    if (options.file.empty() && !options.help && !options.version)
        return fail("no FILE given");
    return result;
}

std::string UsageText()
{
    return "Usage: lumetrak [options] FILE\n"
           "\n"
           "Prints the recording data a camera wrote into a clip or a still (date and time,\n"
           "stabiliser, white balance, exposure, shutter, aperture, gain, focus, focal length,\n"
           "camera model, GPS) for a frame of the clip, as the clip information dialog shows it.\n"
           "Reads camcorder transport streams (.m2ts, .mts), XAVC MP4 clips, MP4 clips with Exif\n"
           "and JPEG stills. The file is only read, never written.\n"
           "\n"
           "Options:\n"
           "  --frame N           show frame N, counted from the clip's first frame (default 0)\n"
           "  --frames A:B[:STEP] show frames A to B inclusive, every STEP-th (default 1);\n"
           "                      one block (or JSON line) per frame\n"
           "  --rate R            the clip's frame rate, as a number (25, 29.97) or NUM/DEN\n"
           "                      (30000/1001); it turns frame numbers into times. Default: for\n"
           "                      a transport stream the rate its own picture interval shows\n"
           "                      (field-coded streams counted in frames), for an XAVC clip its\n"
           "                      video track's, else 25\n"
           "  --bitrate           add the video bitrate, the pictures per GOP and the frame rate\n"
           "                      of the GOP around the frame to the camera line\n"
           "  --frame-size WxH    the editor's frame size in pixels; a still whose image size\n"
           "                      differs gets \" (!)\" behind its size (default: not compared)\n"
           "  --json              one JSON object per frame, one per line, with the keys file,\n"
           "                      frame, offset, date, settings, exposure, camera and gps (null\n"
           "                      when the GPS box is hidden); texts exactly as shown, blanks kept\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n"
           "\n"
           "A still (or an MP4 clip carrying Exif) has one set of lines: it is printed once, with\n"
           "no offset, whatever --frame or --frames ask (frame and offset are null in JSON).\n"
           "\n"
           "Exit status: 0 when every frame was shown; 1 when the file cannot be opened, is not a\n"
           "recognised clip, or a frame cannot be reached; 2 for bad usage.\n";
}

}  // namespace lumetrak::cli
