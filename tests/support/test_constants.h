#pragma once
// The sample rate the tests run their audio at, and the quiet NaN the tests of non-finite input
// feed.

#include <limits>

namespace test {

inline constexpr float RATE = 48000.0f;
inline constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace test
