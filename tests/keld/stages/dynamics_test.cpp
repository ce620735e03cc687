/*
 * Drives the compressor, multiband and de-essers, first alone and then joined in the dynamics
 * chain, with steady levels, sines and noise whose correct result can be worked out by hand. The
 * later tests take the sample-by-sample functions as the reference and require the run functions
 * to match them exactly, in each kernel build. Every unit keeps its envelopes and meters in a
 * state the caller owns, so cases start from fresh states and compared paths start from equal
 * ones. For the whole chain, dynamics_refresh has to take in the settings before samples are
 * processed.
 */
#include "keld/stages/dynamics/dynamics.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "support/kernel_builds.h"
#include "support/same_samples.h"
#include "support/test_constants.h"
#include "test_signals.h"

namespace keld {
namespace {

using test::RATE;

// The sign is dropped, so the result is a level only. Zero gives minus infinity.
float to_db(float x) {
    return 20.0f * std::log10(std::fabs(x));
}

TEST(Compressor, VcaSettlesOnTheStaticCurve) {
    // Threshold -20, ratio 4: DC at -8 dBFS is 12 dB over and comes out 9 dB lower, at -17.
    Compressor c = compressor_new(RATE);
    const CompParams p{.threshold = -20.0f, .ratio = 4.0f, .attack = 5.0f, .release = 50.0f};
    const float x = std::pow(10.0f, -8.0f / 20.0f);
    float y = 0.0f;
    // Only the last output is kept: the static curve holds once the envelope has settled, and
    // 48000 steps are ample for a 5 ms attack.
    for (int i = 0; i < 48000; ++i) y = compressor_process(c, x, p, COMP_VCA, 0.0f);
    EXPECT_NEAR(to_db(y), -17.0f, 0.01f);
    // Reduction is reported as a positive number of dB, here the difference between -8 and -17.
    EXPECT_NEAR(c.gain_reduction, 9.0f, 0.01f);
}

TEST(Compressor, EveryKindCompressesALoudSineAndStaysFinite) {
    // A peak of 0.7 is about -3 dB, some 21 dB over the threshold. At ratio 4 that calls for
    // roughly 15 dB of reduction, so the 3 dB bar below leaves wide room for kinds that respond
    // differently.
    const auto in = test_signal::sine(220.0f, RATE, 48000, 0.7f);
    const CompParams p{
        .threshold = -24.0f, .ratio = 4.0f, .attack = 5.0f, .release = 80.0f, .makeup = 0.0f, .knee = 6.0f};
    for (std::uint64_t kind = 0; kind <= 10; ++kind) {  // 10 behaves as "VCA"
        SCOPED_TRACE(kind);
        Compressor c = compressor_new(RATE);
        std::vector<float> out(in.size());
        for (std::size_t i = 0; i < in.size(); ++i) out[i] = compressor_process(c, in[i], p, kind, 80.0f);
        for (float y : out) ASSERT_TRUE(std::isfinite(y));
        if (kind == COMP_UPWARD) {
            EXPECT_EQ(c.gain_reduction, 0.0f);  // loud: nothing to lift
            EXPECT_NEAR(test_signal::rms_db(out, 24000), test_signal::rms_db(in, 24000), 0.01f);
        } else {
            EXPECT_GT(c.gain_reduction, 3.0f);
            EXPECT_LT(test_signal::rms_db(out, 24000), test_signal::rms_db(in, 24000) - 3.0f);
        }
    }
}

TEST(Compressor, UpwardLiftsQuietSignalsAndFadesOutBelowMinus60) {
    struct Case {
        float level_db, want_lift;
    };
    // Threshold -20, ratio 2 (u = 0.5): lift = min(0.5 (T - e), 12) x clamp((e + 60) / 10, 0, 1).
    constexpr std::array cases{Case{-30.0f, 5.0f}, Case{-45.0f, 12.0f}, Case{-55.0f, 6.0f},
                               Case{-65.0f, 0.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.level_db);
        Compressor c = compressor_new(RATE);
        const CompParams p{.threshold = -20.0f, .ratio = 2.0f, .attack = 5.0f, .release = 50.0f};
        const float x = std::pow(10.0f, k.level_db / 20.0f);
        float y = 0.0f;
        for (int i = 0; i < 48000; ++i) y = compressor_process(c, x, p, COMP_UPWARD, 0.0f);
        // For the upward kind gain_reduction holds the lift, also as a positive number, so the
        // output is the input level plus this value.
        EXPECT_NEAR(c.gain_reduction, k.want_lift, 0.01f);
        EXPECT_NEAR(to_db(y), k.level_db + k.want_lift, 0.01f);
    }
}

TEST(Multiband, UnityGainsReturnTheInputAndSoloPicksABand) {
    const auto in = test_signal::noise(24000, 0.01f);  // far below every threshold
    const std::array<MbBand, 3> bands{MbBand{-10.0f, 4.0f, 0.0f}, MbBand{-10.0f, 4.0f, 0.0f},
                                      MbBand{-10.0f, 4.0f, 0.0f}};
    // With no band compressing and every gain at 0 dB, the three bands must add up to the input
    // again. The crossover may therefore not colour the sum, even at its edges.
    Multiband m = multiband_new(RATE);
    for (float x : in)
        EXPECT_NEAR(multiband_process(m, x, bands, 200.0f, 3000.0f, 10.0f, 100.0f, 0.0f, 1.0f), x, 1e-7f);

    // Solo 2: a 1 kHz sine in the mid band stays, a 20 Hz one goes (one-pole slopes are gentle).
    for (const auto& [hz, want_db] :
         std::array<std::pair<float, float>, 2>{{{1000.0f, -1.5f}, {20.0f, -12.0f}}}) {
        SCOPED_TRACE(hz);
        Multiband solo = multiband_new(RATE);
        // Bands are counted from 1 here, so 2 is the middle one, between 200 and 3000 Hz.
        solo.solo = 2;
        const auto sine = test_signal::sine(hz, RATE, 24000, 0.01f);
        std::vector<float> out(sine.size());
        for (std::size_t i = 0; i < sine.size(); ++i)
            out[i] = multiband_process(solo, sine[i], bands, 200.0f, 3000.0f, 10.0f, 100.0f, 0.0f, 1.0f);
        const float gain = test_signal::rms_db(out, 12000) - test_signal::rms_db(sine, 12000);
        // The sign of the check follows from the table: -1.5 is a floor for the tone inside the
        // band, and -12 is a ceiling for the one outside it.
        if (want_db > -2.0f) {
            EXPECT_GT(gain, want_db);
        } else {
            EXPECT_LT(gain, want_db);
        }
    }
}

// A working set of values with no unit switched on. Tests set the switches they need on top, and
// the "all off" case below shows that these values alone leave the signal untouched.
Settings dynamics_settings() {
    Settings s{};
    s.comp_thresh = -20.0f;
    s.comp_ratio = 4.0f;
    s.comp_attack = 5.0f;
    s.comp_release = 80.0f;
    s.comp_mix = 1.0f;
    s.ds_mix = 1.0f;
    s.ds_freq = 6000.0f;
    s.ds_freq2 = 9000.0f;
    s.mb = {MbBand{-20.0f, 3.0f, 0.0f}, MbBand{-20.0f, 3.0f, 0.0f}, MbBand{-20.0f, 3.0f, 0.0f}};
    s.mb_xlo = 200.0f;
    s.mb_xhi = 3000.0f;
    s.mb_attack = 10.0f;
    s.mb_release = 100.0f;
    s.mb_depth = 1.0f;
    s.sm = {.amount = 0.5f, .mode = 0, .regions = {1.0f, 1.0f, 1.0f}, .xlo = 300.0f, .xhi = 3000.0f};
    return s;
}

std::vector<float> run(DynamicsState& d, const Settings& s, const std::vector<float>& in) {
    std::vector<float> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // The refresh falls on sample 0 first, so the state knows the settings before anything is
        // processed, and then repeats as it would between blocks.
        if (i % 512 == 0) dynamics_refresh(d, s);
        out[i] = dynamics_process(d, s, in[i]);
    }
    return out;
}

TEST(Dynamics, SwitchesDecideWhatRuns) {
    const auto in = test_signal::sine(440.0f, RATE, 24000, 0.5f);
    struct Case {
        const char* name;
        void (*set)(Settings&);
        bool changes;
    };
    // The unchanged cases each isolate one condition: the multiband needs dyn_on as well as its
    // own switch, and in the compare case ratio 1 makes the compressor neutral so that only the
    // multiband could alter the sound. The de-esser case lowers ds_freq to 300 because the 440 Hz
    // sine would otherwise lie below its band.
    const std::array cases{
        Case{"all off", [](Settings&) {}, false},
        Case{"multiband without dyn_on", [](Settings& s) { s.mb_on = true; }, false},
        Case{"compressor, mix 0", [](Settings& s) { s.dyn_on = true, s.comp_mix = 0.0f; }, false},
        Case{"multiband compare",
             [](Settings& s) { s.dyn_on = true, s.comp_ratio = 1.0f, s.mb_on = s.mb_compare = true; }, false},
        Case{"compressor", [](Settings& s) { s.dyn_on = true; }, true},
        Case{"de-esser", [](Settings& s) { s.ds_on = true, s.deess = 1.0f, s.ds_freq = 300.0f; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s = dynamics_settings();
        c.set(s);
        DynamicsState d = dynamics_new(RATE);
        const auto out = run(d, s, in);
        if (c.changes) {
            EXPECT_NE(out, in);
        } else {
            // The comparison is exact, so a unit that is off or fully dry may not even add
            // rounding error.
            EXPECT_EQ(out, in);
        }
    }
}

TEST(Dynamics, DeEsserListenOutputsWhatItRemoves) {
    Settings s = dynamics_settings();
    s.ds_on = true;
    s.deess = 1.0f;
    const auto in = test_signal::noise(24000, 0.5f);
    for (const bool smart : {false, true}) {
        SCOPED_TRACE(smart);
        s.ds_smart = smart;
        // Two fresh states, because listening must remove exactly what the normal run removes, and
        // leftover envelopes would make the two differ.
        DynamicsState a = dynamics_new(RATE), b = dynamics_new(RATE);
        s.ds_listen = false;
        const auto cleaned = run(a, s, in);
        s.ds_listen = true;
        const auto removed = run(b, s, in);
        for (std::size_t i = 0; i < in.size(); i += 97)
            EXPECT_NEAR(cleaned[i] + removed[i], in[i], 1e-5f) << i;
        // Without this the sum above would also hold for a de-esser that removes nothing.
        EXPECT_GT(b.meters.deess_held, 1.0f);
    }
}

TEST(SmartDeEsser, TunesItsBandsBetweenTheFrequencyAndTheTop) {
    SmartDeEsser d = smart_de_esser_new(RATE);
    EXPECT_FLOAT_EQ(d.centre[0], 4000.0f);
    // The lowest centre sits on the frequency and the highest on the top limit, so raising the
    // input to 2000 has to show in both `freq` and the first centre.
    deesser_frequency(d, 1000.0f);  // below the range: behaves as 2000 Hz
    EXPECT_FLOAT_EQ(d.freq, 2000.0f);
    EXPECT_FLOAT_EQ(d.centre[0], 2000.0f);
    EXPECT_NEAR(d.centre[7], 14000.0f, 1.0f);  // min(0.42 x rate, 14 kHz)
}

TEST(TwoBandDeEsser, FirstBandOffLeavesTheSecondWorking) {
    DeEssBand b1 = de_ess_band_new(RATE), b2 = de_ess_band_new(RATE);
    const auto in = test_signal::sine(8000.0f, RATE, 9600, 0.5f);
    for (float x : in) {
        // An amount of 0 switches the band off: the sample passes bit for bit and no reduction is
        // reported, even with a loud tone above its frequency.
        const float y = de_ess_band_process(b1, x, 0.0f, 6000.0f, -12.0f);
        EXPECT_EQ(y, x);
        // The output is not needed; the second band's reduction shows that it still heard the
        // signal.
        de_ess_band_process(b2, y, 0.5f, 7000.0f, -27.0f);
    }
    EXPECT_EQ(b1.gain_reduction, 0.0f);
    EXPECT_GT(b2.gain_reduction, 10.0f);
}

TEST(TwoBandDeEsser, PairRunsGiveWhatSampleBySampleGives) {
    // Noise swelling from silence to loud and back, so that the envelopes cross the thresholds
    // inside groups of four samples, with a NaN that starts both bands over, in runs of awkward
    // lengths, in each build of the kernels; the reference is de_ess_band_process band after band.
    struct Case {
        const char* name;
        DeEssBandSettings first, second;
    };
    const std::array cases{
        Case{"first band", {0.4f, 6500.0f, -24.0f}, {}},
        Case{"both bands", {0.8f, 5000.0f, -36.0f}, {0.5f, 9000.0f, -27.0f}},
        Case{"second band alone", {}, {0.9f, 7000.0f, -39.0f}},
    };
    auto in = test_signal::noise(9000, 1.0f);
    // The fourth power keeps the gain positive and gives three swells of 3000 samples, with long
    // quiet stretches between their peaks.
    for (std::size_t k = 0; k < in.size(); ++k) in[k] *= std::pow(std::sin(3.14159f * k / 3000.0f), 4.0f);
    // The position lies inside the second swell, where the bands are busy, so starting over makes
    // a visible difference to the samples after it.
    in[5003] = std::numeric_limits<float>::quiet_NaN();
    for (const InstructionSet set : test::kernel_builds()) {
        SCOPED_TRACE(test::build_name(set));
        const test::KernelBuild build(set);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // `runs` is copied from `one`, so both paths begin with identical bands.
            std::array<DeEssBand, 2> one{de_ess_band_new(RATE), de_ess_band_new(RATE)}, runs = one;
            std::vector<float> want(in.size()), got(in.size());
            bool quiet = false, loud = false;
            // Lengths go 1, 8, 57, 400, 256 and so on, never above 509, so runs start and end at
            // varying offsets within groups of four. `i` advances by the old length before `len`
            // changes; the other order would skip or repeat samples.
            for (std::size_t i = 0, len = 1; i < in.size(); i += len, len = len * 7 % 509 + 1) {
                const std::size_t n = std::min(len, in.size() - i);
                float want_largest = 0.0f;
                for (std::size_t k = i; k < i + n; ++k) {
                    // The first band's output is the second band's input, so the order of the two
                    // calls matters.
                    const float y =
                        de_ess_band_process(one[0], in[k], c.first.amount, c.first.freq, c.first.threshold);
                    want[k] =
                        de_ess_band_process(one[1], y, c.second.amount, c.second.freq, c.second.threshold);
                    // Both bands start over as soon as one output is not finite, and before the
                    // reductions are read, so this sample counts with the values of the new bands.
                    // The run has to do the same in the middle of a group.
                    if (!std::isfinite(want[k])) one = {de_ess_band_new(RATE), de_ess_band_new(RATE)};
                    const float g = std::max(one[0].gain_reduction, one[1].gain_reduction);
                    want_largest = std::max(want_largest, g);
                    (g > 0.0f ? loud : quiet) = true;
                }
                // One call handles both bands and returns the larger reduction reached within this
                // run alone, which is why want_largest restarts at 0 each time.
                const float largest = de_ess_pair_run(runs, std::span(in).subspan(i, n),
                                                      std::span(got).subspan(i, n), c.first, c.second);
                ASSERT_EQ(largest, want_largest) << i;
                // Comparing the envelopes after every run, not just the sound, catches a state
                // that drifts before it can be heard.
                for (std::size_t b = 0; b < 2; ++b) {
                    ASSERT_EQ(runs[b].gain_reduction, one[b].gain_reduction) << i;
                    ASSERT_EQ(runs[b].env, one[b].env) << i;
                }
            }
            // Proves that the noise took the bands both below and above their thresholds, so
            // neither path went untested.
            EXPECT_TRUE(quiet && loud);
            // A plain vector comparison would fail wherever both sides hold a NaN, since a NaN is
            // unequal to itself.
            ASSERT_TRUE(test::same_samples(got, want));
        }
    }
}

TEST(Dynamics, RunsGiveWhatSampleBySampleGives) {
    // Every compressor kind, the second compressor, the multiband, SMOOTH and both de-essers, over
    // runs of awkward lengths, with an infinity that makes the units reset mid-run, in each build
    // of the kernels.
    struct Case {
        const char* name;
        void (*set)(Settings&);
    };
    const std::array cases{
        Case{"every unit", [](Settings& s) { s.comp2_on = s.mb_on = s.sm_on = true, s.comp_mix = 0.7f; }},
        Case{"smart de-esser, listen", [](Settings& s) { s.ds_smart = s.ds_listen = true; }},
        Case{"two-band de-esser, half mix", [](Settings& s) { s.deess2 = 0.6f, s.ds_mix = 0.5f; }},
        Case{"second de-esser band alone", [](Settings& s) { s.deess = 0.0f, s.deess2 = 0.9f; }},
        Case{"multiband solo, upward", [](Settings& s) { s.mb_on = true, s.mb_solo = 2, s.mb_up = 0.5f; }},
        Case{"no side-chain filter", [](Settings& s) { s.comp2_on = true, s.sc_hpf = 0.0f; }},
    };
    auto in = test_signal::noise(7000, 0.8f);
    in[3100] = std::numeric_limits<float>::infinity();
    for (const InstructionSet set : test::kernel_builds()) {
        const test::KernelBuild build(set);
        for (const auto& c : cases) {
            // The loop goes one past the last kind, so an unknown kind must also act alike in both
            // paths.
            for (std::uint64_t kind = 0; kind <= COMP_UPWARD + 1; ++kind) {
                SCOPED_TRACE(fmt::format("{}, {}, kind {}", test::build_name(set), c.name, kind));
                Settings s = dynamics_settings();
                s.dyn_on = s.ds_on = true;
                s.deess = 0.8f;
                s.comp_kind = kind;
                // Keeps the second compressor within 0 to 9 and on a different kind from the
                // first: kind 0 pairs with 3, and kind 9 with 2.
                s.comp2_kind = (kind + 3) % 10;
                s.comp_makeup = 2.0f;
                s.sc_hpf = 120.0f;
                // The case is applied last so that it can override the common values, as the one
                // that sets deess back to 0 does.
                c.set(s);
                DynamicsState one = dynamics_new(RATE), runs = dynamics_new(RATE);
                // `got` starts as a copy of the input because dynamics_process_run works in place.
                std::vector<float> want(in.size()), got(in);
                // Run lengths go 1, 6, 31, 156, 168 and so on, up to 613, and the last is cut to
                // what is left.
                for (std::size_t i = 0, len = 1; i < in.size(); i += len, len = len * 5 % 613 + 1) {
                    const std::size_t n = std::min(len, in.size() - i);
                    // Both states are refreshed at the same samples, so any difference comes from
                    // the processing and not from when the settings arrived.
                    dynamics_refresh(one, s);
                    dynamics_refresh(runs, s);
                    // The run's largest reductions, as the sample-by-sample units report them.
                    DynamicsPeaks want_peaks, peaks;
                    for (std::size_t k = i; k < i + n; ++k) {
                        want[k] = dynamics_process(one, s, in[k]);
                        want_peaks.comp1 = std::max(want_peaks.comp1, one.comp1.gain_reduction);
                        // A unit that is off must leave its peak at the starting value, so the
                        // reference skips it too; the multiband below is treated likewise.
                        if (s.comp2_on)
                            want_peaks.comp2 = std::max(want_peaks.comp2, one.comp2.gain_reduction);
                        // A band's net gain can go either way, as upward compression lifts, so the
                        // peak is taken from its size.
                        for (std::size_t b = 0; b < 3 && s.mb_on; ++b)
                            want_peaks.multiband[b] =
                                std::max(want_peaks.multiband[b], std::fabs(one.multiband.net_db[b]));
                        // Just one de-esser is active, chosen by ds_smart. For the two-band one
                        // the larger of its two reductions counts.
                        want_peaks.deess = std::max(
                            want_peaks.deess,
                            s.ds_smart ? one.smart.gain_reduction
                                       : std::max(one.deess[0].gain_reduction, one.deess[1].gain_reduction));
                    }
                    dynamics_process_run(runs, s, {got.data() + i, n}, peaks);
                    ASSERT_EQ(peaks.comp1, want_peaks.comp1) << i;
                    ASSERT_EQ(peaks.comp2, want_peaks.comp2) << i;
                    ASSERT_EQ(peaks.multiband, want_peaks.multiband) << i;
                    ASSERT_EQ(peaks.deess, want_peaks.deess) << i;
                }
                ASSERT_TRUE(test::same_samples(got, want));
                // The held meters gather over the whole signal, infinity included, so they show
                // whether the run path fed them as the single samples did.
                EXPECT_EQ(runs.meters.comp1_held, one.meters.comp1_held);
                EXPECT_EQ(runs.meters.comp2_held, one.meters.comp2_held);
                EXPECT_EQ(runs.meters.mb_block, one.meters.mb_block);
                EXPECT_EQ(runs.meters.deess_held, one.meters.deess_held);
                EXPECT_EQ(runs.meters.out_peak, one.meters.out_peak);
            }
        }
    }
}

}  // namespace
}  // namespace keld
