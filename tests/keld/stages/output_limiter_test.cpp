/*
 * Checks the output clip and the look-ahead limiter, first against levels worked out by hand and
 * then against themselves. clip_settings turns user values into a ClipSettings, which clip_run and
 * limiter_run apply in place to a left and a right span while writing one gain per pair to a
 * third. The Limiter carries its delay and gain from call to call, so a test that needs a clean
 * start makes a new one. The last two tests cut the same signal into runs of different lengths,
 * under each kernel build, and compare output and final state with a single reference pass.
 */
#include "keld/stages/dynamics/output_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <tuple>
#include <vector>

#include "keld/dsp/gain.h"
#include "keld/stages/dynamics/output_limiter_reference.h"
#include "support/kernel_builds.h"
#include "support/test_constants.h"
#include "test_signals.h"

namespace keld {
namespace {

using test::RATE;
constexpr std::uint64_t LOOKAHEAD = 72;  // 1.5 ms at 48 kHz

TEST(OutputClip, ZeroDecibelSettingsAreExactlyUnity) {
    // Compared for equality, not nearness: a gain a rounding step away from 1 would alter samples
    // that a 0 dB setting must leave alone.
    EXPECT_EQ(db_to_gain(0.0f), 1.0f);
    EXPECT_EQ(db_to_gain(-0.0f), 1.0f);
    const ClipSettings cs = clip_settings(true, 0.0f, 0.0f, 0.0f, true, 0.0f, 50.0f);
    EXPECT_EQ(cs.clip_gain, 1.0f);
    EXPECT_EQ(cs.clip_ceiling, 1.0f);
    EXPECT_EQ(cs.clip_knee, 1.0f) << "softness 0: a hard clip at the ceiling";
}

TEST(OutputClip, HardClipReportsTheExactRatio) {
    const ClipSettings cs = clip_settings(true, 0.0f, 0.0f, 0.0f, false, 0.0f, 50.0f);
    // The first pair clips on the left only: 2.0 becomes 1.0, a ratio of 0.5, while -0.5 on the
    // right stays as it is. The single cell for the pair still reads 0.5, the stronger reduction
    // of the two channels. The second pair is under the ceiling and holds a zero sample, and its
    // cell must read exactly 1.
    std::array<float, 2> l{2.0f, 0.25f}, r{-0.5f, 0.0f}, cells{};
    clip_run(cs, l, r, cells);
    EXPECT_EQ(l, (std::array{1.0f, 0.25f}));
    EXPECT_EQ(r, (std::array{-0.5f, 0.0f}));
    EXPECT_EQ(cells, (std::array{0.5f, 1.0f}));
}

// Leaves the clip off, so that what the limiter tests measure comes from the limiter alone.
ClipSettings limiter_on(float ceiling_db, float release_ms) {
    return clip_settings(false, 0.0f, ceiling_db, 0.0f, true, 0.0f, release_ms);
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
        // The right channel is the left one negated, so detection has to go by magnitude. 2000
        // pairs are about 42 ms at 48 kHz, well past the 72 samples of delay, so the last values
        // show the settled gain.
        std::vector<float> l(2000, over), r(2000, -over), gains(2000);
        limiter_run(lim, limiter_on(0.0f, 100.0f), l, r, gains);
        // Twice the threshold needs a gain of 1/2, and 20 log10(2) is 6.02 dB. The reduction is
        // reported as a positive number of decibels.
        EXPECT_NEAR(lim.applied_gain, 0.5f, 1e-4f);
        // The last gain written and the gain kept in the state must be the same number, so no
        // tolerance here.
        EXPECT_EQ(gains.back(), lim.applied_gain);
        EXPECT_NEAR(lim.gain_reduction, 6.02f, 0.01f);
        EXPECT_NEAR(limiter_reduction_db(gains.back()), 6.02f, 0.01f);
        EXPECT_NEAR(l.back(), LIMIT_THRESHOLD, 1e-3f);
        EXPECT_LE(std::fabs(r.back()), 1.0f);
    }
}

TEST(Limiter, CatchesPeaksAheadAndKeepsItsDelayWhenOff) {
    Limiter lim = limiter_new(RATE, LOOKAHEAD);
    // A lone spike: with look-ahead the gain is already down when it leaves the delay.
    std::vector<float> x(400, 0.1f);
    x[200] = 4.0f;
    std::vector<float> l = x, r = x, gains(x.size());
    limiter_run(lim, limiter_on(-1.0f, 50.0f), l, r, gains);
    // Gains are indexed by output time, not input time: the spike that enters at 200 leaves at
    // 272, and gains[272] is the one applied to it.
    EXPECT_NEAR(l[200 + LOOKAHEAD], 4.0f * gains[200 + LOOKAHEAD], 1e-6f);
    const float peak = std::ranges::max(l, {}, [](float y) { return std::fabs(y); });
    // The ceiling of -1 dB is about 0.891 and the lower bound about 0.802, so the gain that meets
    // the spike of 4.0 has to lie between roughly 0.20 and 0.22.
    EXPECT_LE(peak, db_to_gain(-1.0f));
    EXPECT_GT(peak, 0.9f * db_to_gain(-1.0f)) << "the spike is limited, not removed";

    // Off: the pair comes out exactly the look-ahead later, the gains back at unity.
    ClipSettings off = limiter_on(-1.0f, 50.0f);
    off.limiter_on = false;
    // One sample longer than the delay: the first 72 outputs are what the earlier run left in it,
    // and index 72 is the first sample of this ramp. The ramp values all differ, so a delay one
    // sample too short would read 1001 instead of 1000. The third vector just receives the gains.
    std::vector<float> ramp(LOOKAHEAD + 1), zeros(LOOKAHEAD + 1), ones(LOOKAHEAD + 1);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = 1000.0f + static_cast<float>(i);
    limiter_run(lim, off, ramp, zeros, ones);
    EXPECT_EQ(ramp[LOOKAHEAD], 1000.0f);
    EXPECT_EQ(lim.applied_gain, 1.0f);
    EXPECT_EQ(lim.gain_reduction, 0.0f);
}

// A NaN is unequal to itself, so float vectors holding one could never compare equal. As raw words
// the same NaN matches, and 0.0 and -0.0 count as different.
std::vector<std::uint32_t> bits(const std::vector<float>& v) {
    std::vector<std::uint32_t> out(v.size());
    std::memcpy(out.data(), v.data(), v.size() * sizeof(float));
    return out;
}

// However a signal is cut into runs, the output, the gains and the state left behind are the same
// bit for bit, in each build of the kernels: across quiet stretches, where the limiter only
// delays, and bursts over the threshold that wake it, with and without look-ahead, and across a
// stretch switched off.
TEST(Limiter, RunsOfAnyLengthAgree) {
    std::vector<float> x = test_signal::noise(6000, 0.5f);
    for (std::size_t i = 1500; i < 1600; ++i) x[i] *= 4.0f;  // a burst
    x[3000] = 3.0f;                                          // a lone spike
    x[4000] = std::numeric_limits<float>::quiet_NaN();
    for (std::uint64_t lookahead : {LOOKAHEAD, std::uint64_t{0}}) {
        SCOPED_TRACE(lookahead);
        const ClipSettings on = limiter_on(-1.0f, 5.0f);
        ClipSettings off = on;
        off.limiter_on = false;
        auto run = [&](std::size_t chunk) {
            Limiter lim = limiter_new(RATE, lookahead);
            std::vector<float> l = x, r(x.size()), g(x.size());
            // The channels differ in sign and level, so mixing them up would change the result.
            // The NaN at 4000 reaches both.
            for (std::size_t i = 0; i < x.size(); ++i) r[i] = -0.5f * x[i];
            struct Stretch {
                std::size_t from, to;
                const ClipSettings& cs;
            };
            for (const Stretch st :
                 {Stretch{0, 4500, on}, Stretch{4500, 5000, off}, Stretch{5000, 6000, on}}) {
                // A run is cut short at the end of its stretch, so the settings change at the same
                // sample whatever the chunk: 64 over the first 4500 gives 70 full runs and one of
                // 20. Even a chunk of 6000 therefore makes three calls.
                for (std::size_t at = st.from; at < st.to; at += chunk) {
                    const std::size_t n = std::min(chunk, st.to - at);
                    limiter_run(lim, st.cs, std::span(l).subspan(at, n), std::span(r).subspan(at, n),
                                std::span(g).subspan(at, n));
                }
            }
            // The gains stay floats here, so a NaN among them would fail the comparison: the NaN
            // sample may pass through the audio but must not reach the gain.
            return std::tuple{bits(l),       bits(r),         g,          lim.applied_gain,
                              lim.hold_gain, lim.average_sum, lim.counter};
        };
        // The baseline object lives only inside this lambda, so it is gone before the loop below
        // selects its own builds. The run has to happen while it exists.
        const auto whole = [&] {
            const test::KernelBuild baseline(InstructionSet::BASELINE);
            return run(x.size());
        }();
        for (const InstructionSet set : test::kernel_builds()) {
            const test::KernelBuild build(set);
            // Lengths on both sides of the 72-sample look-ahead: 1, 7 and 64 need several calls to
            // fill the delay, 100 and 6000 do it in one.
            for (std::size_t chunk : {1u, 7u, 64u, 100u, 6000u}) {
                SCOPED_TRACE(::testing::Message() << test::build_name(set) << ", runs of " << chunk);
                EXPECT_TRUE(run(chunk) == whole);
            }
        }
    }
}

// Given peaks read elsewhere, the runs that pass resting stretches by agree with the gain law
// pair by pair, in each build of the kernels: quiet stretches between peaks over the threshold, a
// NaN peak, the limiter switched off and on again, with and without look-ahead.
TEST(Limiter, RunsWithPeaksMatchTheReference) {
    std::vector<float> x = test_signal::noise(6000, 0.3f);
    for (std::size_t i = 1500; i < 1600; ++i) x[i] *= 4.0f;
    x[3000] = 3.0f;
    std::vector<float> peaks(x.size());
    // The peaks sit 20% above the left samples, 3.6 for the spike of 3.0, so a limiter that
    // measured the audio itself would end up with other gains than the reference. The NaN below
    // goes into the peaks alone and the audio stays finite.
    for (std::size_t i = 0; i < x.size(); ++i) peaks[i] = 1.2f * std::fabs(x[i]);
    peaks[4000] = std::numeric_limits<float>::quiet_NaN();
    for (std::uint64_t lookahead : {LOOKAHEAD, std::uint64_t{0}}) {
        SCOPED_TRACE(lookahead);
        const ClipSettings on = limiter_on(-1.0f, 5.0f);
        ClipSettings off = on;
        off.limiter_on = false;
        // The limiter function is a parameter, so the reference and the kernels go through the
        // same stretches and cuts.
        auto run = [&](std::size_t chunk, auto limit) {
            Limiter lim = limiter_new(RATE, lookahead);
            std::vector<float> l = x, r(x.size()), g(x.size());
            for (std::size_t i = 0; i < x.size(); ++i) r[i] = -0.5f * x[i];
            struct Stretch {
                std::size_t from, to;
                const ClipSettings& cs;
            };
            for (const Stretch st :
                 {Stretch{0, 4500, on}, Stretch{4500, 5000, off}, Stretch{5000, 6000, on}}) {
                for (std::size_t at = st.from; at < st.to; at += chunk) {
                    const std::size_t n = std::min(chunk, st.to - at);
                    limit(lim, st.cs, std::span(l).subspan(at, n), std::span(r).subspan(at, n),
                          std::span<const float>(peaks).subspan(at, n), std::span(g).subspan(at, n));
                }
            }
            // Beyond the audio, this also compares the limiter's internal bookkeeping, so a run
            // that skips a resting stretch must leave the same positions and counts as one that
            // steps through it pair by pair.
            return std::tuple{bits(l),       bits(r),         bits(g),      lim.applied_gain,
                              lim.hold_gain, lim.average_sum, lim.counter,  lim.head,
                              lim.tail,      lim.held,        lim.unity_run};
        };
        const auto want = run(x.size(), limiter_run_peaks_reference);
        for (const InstructionSet set : test::kernel_builds()) {
            const test::KernelBuild build(set);
            for (std::size_t chunk : {1u, 7u, 512u, 6000u}) {
                SCOPED_TRACE(::testing::Message() << test::build_name(set) << ", runs of " << chunk);
                EXPECT_TRUE(run(chunk, limiter_run_peaks) == want);
            }
        }
    }
}

}  // namespace
}  // namespace keld
