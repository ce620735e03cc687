/*
 * Checks where a voice lands in the stereo field: the panner for one voice, the bus the voices
 * share, and the spreader that sets width and balance. Each takes its state from a _new function
 * and advances one sample per tick, with the controls passed in every time. Steady settings are
 * compared with closed-form values, and the tests with moving or changing controls look at what
 * the state carries over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "keld/dsp/stereo_spreader.h"
#include "keld/stages/space/voice_bus.h"
#include "keld/stages/space/voice_panner.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;

// A pure function of the index, at most 0.8 in size. Because it keeps no state, a shifted index
// such as n + 17 gives a different right channel, and starting again at 0 repeats the signal
// exactly.
float noise(int n) {
    return std::sin(0.37f * n) * 0.5f + std::sin(2.9f * n + 1.0f) * 0.3f;
}

TEST(VoicePanner, FlatPanIsConstantPower) {
    VoicePanner hard_left = voice_panner_new(RATE);
    VoicePanner hard_right = voice_panner_new(RATE);
    for (int n = 0; n < 200; ++n) {
        const float x = noise(n);
        const auto l = voice_panner_tick(hard_left, x, -1.0f, 0.0f, false, 0.0f);
        EXPECT_EQ(l.left, x);
        EXPECT_EQ(l.right, 0.0f);
        const auto r = voice_panner_tick(hard_right, x, 1.0f, 0.0f, false, 0.0f);
        EXPECT_NEAR(r.left, 0.0f, 1e-6f);
        EXPECT_NEAR(r.right, x, 1e-6f);
    }
    // A pan that moves every sample: each sample keeps the power and sits further right.
    VoicePanner moving = voice_panner_new(RATE);
    // Starts below any possible share, so the first sample, hard left with a share of 0, passes
    // the strict comparison. After that the share must grow at each step, which a pan held for
    // several samples would fail. The power to keep is 0.5 squared, 0.25.
    float share = -1.0f;
    for (int n = 0; n <= 100; ++n) {
        const float pan = -1.0f + 0.02f * static_cast<float>(n);
        const auto y = voice_panner_tick(moving, 0.5f, pan, 0.0f, false, 0.0f);
        const float power = y.left * y.left + y.right * y.right;
        EXPECT_NEAR(power, 0.25f, 1e-6f) << n;
        EXPECT_GT(y.right * y.right / power, share) << n;
        share = y.right * y.right / power;
    }
}

TEST(VoicePanner, ThreeDHardRightSilencesTheFarEar) {
    VoicePanner p = voice_panner_new(RATE);
    for (int n = 0; n < 500; ++n) {
        const float x = noise(n);
        const auto y = voice_panner_tick(p, x, 1.0f, 0.0f, true, 0.0f);
        EXPECT_NEAR(y.left, 0.0f, 1e-5f);
        // The near ear gets 200 samples to settle; the far ear has to be silent from the first
        // one.
        if (n > 200) {
            EXPECT_NEAR(y.right, x, 0.02f);  // near ear: unit gain, filters about flat
        }
    }
    // 0.63 ms at 48 kHz is 30.24 samples, the full delay, reached with the source directly to the
    // side.
    EXPECT_NEAR(p.interaural_delay, 0.00063f * RATE, 1e-3f);
    EXPECT_EQ(p.placement_active, 1);
}

TEST(VoicePanner, ThreeDDelaysAndShadowsTheFarEar) {
    // Feeds a single impulse and records both ears. 64 samples leave room for the expected lag of
    // 0.707 x 30.24, about 21.4 samples, and the filters' tails.
    VoicePanner p = voice_panner_new(RATE);
    std::vector<StereoSample> out;
    for (int n = 0; n < 64; ++n)
        out.push_back(voice_panner_tick(p, n == 0 ? 1.0f : 0.0f, 0.5f, 0.0f, true, 0.0f));
    // Far ear (left for a pan to the right) lags by sin(pi/4) x 0.63 ms.
    const float lag = std::sin(3.1415927f / 4.0f) * 0.00063f * RATE;
    // The energy-weighted mean time of one ear. A delay that is not a whole number of samples
    // spreads the impulse over neighbours, so the position of the largest sample would be too
    // coarse.
    auto centre = [&](bool left) {
        double moment = 0, energy = 0;
        for (std::size_t n = 0; n < out.size(); ++n) {
            const double v = left ? out[n].left : out[n].right;
            moment += n * v * v, energy += v * v;
        }
        return moment / energy;
    };
    // Each ear's filtering shifts its centre a little as well, hence a tolerance of a whole
    // sample.
    EXPECT_NEAR(centre(true) - centre(false), lag, 1.0);
    // The head shadow takes 10 x |side| dB off the top of the far ear: its gain at Nyquist (z = -1).
    const BiquadCoeffs& c = p.head_shadow.c;
    // At z = -1 the odd-power terms change sign, which gives these alternating sums. The expected
    // level is -7.07 dB, a gain of about 0.44.
    const float nyquist = (c.b0 - c.b1 + c.b2) / (1.0f - c.a1 + c.a2);
    EXPECT_NEAR(20.0f * std::log10(std::fabs(nyquist)), -10.0f * std::sin(3.1415927f / 4.0f), 0.3f);
}

TEST(VoiceBus, AllZeroIsAPassThrough) {
    VoiceBus b = voice_bus_new(RATE);
    // A stale meter reading: even when the bus has nothing to do, the tick must set it back to 0.
    b.gain_reduction_db = -3.0f;
    const auto y = voice_bus_tick(b, 0.3f, -0.2f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(y.left, 0.3f);
    EXPECT_EQ(y.right, -0.2f);
    EXPECT_EQ(b.gain_reduction_db, 0.0f);
}

TEST(VoiceBus, GlueReducesLoudSignals) {
    VoiceBus b = voice_bus_new(RATE);
    // One second of a tone near 380 Hz at 0.9, with only the last control, the glue, turned up.
    for (int n = 0; n < 48000; ++n)
        voice_bus_tick(b, 0.9f * std::sin(0.05f * n), 0.9f * std::sin(0.05f * n), 0, 0, 1);
    EXPECT_LT(b.gain_reduction_db, -1.0f);
    // Minus infinity would satisfy the check above, so finiteness is tested separately.
    EXPECT_TRUE(std::isfinite(b.gain_reduction_db));
}

TEST(StereoSpreader, UnitWidthKeepsMonoCollapsesBalanceMutes) {
    // One spreader per setting, since each keeps its own state. At full right balance the left
    // must be exactly 0 while the right keeps unit gain instead of being boosted.
    StereoSpreader unit = spreader_new(RATE), mono = spreader_new(RATE), right_only = spreader_new(RATE);
    for (int n = 0; n < 1000; ++n) {
        const float l = noise(n), r = noise(n + 17);
        const auto u = spreader_tick(unit, l, r, 1.0f, 0.0f);
        EXPECT_NEAR(u.left, l, 1e-6f);
        EXPECT_NEAR(u.right, r, 1e-6f);
        const auto m = spreader_tick(mono, l, r, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(m.left, (l + r) / 2);
        EXPECT_FLOAT_EQ(m.right, (l + r) / 2);
        const auto b = spreader_tick(right_only, l, r, 1.0f, 1.0f);
        EXPECT_EQ(b.left, 0.0f);
        EXPECT_NEAR(b.right, r, 1e-6f);
    }
}

TEST(StereoSpreader, WideningAddsSideFromMidOnly) {
    StereoSpreader s = spreader_new(RATE);
    float side_energy = 0.0f;
    for (int n = 0; n < 4800; ++n) {
        const float x = noise(n);
        const auto y = spreader_tick(s, x, x, 3.0f, 0.0f);
        // Both inputs are equal, so there is no side signal to widen and any difference between
        // the outputs was made from the mid. It must enter the two channels with opposite signs,
        // so that their sum stays 2x.
        EXPECT_NEAR(y.left + y.right, 2 * x, 1e-5f);  // the mid is untouched
        side_energy += (y.left - y.right) * (y.left - y.right);
    }
    EXPECT_GT(side_energy, 1.0f);
}

TEST(StereoSpreader, WideningAgainStartsFromSilence) {
    // Wide, then unit width: the decorrelation stands still and, once wide again, sounds like a
    // fresh spreader's, with nothing left over from before.
    StereoSpreader used = spreader_new(RATE), fresh = spreader_new(RATE);
    // Fills the decorrelation with 0.1 s of wide signal, so there is something that could leak
    // into the comparison at the end.
    for (int n = 0; n < 4800; ++n) spreader_tick(used, noise(n), noise(n + 5), 2.0f, 0.0f);
    for (int n = 0; n < 480; ++n) {
        const float l = noise(n), r = noise(n + 5);
        const auto y = spreader_tick(used, l, r, 1.0f, 0.0f);
        EXPECT_NEAR(y.left, l, 1e-6f);
        EXPECT_NEAR(y.right, r, 1e-6f);
    }
    for (int n = 0; n < 4800; ++n) {
        const float l = noise(n), r = noise(n + 5);
        const auto a = spreader_tick(used, l, r, 2.0f, 0.0f);
        const auto b = spreader_tick(fresh, l, r, 2.0f, 0.0f);
        // Exact equality, as any remnant of the first wide stretch would show up here. The
        // assertion stops at the first differing sample, whose index tells how late the remnant
        // appears.
        ASSERT_EQ(a.left, b.left) << n;
        ASSERT_EQ(a.right, b.right) << n;
    }
}

}  // namespace
}  // namespace keld
