#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumetrak {

// A narrow text from a file, widened byte by byte up to its first zero byte (or its end).
inline std::wstring WidenUpToZero(std::span<const std::uint8_t> bytes)
{
    std::wstring text;
    for (const std::uint8_t byte : bytes) {
        if (byte == 0)
            break;
        text.push_back(static_cast<wchar_t>(byte));
    }
    return text;
}

inline std::wstring WidenUpToZero(std::string_view bytes)
{
    return WidenUpToZero(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace lumetrak
