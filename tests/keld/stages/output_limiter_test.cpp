#include "keld/stages/output_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "keld/engine/gain.h"
#include "test_signals.h"

namespace keld {
namespace {

constexpr float RATE = 48000.0f;
constexpr std::uint64_t LOOKAHEAD = 72;  // 1.5 ms at 48 kHz

TEST(OutputClip, ZeroDecibelSettingsAreExactlyUnity) {
    EXPECT_EQ(db_to_gain(0.0f), 1.0f);
    EXPECT_EQ(db_to_gain(-0.0f), 1.0f);
    const ClipSettings cs = clip_settings(true, 0.0f, 0.0f, 0.0f, true, 0.0f, 50.0f);
    EXPECT_EQ(cs.clip_gain, 1.0f);
    EXPECT_EQ(cs.clip_ceiling, 1.0f);
    EXPECT_EQ(cs.clip_knee, 1.0f) << "softness 0: a hard clip at the ceiling";
}

TEST(OutputClip, HardClipReportsTheExactRatio) {
    const ClipSettings cs = clip_settings(true, 0.0f, 0.0f, 0.0f, false, 0.0f, 50.0f);
    Limiter lim = limiter_new(RATE, 0);
    float cell = 1.0f;
    const StereoSample out = output_clip(cs, lim, cell, {2.0f, -0.5f});
    EXPECT_EQ(out.left, 1.0f);
    EXPECT_EQ(out.right, -0.5f);
    EXPECT_EQ(cell, 0.5f);
}

TEST(Limiter, SixDecibelsOverTheThresholdGiveSixDecibelsOfReduction) {
    struct Case {
        const char* name;
        std::uint64_t lookahead;
    };
    for (const Case c : {Case{"look-ahead", LOOKAHEAD}, Case{"no look-ahead", 0}}) {
        SCOPED_TRACE(c.name);
        Limiter lim = limiter_new(RATE, c.lookahead);
        const float over = 2.0f * LIMIT_THRESHOLD;  // +6.02 dB over the threshold at a 0 dB ceiling
        StereoSample out{};
        for (int i = 0; i < 2000; ++i) out = limiter_process(lim, over, -over, 0.0f, 0.0f, 100.0f);
        EXPECT_NEAR(lim.applied_gain, 0.5f, 1e-4f);
        EXPECT_NEAR(lim.gain_reduction, 6.02f, 0.01f);
        EXPECT_NEAR(out.left, LIMIT_THRESHOLD, 1e-3f);
        EXPECT_LE(std::fabs(out.right), 1.0f);
    }
}

TEST(Limiter, CatchesPeaksAheadAndKeepsItsDelayWhenOff) {
    Limiter lim = limiter_new(RATE, LOOKAHEAD);
    // A lone spike: with look-ahead the gain is already down when it leaves the delay.
    std::vector<float> x(400, 0.1f);
    x[200] = 4.0f;
    float peak = 0.0f;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const StereoSample y = limiter_process(lim, x[i], x[i], 0.0f, -1.0f, 50.0f);
        peak = std::max(peak, std::fabs(y.left));
        if (i == 200 + LOOKAHEAD) EXPECT_NEAR(y.left, 4.0f * lim.applied_gain, 1e-6f);
    }
    EXPECT_LE(peak, db_to_gain(-1.0f));
    EXPECT_GT(peak, 0.9f * db_to_gain(-1.0f)) << "the spike is limited, not removed";

    // Off: the pair comes out exactly the look-ahead later, the gains back at unity.
    for (std::size_t i = 0; i < LOOKAHEAD; ++i) limiter_bypass(lim, static_cast<float>(i), 0.0f);
    const StereoSample y = limiter_bypass(lim, 1000.0f, 0.0f);
    EXPECT_EQ(y.left, 0.0f);
    EXPECT_EQ(lim.applied_gain, 1.0f);
    EXPECT_EQ(lim.gain_reduction, 0.0f);
}

}  // namespace
}  // namespace keld
