#include "keld/stages/tone/tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "stage_signals.h"
#include "support/kernel_builds.h"

namespace keld {
namespace {

using namespace test_signals;

struct ToneRig {
    Tone tone;
    std::array<Oversampler, TONE_OVERSAMPLERS> os;

    explicit ToneRig(const Settings& s, std::uint64_t os_latency = 16) : tone(tone_new(RATE, os_latency)) {
        for (auto& o : os) o = oversampler_new();
        tone_prepare(tone, s);
    }
    float tick(float x) { return tone_tick(tone, os, x); }
};

TEST(ShapeSaturation, CurvesAtKnownPoints) {
    struct Case {
        const char* name;
        float x, drive;
        std::uint64_t kind;
        float want;
    };
    const std::array cases{
        // Hard Clip at drive 1: 0.6 x 1.8 / 15, whatever the input beyond 0.6 / 15.
        Case{"hard clip high", 0.5f, 1.0f, 10, 0.072f},
        Case{"hard clip low", -3.0f, 1.0f, 10, -0.072f},
        Case{"no drive", 0.7f, 0.001f, 2, 0.7f},
        Case{"kind past the list", 0.7f, 1.0f, 12, 0.7f},
        // The asymmetric curves rest at 0: no DC offset for silence.
        Case{"warm at rest", 0.0f, 0.8f, 0, 0.0f},
        Case{"tube at rest", 0.0f, 0.8f, 2, 0.0f},
        Case{"kind 5 shapes as warm", 0.3f, 0.5f, 5, shape_saturation(0.3f, 0.5f, 0)},
        // Half the drive keeps half the input: x (1 - w) + w post s / c with transistor's cubic.
        Case{"transistor half drive", 0.05f, 0.5f, 3,
             0.025f + 0.5f * 1.4f * (0.4f - 0.4f * 0.4f * 0.4f / 6.75f) / 8.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(shape_saturation(c.x, c.drive, c.kind), c.want, 1e-6f);
    }
}

TEST(ToneBlend, PicksKindsAsTheSwitchesSay) {
    const float u = 0.3f;
    const auto shape = [&](std::uint64_t k) { return shape_saturation(u, 0.7f, k); };
    struct Case {
        const char* name;
        std::uint64_t a, b;
        float blend;
        bool on;
        float want;
    };
    const std::array cases{
        Case{"mean of tube and hard clip", 2, 10, 0.5f, true, 0.5f * (shape(2) + shape(10))},
        Case{"B off: A alone", 2, 5, 0.5f, true, shape(2)},
        Case{"A off: B alone", 5, 10, 0.5f, true, shape(10)},
        Case{"A past the list: B alone", 14, 10, 0.5f, true, shape(10)},
        Case{"both off", 5, 12, 0.5f, true, u},
        Case{"blend 0 is B", 2, 10, 0.0f, true, shape(10)},
        Case{"blend 1 is A", 2, 10, 1.0f, true, shape(2)},
        Case{"section off", 2, 10, 0.5f, false, u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToneShaper p{.on = c.on, .drive = 0.7f, .kind_a = c.a, .kind_b = c.b, .blend = c.blend};
        EXPECT_FLOAT_EQ(tone_blend(p, u), c.want);
    }
}

// The runs of the 2x path shape eight samples side by side: every kind, one alone and two blended,
// at light and full drive, against tone_blend one sample at a time, in each build, over a run whose
// length leaves a short last step, with noise past the curves' clamps and bends, signed zeros,
// infinities, a NaN, subnormals and huge values.
TEST(ToneBlend, RunsGiveWhatOneSampleAtATimeGives) {
    Noise noise;
    std::vector<float> u(203);
    for (float& v : u) v = noise.next(2.5f);
    const std::array special{0.0f,
                             -0.0f,
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN(),
                             1e-40f,
                             -3e-39f,
                             1e30f,
                             -1e30f,
                             0.05f,
                             -0.05f};
    std::copy(special.begin(), special.end(), u.begin() + 100);
    for (const InstructionSet set : test::kernel_builds()) {
        const test::KernelBuild build(set);
        for (const float drive : {0.05f, 1.0f})
            for (std::uint64_t a = 0; a <= SAT_KIND_COUNT; ++a)
                for (const std::uint64_t b : {SAT_KIND_OFF, (a * 5 + 3) % (SAT_KIND_COUNT + 1)}) {
                    SCOPED_TRACE(::testing::Message() << test::build_name(set) << ", drive " << drive
                                                      << ", kinds " << a << " and " << b);
                    const ToneCurves curves =
                        tone_curves({.on = true, .drive = drive, .kind_a = a, .kind_b = b, .blend = 0.4f});
                    std::vector<float> y = u;
                    tone_blend_run(curves, y);
                    for (std::size_t i = 0; i < u.size(); ++i)
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(y[i]),
                                  std::bit_cast<std::uint32_t>(tone_blend(curves, u[i])))
                            << "u = " << u[i];
                }
    }
}

// With the mix at 0 the section returns its input delayed by the path's latency, exactly.
TEST(Tone, MixZeroGivesTheDryDelayedByThePathLatency) {
    struct Case {
        std::uint8_t os_tone;
        bool oversample;
        std::uint64_t engine_latency, want;
    };
    constexpr std::array cases{Case{1, true, 16, 16},  Case{2, false, 16, 16}, Case{3, false, 16, 24},
                               Case{0, false, 16, 16}, Case{0, true, 16, 16},  Case{3, true, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "os_tone " << int(c.os_tone) << " engine " << c.engine_latency);
        Settings s = defaults();
        s.drive = 0.8f;
        s.sat_kind = 10;
        s.exciter = 0.5f;
        s.low_db = 6.0f;
        s.tone_mix = 0.0f;
        s.os_tone = c.os_tone;
        s.oversample = c.oversample;
        ToneRig rig(s, c.engine_latency);
        EXPECT_EQ(tone_latency(rig.tone), c.want);
        Noise noise;
        std::vector<float> in(400), out(400);
        for (std::size_t i = 0; i < in.size(); ++i) out[i] = rig.tick(in[i] = noise.next(0.8f));
        for (std::size_t i = c.want; i < in.size(); ++i) ASSERT_EQ(out[i], in[i - c.want]) << i;
    }
}

// Steady gain of a sine through the section in dB: power over the last 0.25 s (whole periods of
// the test frequencies) against the input's.
float tone_gain_db(const Settings& s, float hz) {
    ToneRig rig(s);
    double in_power = 0.0, out_power = 0.0;
    for (std::size_t i = 0; i < 24000; ++i) {
        const float x = sine(hz, i, 0.1f);
        const float y = rig.tick(x);
        if (i >= 12000) {
            in_power += double(x) * x;
            out_power += double(y) * y;
        }
    }
    return static_cast<float>(10.0 * std::log10(out_power / in_power));
}

TEST(Tone, TiltTurnsAroundOneKilohertz) {
    Settings s = defaults();
    s.tilt = 6.0f;
    EXPECT_NEAR(tone_gain_db(s, 60.0f), -3.0f, 0.15f) << "lows fall by half the tilt";
    EXPECT_NEAR(tone_gain_db(s, 16000.0f), 3.0f, 0.3f) << "highs rise by half the tilt";
    s.tilt = 0.0f;
    s.low_db = 12.0f;
    EXPECT_NEAR(tone_gain_db(s, 40.0f), 12.0f, 0.3f) << "warmth shelf";
}

// Idle after 8192 samples of silence plus the fade; the first sound wakes the section, which
// primes, then fades the saturation in against the aligned dry signal: no step between them.
TEST(Tone, GoesIdleInSilenceAndWakesWithoutAClick) {
    Settings s = defaults();
    s.drive = 1.0f;
    s.sat_kind = 10;  // hard clip: the wet signal is far from the dry one
    ToneRig rig(s);
    for (std::size_t i = 0; i < 4800; ++i) rig.tick(sine(300.0f, i, 0.5f));
    ASSERT_TRUE(rig.tone.activity.running);
    for (std::size_t i = 0; i < ACTIVITY_IDLE_SAMPLES; ++i) rig.tick(0.0f);
    EXPECT_TRUE(rig.tone.activity.running) << "still in its grace period";
    for (std::size_t i = 0; i < 128; ++i) rig.tick(0.0f);
    EXPECT_FALSE(rig.tone.activity.running) << "faded out and stopped";

    // Priming passes the delayed dry (through the flat EQ); then the wet part fades in by 1/128 per sample.
    std::vector<float> out, dry, ramp;
    for (std::size_t i = 0; i < 2000; ++i) {
        out.push_back(rig.tick(sine(300.0f, i, 0.5f)));
        dry.push_back(i >= 16 ? sine(300.0f, i - 16, 0.5f) : 0.0f);
        ramp.push_back(rig.tone.activity.ramp);
    }
    EXPECT_TRUE(rig.tone.activity.running);
    for (std::size_t i = 0; i < ACTIVITY_PRIME_SAMPLES; ++i) ASSERT_NEAR(out[i], dry[i], 1e-5f) << i;
    for (std::size_t i = 1; i < ramp.size(); ++i)
        ASSERT_LE(ramp[i] - ramp[i - 1], ACTIVITY_RAMP_STEP * 1.0001f) << i;
    EXPECT_EQ(ramp[ACTIVITY_PRIME_SAMPLES + 128], 1.0f) << "fully in after 128 samples";
    EXPECT_GT(std::fabs(out[1500] - dry[1500]), 0.05f) << "and the wet part is heard";
}

TEST(Tone, NonFiniteInputResetsTheSection) {
    Settings s = defaults();
    s.drive = 0.6f;
    s.exciter = 0.5f;
    ToneRig rig(s);
    Noise noise;
    for (std::size_t i = 0; i < 500; ++i) rig.tick(noise.next(0.5f));
    EXPECT_EQ(rig.tick(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    for (std::size_t i = 0; i < 2000; ++i) ASSERT_TRUE(std::isfinite(rig.tick(noise.next(0.5f)))) << i;
    EXPECT_NE(rig.tick(0.3f), 0.0f) << "the section plays on";
}

TEST(Tone, RunsGiveWhatTicksGive) {
    // tone_run over runs of uneven length against tone_side, tone_tick and tone_dry one sample at a
    // time, bit for bit, in each build of the kernels: resting (the dry path through the EQ alone),
    // at work at the base rate through the bypass delay and on the 2x path (saturation, exciter
    // and a blend of two kinds as runs), a NaN, which starts the section clean mid-run, and a silence long
    // enough for the section to fade out and stop before it wakes again.
    struct Case {
        const char* name;
        float drive, exciter;
        bool oversample;       // AUTO follows it: 2x, else the bypass delay
        std::size_t bad_at;    // a NaN here; past the end for none
        bool gap;              // silence from 1000 to 9500
        bool blended = false;  // tube and fuzz, 40 % tube; else warm alone
    };
    constexpr std::size_t N = 9800;
    constexpr std::array cases{Case{"resting", 0.0f, 0.0f, false, N, false},
                               Case{"at work", 0.6f, 0.0f, false, N, false},
                               Case{"resting, NaN in", 0.0f, 0.0f, false, 300, false},
                               Case{"2x, saturation", 0.6f, 0.0f, true, N, false},
                               Case{"2x, saturation and exciter", 0.3f, 0.5f, true, N, false},
                               Case{"2x, two kinds blended", 0.5f, 0.0f, true, N, false, true},
                               Case{"2x, NaN in", 0.3f, 0.5f, true, 300, false},
                               Case{"2x, idle and awake", 0.3f, 0.5f, true, N, true}};
    constexpr std::array<std::size_t, 8> cuts{0, 1, 38, 300, 301, 1200, 9490, N};
    for (const InstructionSet set : test::kernel_builds()) {
        const test::KernelBuild build(set);
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << test::build_name(set));
            Settings s = defaults();
            s.drive = c.drive;
            s.exciter = c.exciter;
            s.oversample = c.oversample;
            if (c.blended) {
                s.sat_kind = 2;
                s.sat_kind2 = 8;
                s.sat_blend = 0.4f;
            }
            s.low_db = 4.0f;
            s.air_db = -3.0f;
            s.tilt = 2.0f;
            s.tone_mix = 0.7f;
            ToneRig one(s), runs(s);
            Noise noise;
            std::vector<float> mid(N), side(N), dry(N);
            for (std::size_t i = 0; i < N; ++i) {
                const bool silent = c.gap && i >= 1000 && i < 9500;
                mid[i] = i == c.bad_at ? std::numeric_limits<float>::quiet_NaN()
                         : silent      ? 0.0f
                                       : noise.next(0.5f);
                side[i] = noise.next(0.2f);
            }
            std::vector<float> want_mid(N), want_side(N), want_dry(N);
            for (std::size_t i = 0; i < N; ++i) {
                want_side[i] = tone_side(one.tone, side[i]);
                want_mid[i] = one.tick(mid[i]);
                want_dry[i] = tone_dry(one.tone);
            }
            for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
                const std::size_t from = cuts[k], n = cuts[k + 1] - from;
                tone_run(runs.tone, runs.os, std::span(mid).subspan(from, n),
                         std::span(side).subspan(from, n), std::span(dry).subspan(from, n));
            }
            for (std::size_t i = 0; i < N; ++i) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(mid[i]), std::bit_cast<std::uint32_t>(want_mid[i]))
                    << i;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(side[i]), std::bit_cast<std::uint32_t>(want_side[i]))
                    << i;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(dry[i]), std::bit_cast<std::uint32_t>(want_dry[i]))
                    << i;
            }
            if (c.gap) {
                EXPECT_TRUE(runs.tone.activity.running) << "awake again";
            }
        }
    }
}

