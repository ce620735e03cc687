/*
 * Pins down the two float conversions at and beyond the ends of their ranges: the cast truncates
 * toward zero and stops at the target type's limits, the clamp stops at 0 and 1, and both turn NaN
 * into 0.
 */
#include "keld/dsp/float_convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace keld {
namespace {

TEST(SaturatingCast, TruncatesClampsAndMapsNanToZero) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(saturating_cast<std::int32_t>(2.9f), 2);
    EXPECT_EQ(saturating_cast<std::int32_t>(-2.9f), -2);
    EXPECT_EQ(saturating_cast<std::int32_t>(nan), 0);
    // 3e9 is past the int32 maximum of 2147483647, where a plain static_cast would be undefined
    // behaviour.
    EXPECT_EQ(saturating_cast<std::int32_t>(3e9f), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturating_cast<std::int32_t>(-inf), std::numeric_limits<std::int32_t>::min());
    // An unsigned target has 0 as its lower limit, so -5 stops there and doesn't wrap round.
    EXPECT_EQ(saturating_cast<std::uint64_t>(-5.0f), 0u);
    EXPECT_EQ(saturating_cast<std::uint64_t>(inf), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(saturating_cast<std::uint8_t>(300.0), 255u);
    EXPECT_EQ(saturating_cast<std::int64_t>(-1e30), std::numeric_limits<std::int64_t>::min());
}

TEST(Clamp01, KeepsTheUnitRangeAndMapsNanToZero) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(clamp01(0.3f), 0.3f);
    EXPECT_EQ(clamp01(-0.5f), 0.0f);
    EXPECT_EQ(clamp01(1.5f), 1.0f);
    EXPECT_EQ(clamp01(nan), 0.0f);
    EXPECT_EQ(clamp01(inf), 1.0f);
    EXPECT_EQ(clamp01(-inf), 0.0f);
}

}  // namespace
}  // namespace keld
