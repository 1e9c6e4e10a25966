#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers as display text, the same on every machine: no locale, no printf.
namespace lumetrak {

// Decimal, at least minimumDigits digits zero-padded after the sign: "%d" for 1, "%2.2d" for 2.
std::wstring DecimalText(std::int64_t value, int minimumDigits = 1);

// Fixed-point with the given decimals ("%.0f", "%.1f", "%.2f"), padded with blanks on the left
// to at least width characters ("%2.1f" is decimals 1, width 2). Correctly rounded; exact ties
// go to the even digit. Decimals are limited to 0..17.
std::wstring FixedText(double value, int decimals, int width = 0);

// Lower-case hexadecimal, at least minimumDigits digits zero-padded: "%2.2x", "%4.4x".
std::wstring HexText(std::uint32_t value, int minimumDigits);

// Upper-case hexadecimal without padding: "%X".
std::wstring UpperHexText(std::uint32_t value);

// The number the text's leading decimal digits make, at most mostDigits of them, as "%4d" reads
// a date's figures back; nothing when the text does not start with a digit.
std::optional<int> LeadingDecimal(std::wstring_view text, std::size_t mostDigits);

}  // namespace lumetrak
