#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumetrak::cli {

struct FrameRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t step = 1;
};

struct FrameSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct Options {
    std::string file;
    FrameRange frames;
    std::optional<double> rate;  // clip frame rate; unset: the stream's own
    std::optional<FrameSize> frameSize;  // the host's frame size a still's image size is compared with
    bool withBitrate = false;
    bool json = false;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is usable
};

ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// Parses "25", "29.97" or "30000/1001"; nothing for text that is not a positive finite rate.
std::optional<double> ParseRate(const std::string& text);

std::string UsageText();

}  // namespace lumetrak::cli
