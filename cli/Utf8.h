#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumetrak::cli {

// Wide display text as UTF-8, the same bytes whether wchar_t holds UTF-16 or UTF-32.
std::string ToUtf8(std::wstring_view text);

// UTF-8 text such as a file name from the command line as wide text; bytes that do not form
// UTF-8 become U+FFFD.
std::wstring FromUtf8(std::string_view text);

// A JSON string literal of the text, quotes included.
std::string JsonString(std::wstring_view text);

// The command line holds file names as UTF-8 on every system: the path that names the same file.
std::filesystem::path PathFromUtf8(const std::string& name);

}  // namespace lumetrak::cli
