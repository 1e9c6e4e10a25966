#pragma once
// What the command-line tool prints for a frame of a clip: the lines the dialog must show for
// the same frame. lumetrak.exe runs as a process of its own (so the comparison does not rest on
// the harness reading the clip the dialog's way) and its one --json line is parsed here.
#include "DialogDriver.h"

#include <map>
#include <optional>
#include <string>

namespace host {

// What the tool is asked for: a frame at the host's rate, after the frames the dialog showed
// before it (which the lines of a frame must not depend on), with the bitrate or a frame size.
struct ToolRequest {
    std::wstring rate = L"25/1";  // the clip's frame rate as the host gives it
    int frame = 0;
    std::optional<int> shownBefore = {};  // a frame the dialog showed before this one
    bool withBitrate = false;
    std::wstring frameSize = {};  // WIDTHxHEIGHT of the timeline, for a still; empty: not given
};

struct ToolAnswer {
    int exitCode = -1;
    std::optional<ShownLines> lines;  // of the frame asked for; nothing when the tool printed none
    std::string errors;               // what it wrote to its error output, or why it did not run
};

// Whether the harness was given lumetrak.exe.
bool ToolGiven();
ToolAnswer RunTool(const std::wstring& clip, const ToolRequest& request);

// The members of a JSON object of strings, numbers and nulls, each as UTF-8 text, an object
// within it as its JSON text; a null member is present without a value. Nothing when the text
// is not such an object.
using JsonMembers = std::map<std::string, std::optional<std::string>>;
std::optional<JsonMembers> ParseFlatJson(const std::string& text);

}  // namespace host
