#pragma once
// Float-to-integer conversion that is defined for every input: a plain cast of a NaN or of a value
// outside the target's range is undefined behaviour.

#include <cmath>
#include <concepts>
#include <limits>

namespace keld {

// Truncates toward zero, clamps to the range of `Int` and maps NaN to 0. [thread-safe]
template <std::integral Int>
constexpr Int saturating_cast(float x) noexcept {
    if (std::isnan(x)) return 0;
    constexpr auto lo = static_cast<float>(std::numeric_limits<Int>::min());
    // The largest float strictly below 2^bits: Int's max itself is not representable as a float.
    constexpr float hi = static_cast<float>(std::numeric_limits<Int>::max());
    if (x <= lo) return std::numeric_limits<Int>::min();
    if (x >= hi) return std::numeric_limits<Int>::max();
    return static_cast<Int>(x);
}

}  // namespace keld
