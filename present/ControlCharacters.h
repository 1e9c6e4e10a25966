#pragma once

#include <string>
#include <string_view>

namespace lumetrak {

// Texts read from a file may hold control characters (C0, DEL, C1): a newline that forges a
// line of its own, an escape sequence that drives the terminal. Shown to a person, each is
// written as an escape the way JSON writes it: \n, \r, \t, else \u001b and the like.
bool HasControlCharacters(std::wstring_view text);
std::wstring EscapeControlCharacters(std::wstring_view text);

}  // namespace lumetrak
