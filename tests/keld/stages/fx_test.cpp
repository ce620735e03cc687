/*
 * Checks the effects section from its distortion curves up to the whole chain. The curve tests
 * call the shaping functions on a bare FxCurve, which remembers samples between calls, so
 * comparisons start from fresh ones. The others go through FxRig, which owns the section and the
 * oversamplers it borrows on each tick. They cover the dry path and its latency, the chorus tap,
 * falling idle and waking, recovery from a non-finite input, and a long run over changing
 * settings.
 */
#include "keld/stages/tone/fx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "stage_signals.h"

namespace keld {
namespace {

using namespace test_signals;

struct FxRig {
    Fx fx;
    std::array<Oversampler, FX_OVERSAMPLERS> os;

    explicit FxRig(const Settings& s, std::uint64_t os_latency = 16) : fx(fx_new(RATE, os_latency)) {
        for (auto& o : os) o = oversampler_new();
        // Ticks take no settings, so a test that changes them later has to call fx_prepare again.
        fx_prepare(fx, s);
    }
    StereoSample tick(float x) { return fx_tick(fx, os, x); }
};

TEST(FxCurve, KindsAtKnownPoints) {
    FxCurve c = fx_curve_new(RATE);
    // Bitcrush at drive 1: q = 2^3, eight steps per unit, scaled by 1.4.
    EXPECT_FLOAT_EQ(fx_curve(c, 0.3f, 10, 1.0f), 0.25f * 1.4f);
    // 0.3 * 8 = 2.4 rounds to 2, which gives the 0.25 above; 0.32 * 8 = 2.56 rounds to 3, which
    // gives 0.375.
    EXPECT_FLOAT_EQ(fx_curve(c, 0.32f, 10, 1.0f), 0.375f * 1.4f);
    EXPECT_FLOAT_EQ(fx_curve(c, 2.0f, 10, 1.0f), 1.4f) << "input clamped to 1";
    // Hard Clip: e = v (30 drive + 1) clamped to 0.6.
    EXPECT_FLOAT_EQ(fx_curve(c, 0.01f, 2, 0.0f), 0.01f);
    // Full drive multiplies by 31, so 0.1 becomes 3.1 and is clamped; at drive 0 the factor is 1
    // and 0.01 passes unchanged.
    EXPECT_FLOAT_EQ(fx_curve(c, 0.1f, 2, 1.0f), 0.6f);
    // Tube rests at 0.
    EXPECT_FLOAT_EQ(fx_curve(c, 0.0f, 0, 0.7f), 0.0f);
}

TEST(FxCurve, CrushAtDriveZeroHoldsEverySampleOn4096Steps) {
    FxCurve c = fx_curve_new(RATE);
    for (float v : {0.1f, -0.2f, 0.30001f, 0.5f}) {
        SCOPED_TRACE(v);
        EXPECT_FLOAT_EQ(fx_curve(c, v, DIST_KIND_CRUSH, 0.0f), std::round(v * 4096.0f) / 4096.0f * 1.5f);
    }
    // At drive 0.5 the period is 6 calls: the value changes at most every sixth call.
    std::set<float> held;
    for (int i = 0; i < 12; ++i)
        held.insert(fx_curve(c, 0.01f * static_cast<float>(i), DIST_KIND_CRUSH, 0.5f));
    // Three and not two, because the curve has already been called above and may be partway
    // through a hold: twelve calls can then cover the end of one period, a whole one and the start
    // of another.
    EXPECT_LE(held.size(), 3u);
}

// The blend of kinds A and B: what one sample of the whole distortion gives against a curve state
// that ran the expected kind alone.
TEST(FxSaturationCurve, KindChoice) {
    // Each run starts with a new curve and new noise, so two runs differ only by the kinds and the
    // blend.
    const auto run = [](std::uint64_t a, std::uint64_t b, float blend) {
        FxCurve c = fx_curve_new(RATE);
        std::vector<float> out;
        Noise noise;
        for (int i = 0; i < 200; ++i)
            out.push_back(fx_saturation_curve(c, noise.next(0.5f), a, b, blend, 0.6f, 7000.0f, 1.0f));
        return out;
    };
    EXPECT_EQ(run(11, 2, 0.0f), run(2, 11, 0.0f)) << "Off and Hard Clip: Hard Clip alone";
    EXPECT_EQ(run(11, 2, 0.7f), run(2, 2, 0.7f)) << "whatever the blend";
    // Pairing a kind with 11, which is Off, gives that kind alone and serves as the reference.
    EXPECT_EQ(run(3, 7, 0.0005f), run(3, 11, 0.0f)) << "blend near 0: A alone";
    EXPECT_EQ(run(3, 7, 0.9995f), run(7, 11, 0.0f)) << "blend near 1: B alone";
    EXPECT_NE(run(3, 7, 0.5f), run(3, 11, 0.0f));

    FxCurve c = fx_curve_new(RATE);
    EXPECT_EQ(fx_saturation_curve(c, 0.4f, 11, 14, 0.5f, 0.6f, 7000.0f, 1.0f), 0.4f) << "no usable kind";
    EXPECT_EQ(fx_saturation_curve(c, 0.4f, 2, 11, 0.5f, 0.6f, 7000.0f, 0.001f), 0.4f) << "mix at the floor";
}

TEST(Fx, MixZeroGivesTheDryDelayedOnBothChannels) {
    struct Case {
        std::uint8_t os_fx;
        std::uint64_t engine_latency, want;
    };
    // The 4x path raises the latency from 16 to 24, but an engine latency of 0 keeps it at 0 even
    // there.
    constexpr std::array cases{Case{1, 16, 16}, Case{2, 16, 16}, Case{3, 16, 24}, Case{3, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "os_fx " << int(c.os_fx) << " engine " << c.engine_latency);
        Settings s = defaults();
        s.dist_mix = 1.0f;
        s.chorus_mix = s.phaser_mix = s.lofi = 0.5f;
        // The effects above stay turned up on purpose: any wet signal leaking past a mix of 0
        // would break the exact comparison below.
        s.fx_mix = 0.0f;
        s.os_fx = c.os_fx;
        FxRig rig(s, c.engine_latency);
        EXPECT_EQ(fx_latency(rig.fx), c.want);
        Noise noise;
        std::vector<float> in(300);
        for (std::size_t i = 0; i < in.size(); ++i) {
            const StereoSample y = rig.tick(in[i] = noise.next(0.8f));
            if (i < c.want) continue;
            ASSERT_EQ(y.left, in[i - c.want]) << i;
            ASSERT_EQ(y.right, in[i - c.want]) << i;
        }
    }
}

// Chorus alone at depth 0: both taps sit at 9 ms (a delay of 432 counting the newest sample as 1),
// so an impulse comes back 431 samples later on both channels.
TEST(Fx, ChorusWithoutDepthIsAFixedNineMillisecondTap) {
    Settings s = defaults();
    s.chorus_mix = 1.0f;
    s.chorus_depth = 0.0f;
    s.os_fx = 1;
    FxRig rig(s, 0);  // no path delay: indices are the chorus's own
    std::vector<StereoSample> out;
    // The impulse sits between 0.01 and silence, so both neighbours of the tap can be told apart:
    // output 530 reads input 99, which is 0.01, and output 532 reads input 101, which is 0.
    for (std::size_t i = 0; i < 600; ++i) out.push_back(rig.tick(i == 100 ? 0.5f : (i < 100 ? 0.01f : 0.0f)));
    EXPECT_NEAR(out[100 + 431].left, 0.5f, 1e-3f);
    EXPECT_NEAR(out[100 + 431].right, 0.5f, 1e-3f);
    EXPECT_NEAR(out[100 + 432].left, 0.0f, 1e-3f);
    EXPECT_NEAR(out[100 + 430].right, 0.01f, 1e-3f) << "the tap before it carries the quiet lead-in";
}

TEST(Fx, GoesIdleInSilenceAndWakesWithoutAClick) {
    Settings s = defaults();
    s.dist_mix = 1.0f;
    s.dist_type = 2;
    s.dist_drive = 1.0f;
    s.os_fx = 3;
    FxRig rig(s);
    for (std::size_t i = 0; i < 4800; ++i) rig.tick(sine(300.0f, i, 0.5f));
    ASSERT_TRUE(rig.fx.activity.running);
    for (std::size_t i = 0; i < ACTIVITY_IDLE_SAMPLES + 128; ++i) rig.tick(0.0f);
    EXPECT_FALSE(rig.fx.activity.running);
    // Priming passes the delayed dry exactly (24 samples in 4x); then the wet part fades in.
    std::vector<float> out, dry, ramp;
    for (std::size_t i = 0; i < 2000; ++i) {
        out.push_back(rig.tick(sine(300.0f, i, 0.5f)).left);
        // 24 is the latency of os_fx 3 with the rig's default engine latency of 16; nothing but
        // silence comes before it.
        dry.push_back(i >= 24 ? sine(300.0f, i - 24, 0.5f) : 0.0f);
        ramp.push_back(rig.fx.activity.ramp);
    }
    EXPECT_TRUE(rig.fx.activity.running);
    for (std::size_t i = 0; i < ACTIVITY_PRIME_SAMPLES; ++i) ASSERT_EQ(out[i], dry[i]) << i;
    // Only rises are bounded, with a little room for float rounding; a ramp that jumped up would
    // be heard as a click.
    for (std::size_t i = 1; i < ramp.size(); ++i)
        ASSERT_LE(ramp[i] - ramp[i - 1], ACTIVITY_RAMP_STEP * 1.0001f) << i;
    EXPECT_EQ(ramp[ACTIVITY_PRIME_SAMPLES + 128], 1.0f) << "fully in after 128 samples";
    // Without this the test would also pass if the section woke but never mixed the distortion
    // back in.
    EXPECT_GT(std::fabs(out[1500] - dry[1500]), 0.05f) << "and the wet part is heard";
}

TEST(Fx, NonFiniteInputResetsTheSection) {
    Settings s = defaults();
    s.dist_mix = s.chorus_mix = s.ens_mix = s.phaser_mix = s.lofi = 0.6f;
    s.dist_type = DIST_KIND_AMP_CAB;
    FxRig rig(s);
    Noise noise;
    for (std::size_t i = 0; i < 500; ++i) rig.tick(noise.next(0.5f));
    const StereoSample bad = rig.tick(std::numeric_limits<float>::infinity());
    EXPECT_EQ(bad.left, 0.0f);
    EXPECT_EQ(bad.right, 0.0f);
    // The delay lines and feedback paths must all have been cleared, or a non-finite value would
    // come round again within these samples.
    for (std::size_t i = 0; i < 2000; ++i) {
        const StereoSample y = rig.tick(noise.next(0.5f));
        ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << i;
    }
}

// Every distortion kind, path and effect, changed every 0.25 s over 10 s of noise at +12 dB.
TEST(Fx, RandomSettingsStayFiniteAndBounded) {
    Noise noise{11};
    Settings s = defaults();
    FxRig rig(s);
    float peak = 0.0f;
    constexpr std::size_t SEGMENT = 12000;
    for (std::size_t seg = 0; seg < 40; ++seg) {
        s.fx_on = seg % 9 != 4;
        s.dist_mix = noise.uniform(0.0f, 1.0f);
        s.dist_drive = noise.uniform(0.0f, 1.0f);
        s.dist_type = seg % 13;
        // Stepping by 7 pairs each first kind with a different second one, except in segments 4,
        // 17 and 30, where they match: 4 * 7 + 2 = 30 leaves 4.
        s.dist_type2 = (seg * 7 + 2) % 13;
        s.dist_blend = noise.uniform(0.0f, 1.0f);
        s.dist_tone = noise.uniform(20.0f, 20000.0f);
        s.lofi = noise.uniform(0.0f, 1.0f);
        s.chorus_mix = noise.uniform(0.0f, 1.0f);
        s.chorus_rate = noise.uniform(0.05f, 5.0f);
        s.chorus_depth = noise.uniform(0.0f, 1.0f);
        s.ens_mix = noise.uniform(0.0f, 1.0f);
        s.ens_rate = noise.uniform(0.05f, 5.0f);
        s.ens_depth = noise.uniform(0.0f, 1.0f);
        s.phaser_mix = noise.uniform(0.0f, 1.0f);
        s.phaser_rate = noise.uniform(0.05f, 5.0f);
        s.fx_mix = noise.uniform(0.0f, 1.0f);
        s.os_fx = static_cast<std::uint8_t>(seg % 5);
        // The rig is kept, so each new setting meets the delay lines and filter states left by the
        // previous segment.
        fx_prepare(rig.fx, s);
        for (std::size_t i = 0; i < SEGMENT; ++i) {
            const StereoSample y = rig.tick(noise.next(4.0f));
            ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right))
                << "segment " << seg << " sample " << i;
            peak = std::max({peak, std::fabs(y.left), std::fabs(y.right)});
        }
    }
    // The input peaks near 4, so this is a coarse limit that catches runaway feedback, not a check
    // of level.
    EXPECT_LT(peak, 100.0f);
}

}  // namespace
}  // namespace keld
