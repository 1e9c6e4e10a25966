#pragma once

#include <cstdint>
#include <optional>

namespace lumetrak {

// A fraction as cameras store it (an Exif RATIONAL, a recording-data entry's two halves):
// numerator over denominator, either may be 0.
struct Rational {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 0;

    // Its value; nothing without a denominator.
    std::optional<double> Value() const
    {
        if (denominator == 0)
            return std::nullopt;
        return static_cast<double>(numerator) / denominator;
    }
    bool operator==(const Rational&) const = default;
};

struct SignedRational {
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;

    std::optional<double> Value() const
    {
        if (denominator == 0)
            return std::nullopt;
        return static_cast<double>(numerator) / denominator;
    }
    bool operator==(const SignedRational&) const = default;
};

}  // namespace lumetrak
