/*
 * Holds the span functions to what a plain loop over single samples gives, or to a property each
 * sample must have. Lengths run from zero to just past two groups of four, so both whole groups
 * and leftovers occur. Results are mostly compared as bit patterns, because a float comparison
 * takes -0 for +0 and finds a NaN unequal to itself.
 */
#include "keld/dsp/span_mix.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace keld {
namespace {

TEST(SpanMix, GivesWhatTheOneAtATimeLoopGivesInPlaceEitherWay) {
    // Lengths around the four mixed side by side; the output over the dry or over the wet samples.
    for (std::size_t n = 0; n <= 11; ++n) {
        std::vector<float> dry(n), wet(n), want(n);
        for (std::size_t k = 0; k < n; ++k) {
            dry[k] = 0.3f * std::sin(0.7f * static_cast<float>(k));
            wet[k] = -0.9f * std::cos(1.3f * static_cast<float>(k));
            // The order of the arithmetic is part of what is checked. Written as dry * (1 - 0.37)
            // + wet * 0.37 it would round differently and fail the bit comparison.
            want[k] = dry[k] + (wet[k] - dry[k]) * 0.37f;
        }
        for (const bool over_dry : {true, false}) {
            SCOPED_TRACE(testing::Message() << n << " samples, over the " << (over_dry ? "dry" : "wet"));
            // The mix overwrites one of its inputs, so each direction starts from fresh copies.
            // Only the copy written over is compared.
            std::vector<float> d = dry, w = wet;
            span_mix(d, w, over_dry ? std::span<float>(d) : std::span<float>(w), 0.37f);
            for (std::size_t k = 0; k < n; ++k)
                EXPECT_EQ(std::bit_cast<std::uint32_t>((over_dry ? d : w)[k]),
                          std::bit_cast<std::uint32_t>(want[k]))
                    << k;
        }
    }
}

TEST(SpanMultiply, GivesWhatTheOneAtATimeLoopGives) {
    // Lengths around the four multiplied side by side, with gains that round, overflow and are NaN.
    for (std::size_t n = 0; n <= 11; ++n) {
        SCOPED_TRACE(testing::Message() << n << " samples");
        std::vector<float> x(n), gain(n), want(n);
        for (std::size_t k = 0; k < n; ++k) {
            x[k] = 0.3f * std::sin(0.7f * static_cast<float>(k)) * (k == 5 ? 1e38f : 1.0f);
            // Index 9 is reached only with 10 or 11 samples; the shorter lengths run without a
            // NaN.
            gain[k] = k == 9 ? std::numeric_limits<float>::quiet_NaN()
                             : 1.7f * std::cos(1.3f * static_cast<float>(k));
            // Worked out before the call, since span_multiply writes its result over x.
            want[k] = x[k] * gain[k];
        }
        span_multiply(x, gain);
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x[k]), std::bit_cast<std::uint32_t>(want[k])) << k;
    }
}

TEST(SpanMid, GivesWhatTheOneAtATimeLoopGives) {
    // Lengths around the four taken side by side, with sums that round, overflow, cancel to -0 and
    // meet a NaN.
    for (std::size_t n = 0; n <= 11; ++n) {
        SCOPED_TRACE(testing::Message() << n << " samples");
        // The output starts at 7, so a sample the function failed to write would show up as a
        // difference.
        std::vector<float> a(n), b(n), out(n, 7.0f), want(n);
        for (std::size_t k = 0; k < n; ++k) {
            a[k] = 0.3f * std::sin(0.7f * static_cast<float>(k)) * (k == 5 ? 3e38f : 1.0f);
            b[k] = k == 9 ? std::numeric_limits<float>::quiet_NaN()
                          : -0.7f * std::cos(1.1f * static_cast<float>(k));
            // -0 plus -0 is -0, and half of it is still -0. Only the sign bit tells that from +0.
            if (k == 6) a[k] = -0.0f, b[k] = -0.0f;
            if (k == 5) b[k] = 3e38f;
            want[k] = (a[k] + b[k]) * 0.5f;
        }
        span_mid(a, b, out);
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(out[k]), std::bit_cast<std::uint32_t>(want[k])) << k;
    }
}

TEST(SpanFill, WritesEveryBitOfTheValue) {
    // +0 goes as zero bytes; -0, which compares equal to it, and a NaN keep their own bits.
    constexpr std::array values{0.0f, -0.0f, 1.5f, std::numeric_limits<float>::quiet_NaN()};
    for (const float v : values) {
        for (std::size_t n = 0; n <= 9; ++n) {
            // The value is shown by its bits so that the two zeros can be told apart in a failure:
            // +0 prints as 0 and -0 as 2147483648.
            SCOPED_TRACE(testing::Message() << std::bit_cast<std::uint32_t>(v) << ", " << n << " samples");
            // One sample on each side of the filled part acts as a guard. With n = 3 the fill
            // covers indices 1 to 3 of five, and a write one too far would change the 7 at index 0
            // or 4.
            std::vector<float> x(n + 2, 7.0f);
            span_fill(std::span(x).subspan(1, n), v);
            EXPECT_EQ(x.front(), 7.0f);
            EXPECT_EQ(x.back(), 7.0f);
            for (std::size_t k = 1; k <= n; ++k)
                EXPECT_EQ(std::bit_cast<std::uint32_t>(x[k]), std::bit_cast<std::uint32_t>(v)) << k;
        }
    }
}

TEST(SpanFinite, FindsAnInfinityOrNaNInAnyPosition) {
    constexpr float INF = std::numeric_limits<float>::infinity();
    constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t n = 0; n <= 11; ++n) {
        // The largest finite magnitude is one bit pattern below infinity, so a check that is off
        // by one there fails on these samples. An empty span counts as finite.
        std::vector<float> x(n, -std::numeric_limits<float>::max());
        EXPECT_TRUE(span_finite(x)) << n;
        // Just one sample is bad at a time, so each position has to be looked at by itself,
        // whether it falls in a group or among the leftovers.
        for (std::size_t at = 0; at < n; ++at) {
            for (const float bad : {INF, -INF, NAN_F}) {
                SCOPED_TRACE(testing::Message() << n << " samples, " << bad << " at " << at);
                std::vector<float> y = x;
                y[at] = bad;
                EXPECT_FALSE(span_finite(y));
            }
        }
    }
}

TEST(SpanSilenceNonFinite, ZeroesJustTheInfinitiesAndNaNs) {
    constexpr float INF = std::numeric_limits<float>::infinity();
    constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
    // Finite extremes (largest, smallest subnormal, negative zero) stay as they are.
    const std::vector<float> source{0.5f,
                                    INF,
                                    -0.0f,
                                    std::numeric_limits<float>::denorm_min(),
                                    NAN_F,
                                    -INF,
                                    -std::numeric_limits<float>::max(),
                                    1e-30f,
                                    -NAN_F,
                                    3.0f,
                                    INF};
    // Each length takes the first n samples. Lengths 0 and 1 hold nothing to silence and must
    // return false; from 2 on the infinity at index 1 is included and the result must be true.
    for (std::size_t n = 0; n <= source.size(); ++n) {
        SCOPED_TRACE(testing::Message() << n << " samples");
        // want is copied from x before the call changes x in place.
        std::vector<float> x(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n)), want = x;
        bool want_found = false;
        for (float& v : want) {
            if (std::isfinite(v)) continue;
            v = 0.0f;
            want_found = true;
        }
        EXPECT_EQ(span_silence_non_finite(x), want_found);
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x[k]), std::bit_cast<std::uint32_t>(want[k])) << k;
    }
}

}  // namespace
}  // namespace keld
