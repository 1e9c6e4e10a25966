#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "present/DisplayLines.h"

namespace lumetrak {

// A line the dialog can show: no control character (texts from the file come escaped) and no
// longer than a line of the dialog holds many times over.
inline constexpr std::size_t kLongestSaneLine = 200;

inline testing::AssertionResult SaneLines(const DisplayLines& lines)
{
    for (const std::wstring* line : {&lines.date, &lines.settings, &lines.exposure, &lines.camera, &lines.gps}) {
        const std::string narrow(line->begin(), line->end());
        if (line->size() > kLongestSaneLine)
            return testing::AssertionFailure() << "a line of " << line->size() << " characters: " << narrow;
        if (std::ranges::any_of(*line, [](wchar_t c) { return c < 0x20 || c == 0x7F; }))
            return testing::AssertionFailure() << "a control character in: " << narrow;
    }
    return testing::AssertionSuccess();
}

}  // namespace lumetrak
