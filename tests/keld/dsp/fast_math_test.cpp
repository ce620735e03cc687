/*
 * Holds the fast log, exponential and decibel conversions to error limits measured against double
 * precision library results. The sweeps keep the worst error seen and judge it at the end, so a
 * failure reports how far off the function is. Inputs outside the fast range must give exactly
 * what the library gives, and the four-lane forms must repeat the scalar ones. for_normal_floats
 * supplies the inputs for both the log sweep and the lane comparison.
 */
#include "keld/dsp/fast_math.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace keld {
namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();

// Every normal positive float, stepping through the bit patterns, plus the whole of one octave:
// the log's error depends on the mantissa, so one octave in full sees every mantissa.
template <class Check>
void for_normal_floats(Check check) {
    // Positive floats sort in the same order as their bit patterns, so counting up through the
    // integers walks the floats from smallest to largest.
    const std::uint32_t lo = std::bit_cast<std::uint32_t>(FLT_MIN),
                        hi = std::bit_cast<std::uint32_t>(FLT_MAX);
    for (std::uint32_t b = lo; b <= hi && b >= lo; b += 997) check(std::bit_cast<float>(b));
    // The stride of 997 ends 782 patterns short of the largest float, so that one is checked by
    // itself.
    check(FLT_MAX);
    // From 0.5 up to 2 the log passes through zero at 1, where the allowed error is at its
    // smallest.
    for (std::uint32_t b = std::bit_cast<std::uint32_t>(0.5f); b < std::bit_cast<std::uint32_t>(2.0f); ++b)
        check(std::bit_cast<float>(b));
}

TEST(FastMath, LogStaysWithinItsBoundOverEveryNormalFloat) {
    double worst_log = 0.0, worst_db = 0.0, worst_db_wide = 0.0;
    for_normal_floats([&](float x) {
        const double exact = std::log2(static_cast<double>(x));
        const double err = std::fabs(fast_log2(x) - exact);
        // The allowed error grows with the size of the log, as float spacing does. At 2^100 it is
        // 5e-7 + 100 x 6e-8 = 6.5e-6. Dividing by it lets one worst value cover the whole range,
        // with 1 as the limit.
        worst_log = std::max(worst_log, err / (5e-7 + 6e-8 * std::fabs(exact)));
        const double db_err = std::fabs(fast_amp_to_db(x) - 20.0 * std::log10(static_cast<double>(x)));
        if (x >= 1e-12f && x <= 1e12f) worst_db = std::max(worst_db, db_err);
        worst_db_wide = std::max(worst_db_wide, db_err);
        const double p_err = std::fabs(fast_power_to_db(x) - 10.0 * std::log10(static_cast<double>(x)));
        // A power conversion has half the factor of an amplitude one, 10 against 20, so it gets
        // half the error. A failed assertion leaves only this call of the lambda, and the sweep
        // goes on.
        ASSERT_LE(p_err, 0.5 * 8e-5) << x;
    });
    EXPECT_LE(worst_log, 1.0) << "log2 error over its bound (as a share of the bound)";
    EXPECT_LE(worst_db, 3e-5) << "amplitude dB error from 1e-12 to 1e12";
    EXPECT_LE(worst_db_wide, 8e-5) << "amplitude dB error over all normal floats";
}

TEST(FastMath, ExpStaysWithinItsBoundOverItsRange) {
    double worst = 0.0, worst_db = 0.0, worst_db_wide = 0.0;
    // Every float step near 0, where the gains of the sections live, then a coarse sweep.
    for (float y = -126.0f; y <= 127.0f; y += 0.000977f) {
        // The error is relative, because the results run from 2^-126 to 2^127 and one absolute
        // limit could not suit both ends.
        const double err = std::fabs(fast_exp2(y) / std::exp2(static_cast<double>(y)) - 1.0);
        worst = std::max(worst, err);
    }
    // Stepping bit patterns from 0 packs the test points closely around zero and takes in the
    // subnormals. Each magnitude is tried with both signs.
    for (std::uint32_t b = 0; b < std::bit_cast<std::uint32_t>(1.0f); b += 61) {
        for (const float y : {std::bit_cast<float>(b), -std::bit_cast<float>(b)})
            worst = std::max(worst, std::fabs(fast_exp2(y) / std::exp2(static_cast<double>(y)) - 1.0));
    }
    // 750 dB is an exponent of about 124.6, since 6.02 dB is one doubling, so the whole sweep
    // stays within normal floats.
    for (float db = -750.0f; db <= 750.0f; db += 0.00731f) {
        const double err = std::fabs(fast_db_to_gain(db) / std::pow(10.0, db / 20.0) - 1.0);
        if (std::fabs(db) <= 200.0f) worst_db = std::max(worst_db, err);
        worst_db_wide = std::max(worst_db_wide, err);
    }
    EXPECT_LE(worst, 4e-7) << "exp2 relative error";
    EXPECT_LE(worst_db, 2e-6) << "gain relative error within +-200 dB";
    EXPECT_LE(worst_db_wide, 6e-6) << "gain relative error within +-750 dB";
}

