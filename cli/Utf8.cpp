/*
 * Converts between wide text and UTF-8 and builds JSON string literals, all through code-point
 * walkers. ForEachCodePoint walks wide text and joins surrogate pairs. ForEachUtf8CodePoint
 * decodes UTF-8 bytes. The public functions hand each walker a lambda that appends every code
 * point as UTF-8 bytes, as JSON-escaped bytes or as wchar_t units. Malformed input never stops a
 * walk: each bad unit or byte becomes U+FFFD and the walk goes on.
 */
#include "cli/Utf8.h"

#include <cstdint>

namespace lumetrak::cli {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes one code point as 1 to 4 UTF-8 bytes; both walkers pass only values up to 0x10FFFF with
// surrogates already replaced. Example: U+00E9 is below 0x800, giving 0xC0|0x03 = 0xC3 and then
// 0x80|0x29 = 0xA9.
void AppendCodePoint(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Code points of the text; UTF-16 surrogate pairs are joined, stray halves replaced.
template <typename Visit>
void ForEachCodePoint(std::wstring_view text, Visit visit)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Casting through the unsigned form of wchar_t first stops a signed wchar_t from
        // sign-extending into a huge char32_t.
        auto c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
        if (IsHighSurrogate(c) && i + 1 < text.size()) {
            const auto next = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i + 1]));
            if (IsLowSurrogate(next)) {
                // Example: 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600, and the low half is skipped.
                visit(0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        // A high half with no low half after it, a lone low half, and (where wchar_t has 32 bits)
        // a unit above the last code point all become U+FFFD.
        if (IsHighSurrogate(c) || IsLowSurrogate(c) || c > 0x10FFFF)
            c = kReplacement;
        visit(c);
    }
}

// Bytes of the UTF-8 sequence a lead byte begins; 0 for a byte that cannot begin one.
std::size_t SequenceLength(std::uint8_t lead)
{
    // 0x80 to 0xC1 are continuation bytes or leads of overlong two-byte forms; 0xF5 and above
    // could only encode values beyond U+10FFFF.
    if (lead < 0x80)
        return 1;
    if (lead < 0xC2)
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return lead < 0xF5 ? 4 : 0;
}

// Code points of UTF-8 text; a byte that does not begin a well-formed sequence is replaced.
template <typename Visit>
void ForEachUtf8CodePoint(std::string_view text, Visit visit)
{
    // Both tables are indexed by sequence length: the payload bits of the lead byte, and the
    // smallest code point that length may carry, which rejects overlong forms; index 0 is only
    // used when wellFormed is already false.
    static constexpr std::uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        const std::size_t length = SequenceLength(lead);
        bool wellFormed = length != 0 && i + length <= text.size();
        char32_t c = lead & kLeadBits[length];
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            wellFormed = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3Fu);
        }
        // On any failure only one byte is skipped, so a good sequence right behind a broken lead
        // is still decoded. Example: E2 28 A1 gives U+FFFD, then '(', then U+FFFD for the stray
        // continuation byte.
        if (!wellFormed || c < kSmallest[length] || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) {
            visit(kReplacement);
            ++i;
            continue;
        }
        visit(c);
        i += length;
    }
}

void AppendJsonCodePoint(std::string& out, char32_t c)
{
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
    case U'"': out += "\\\""; return;
    case U'\\': out += "\\\\"; return;
    case U'\n': out += "\\n"; return;
    case U'\r': out += "\\r"; return;
    case U'\t': out += "\\t"; return;
    default: break;
    }
    if (c < 0x20) {
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
        return;
    }
    AppendCodePoint(out, c);
}

}  // namespace

std::string ToUtf8(std::wstring_view text)
{
    std::string out;
    ForEachCodePoint(text, [&](char32_t c) { AppendCodePoint(out, c); });
    return out;
}

std::wstring FromUtf8(std::string_view text)
{
    std::wstring out;
    ForEachUtf8CodePoint(text, [&](char32_t c) {
        // UTF-16 where wchar_t has 16 bits (Windows): code points beyond the first plane as pairs.
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            // Example: for 0x1F600, 0x1F600 - 0x10000 = 0xF600, giving a high half of 0xD800 +
            // 0x3D = 0xD83D and a low half of 0xDC00 + 0x200 = 0xDE00.
            out.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    });
    return out;
}

std::string JsonString(std::wstring_view text)
{
    std::string out = "\"";
    ForEachCodePoint(text, [&](char32_t c) { AppendJsonCodePoint(out, c); });
    return out + "\"";
}

std::filesystem::path PathFromUtf8(const std::string& name)
{
    // The bytes are copied unchanged into a u8string, so the path constructor reads them as UTF-8
    // rather than in the narrow locale encoding.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

}  // namespace lumetrak::cli
