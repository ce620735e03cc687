#include "keld/stages/dynamics/smooth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "support/test_constants.h"
#include "test_signals.h"

namespace keld {
namespace {

using test::RATE;

SmoothSettings settings(float amount, std::uint64_t mode = 0, float region = 1.0f) {
    return {
        .amount = amount, .mode = mode, .regions = {region, region, region}, .xlo = 300.0f, .xhi = 3000.0f};
}

std::vector<float> run(SmoothState& s, const SmoothSettings& st, const std::vector<float>& in) {
    std::vector<float> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = smooth_sample(s, st, in[i]);
    return out;
}

float largest_cut(const SmoothState& s) {
    return *std::max_element(s.smoothed.begin(), s.smoothed.end());
}

TEST(Smooth, BandsSpan80HzTo14kHz) {
    const SmoothState s = dynamics_band_helper_new(RATE);
    EXPECT_EQ(s.n, 2048u);
    EXPECT_FLOAT_EQ(s.nominal[0], 80.0f);
    EXPECT_NEAR(s.nominal[19], 14000.0f, 1.0f);
    for (std::size_t k = 0; k < SMOOTH_BANDS; ++k) EXPECT_LT(s.lo[k], s.hi[k]);
    EXPECT_EQ(dynamics_band_helper_new(96000.0f).n, 4096u);
    EXPECT_EQ(dynamics_band_helper_new(192000.0f).n, 8192u);
}

TEST(Smooth, ASineThatSticksOutIsCutUpToItsDepth) {
    // Band 10 alone: far above its neighbours, so the cut reaches the mode's depth (4 + 6 x 0.5).
    SmoothState s = dynamics_band_helper_new(RATE);
    const float hz = 80.0f * std::exp2(10.0f * std::log2(14000.0f / 80.0f) / 19.0f);
    run(s, settings(0.5f), test_signal::sine(hz, RATE, 48000, 0.5f));
    EXPECT_NEAR(s.smoothed[10], 7.0f, 0.05f);
    EXPECT_NEAR(s.applied[10], 7.0f, 0.06f);
    EXPECT_LT(s.smoothed[0], 0.05f);

    // Cut mode glides the filter onto the measured peak.
    SmoothState cut = dynamics_band_helper_new(RATE);
    const float off = hz * 1.04f;
    run(cut, settings(0.5f, 1), test_signal::sine(off, RATE, 48000, 0.5f));
    EXPECT_NEAR(cut.centre[10] / off, 1.0f, 0.01f);
    EXPECT_NEAR(cut.smoothed[10], 11.0f, 0.05f);
    // Back to mode 0: the centres snap to the grid.
    run(cut, settings(0.5f, 0), std::vector<float>(1, 0.0f));
    EXPECT_EQ(cut.centre[10], cut.nominal[10]);
}

TEST(Smooth, NoAmountOrNoRegionMeansNoCut) {
    const auto in = test_signal::sine(1000.0f, RATE, 24000, 0.5f);
    for (const auto& st : {settings(0.0f), settings(1.0f, 0, 0.0f)}) {
        SmoothState s = dynamics_band_helper_new(RATE);
        EXPECT_EQ(run(s, st, in), in);  // unity biquads pass every sample unchanged
        EXPECT_EQ(largest_cut(s), 0.0f);
    }
}

TEST(Smooth, ANonFiniteSampleResetsTheUnit) {
    SmoothState s = dynamics_band_helper_new(RATE);
    const auto in = test_signal::sine(1000.0f, RATE, 24000, 0.5f);
    run(s, settings(1.0f), in);
    ASSERT_GT(largest_cut(s), 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(smooth_sample(s, settings(1.0f), nan)));  // the input, passed on
    EXPECT_EQ(largest_cut(s), 0.0f);
    for (float x : s.ring) ASSERT_EQ(x, 0.0f);
    for (float x : run(s, settings(1.0f), in)) ASSERT_TRUE(std::isfinite(x));
}

}  // namespace
}  // namespace keld
