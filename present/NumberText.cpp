/*
 * Turns integers and doubles into wide display text using std::to_chars, which ignores the locale.
 * Each function writes its number into one fixed stack buffer and then widens the ASCII result.
 * Decimal and hexadecimal text share a zero-padding step that puts the zeros after any minus sign.
 * Fixed-point text pads with blanks on the left instead, and LeadingDecimal reads digits back from
 * text.
 */
#include "present/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace lumetrak {

namespace {

// The largest double has 309 integer digits; add sign, point and 17 decimals.
using NumberBuffer = std::array<char, 352>;
constexpr int kMostDecimals = 17;

// to_chars writes only ASCII and never a decimal comma, so widening each character is enough.
std::wstring Widen(std::string_view text)
{
    return std::wstring(text.begin(), text.end());
}

std::wstring ZeroPadded(std::string_view text, int minimumDigits)
{
    const bool negative = !text.empty() && text.front() == '-';
    std::string_view digits = negative ? text.substr(1) : text;
    // For DecimalText(-5, 2) the digits are "5", so one zero goes after the sign, giving "-05". A
    // text already as long as minimumDigits gets no padding, because max turns the negative
    // difference into 0.
    const auto padding = static_cast<std::size_t>(std::max(0, minimumDigits - static_cast<int>(digits.size())));
    std::wstring result = negative ? L"-" : L"";
    result.append(padding, L'0');
    result += Widen(digits);
    return result;
}

}  // namespace

std::wstring DecimalText(std::int64_t value, int minimumDigits)
{
    NumberBuffer buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return ZeroPadded(std::string_view(buffer.data(), written.ptr), minimumDigits);
}

std::wstring FixedText(double value, int decimals, int width)
{
    NumberBuffer buffer{};
    // Clamping keeps the precision within what the buffer was sized for; a negative decimals count
    // becomes 0.
    const int precision = std::clamp(decimals, 0, kMostDecimals);
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed, precision);
    const std::string_view text(buffer.data(), written.ptr);
    const auto padding = static_cast<std::size_t>(std::max(0, width - static_cast<int>(text.size())));
    return std::wstring(padding, L' ') + Widen(text);
}

std::wstring HexText(std::uint32_t value, int minimumDigits)
{
    NumberBuffer buffer{};
    // to_chars in base 16 writes the lower-case digits a to f; UpperHexText relies on this and
    // shifts only those six.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16);
    return ZeroPadded(std::string_view(buffer.data(), written.ptr), minimumDigits);
}

std::wstring UpperHexText(std::uint32_t value)
{
    std::wstring text = HexText(value, 1);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t digit) {
                       return digit >= L'a' && digit <= L'f' ? static_cast<wchar_t>(digit - L'a' + L'A') : digit;
                   });
    return text;
}

std::optional<int> LeadingDecimal(std::wstring_view text, std::size_t mostDigits)
{
    int value = 0;
    std::size_t digits = 0;
    // Reading stops at the first non-digit, at the end of the text, or after mostDigits digits.
    // With mostDigits 4, "2014:05" gives 2014 and "12a" gives 12.
    while (digits < mostDigits && digits < text.size() && text[digits] >= L'0' && text[digits] <= L'9') {
        value = value * 10 + (text[digits] - L'0');
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

}  // namespace lumetrak
