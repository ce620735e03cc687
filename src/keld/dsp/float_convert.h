#pragma once
// Conversions defined for every input: float to integer (a plain cast of a NaN or of a value
// outside the target's range is undefined behaviour) and a value into [0, 1].

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>

namespace keld {

// Truncates toward zero, clamps to the range of `Int` and maps NaN to 0. [thread-safe]
template <std::integral Int, std::floating_point Float>
constexpr Int saturating_cast(Float x) noexcept {
    if (std::isnan(x)) return 0;
    // Int's max rounds up to a power of two in Float; anything at or above it saturates.
    constexpr auto lo = static_cast<Float>(std::numeric_limits<Int>::min());
    constexpr auto hi = static_cast<Float>(std::numeric_limits<Int>::max());
    if (x <= lo) return std::numeric_limits<Int>::min();
    if (x >= hi) return std::numeric_limits<Int>::max();
    return static_cast<Int>(x);
}

// `v` clamped to [0, 1], NaN as 0: a knob position, mix or share that must stay in range.
// [thread-safe]
inline float clamp01(float v) noexcept {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

}  // namespace keld