// Every curve kind, path and setting, changed every 0.25 s over 10 s of noise at +12 dB.
TEST(Tone, RandomSettingsStayFiniteAndBounded) {
    Noise noise{7};
    Settings s = defaults();
    ToneRig rig(s);
    float peak = 0.0f;
    constexpr std::size_t SEGMENT = 12000;
    for (std::size_t seg = 0; seg < 40; ++seg) {
        s.tone_on = seg % 9 != 4;
        s.drive = noise.uniform(0.0f, 1.5f);
        s.sat_kind = seg % 13;  // every kind and one past the list
        s.sat_kind2 = (seg * 5 + 3) % 13;
        s.sat_blend = noise.uniform(0.0f, 1.0f);
        s.exciter = noise.uniform(0.0f, 1.0f);
        s.exc_freq = noise.uniform(20.0f, 20000.0f);
        s.low_db = noise.uniform(-12.0f, 12.0f);
        s.presence_db = noise.uniform(-12.0f, 12.0f);
        s.air_db = noise.uniform(-12.0f, 12.0f);
        s.tilt = noise.uniform(-12.0f, 12.0f);
        s.tone_mix = noise.uniform(0.0f, 1.0f);
        s.os_tone = static_cast<std::uint8_t>(seg % 5);
        tone_prepare(rig.tone, s);
        for (std::size_t i = 0; i < SEGMENT; ++i) {
            const float y = rig.tick(noise.next(4.0f));
            ASSERT_TRUE(std::isfinite(y)) << "segment " << seg << " sample " << i;
            peak = std::max(peak, std::fabs(y));
        }
    }
    EXPECT_LT(peak, 200.0f);
}

}  // namespace
}  // namespace keld
