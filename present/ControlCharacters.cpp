/*
 * Detects and escapes control characters: each code below 0x20, and each from 0x7F through 0x9F,
 * counts as a control character and is replaced by its escape when the text is rebuilt.
 */
#include "present/ControlCharacters.h"

#include <algorithm>
#include <cstdint>

#include "present/NumberText.h"

namespace lumetrak {

namespace {

bool IsControlCharacter(wchar_t c)
{
    const auto code = static_cast<std::uint32_t>(c);
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

std::wstring Escape(wchar_t c)
{
    switch (c) {
    case L'\n': return L"\\n";
    case L'\r': return L"\\r";
    case L'\t': return L"\\t";
    default: return L"\\u" + HexText(static_cast<std::uint32_t>(c), 4);
    }
}

}  // namespace

bool HasControlCharacters(std::wstring_view text)
{
    return std::any_of(text.begin(), text.end(), IsControlCharacter);
}

std::wstring EscapeControlCharacters(std::wstring_view text)
{
    std::wstring shown;
    // Reserves the input length as a lower bound, since escapes only make the text longer.
    shown.reserve(text.size());
    for (const wchar_t c : text) {
        if (IsControlCharacter(c))
            shown += Escape(c);
        else
            shown.push_back(c);
    }
    return shown;
}

}  // namespace lumetrak