TEST(FastMath, InputsOutsideTheFastRangeAnswerAsLibmDoes) {
    struct Case {
        const char* name;
        float x;
    };
    const std::array log_cases{Case{"zero", 0.0f},
                               Case{"negative zero", -0.0f},
                               Case{"negative", -1.0f},
                               Case{"subnormal", FLT_MIN / 8.0f},
                               Case{"infinity", INF},
                               Case{"NaN", NAN_F},
                               Case{"smallest normal", FLT_MIN}};
    for (const auto& c : log_cases) {
        SCOPED_TRACE(c.name);
        const float want = std::log2(c.x);
        const float got = fast_log2(c.x);
        // NaN never compares equal, even to itself, so it needs its own check. Infinities and
        // zeros go through the plain comparison.
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got));
        } else {
            EXPECT_EQ(got, want);
        }
    }
    // 2^-200 is too small for a float and becomes 0, and 2^200 is too large and becomes infinity.
    const std::array exp_cases{Case{"below the range", -200.0f}, Case{"above the range", 200.0f},
                               Case{"minus infinity", -INF}, Case{"infinity", INF}, Case{"NaN", NAN_F}};
    for (const auto& c : exp_cases) {
        SCOPED_TRACE(c.name);
        const float want = std::exp2(c.x);
        const float got = fast_exp2(c.x);
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got));
        } else {
            EXPECT_EQ(got, want);
        }
    }
    // Unity stays exact: a 0 dB gain must leave a sample bit for bit.
    EXPECT_EQ(fast_db_to_gain(0.0f), 1.0f);
    EXPECT_EQ(fast_db_to_gain(-0.0f), 1.0f);
    EXPECT_EQ(fast_exp2(3.0f), 8.0f);
    EXPECT_EQ(fast_log2(1.0f), 0.0f);
}

TEST(FastMath, FourLaneFormsGiveTheScalarFormsBitForBit) {
    // Four neighbouring floats per vector through the whole normal range, then vectors where libm
    // answers some lanes and the fast path the others.
    const auto same = [](float want, float got) {
        // Comparing bits tells 0 from -0, which == would not. Two NaNs match whatever their bits.
        return std::bit_cast<std::uint32_t>(want) == std::bit_cast<std::uint32_t>(got) ||
               (std::isnan(want) && std::isnan(got));
    };
    const auto check = [&](Vec4 x) {
        const Vec4 log = fast_log2(x), amp = fast_amp_to_db(x), power = fast_power_to_db(x);
        for (int l = 0; l < 4; ++l) {
            ASSERT_TRUE(same(fast_log2(x[l]), log[l])) << x[l];
            ASSERT_TRUE(same(fast_amp_to_db(x[l]), amp[l])) << x[l];
            ASSERT_TRUE(same(fast_power_to_db(x[l]), power[l])) << x[l];
        }
    };
    for_normal_floats([&](float x) {
        const auto b = std::bit_cast<std::uint32_t>(x);
        // At the largest float the next three patterns are infinity and two NaNs, so this sweep
        // also crosses the upper edge of the normal range within one vector.
        check(Vec4{x, std::bit_cast<float>(b + 1), std::bit_cast<float>(b + 2), std::bit_cast<float>(b + 3)});
    });
    // Ordinary values sit beside special ones here, so a lane that needs the library's answer must
    // not disturb its neighbours.
    check(Vec4{0.0f, 1.0f, -1.0f, 2.0f});
    check(Vec4{0.25f, FLT_MIN / 8.0f, 3.0f, INF});
    check(Vec4{NAN_F, FLT_MAX, -0.0f, FLT_MIN});
}

}  // namespace
}  // namespace keld
