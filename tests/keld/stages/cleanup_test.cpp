#include "keld/stages/repair/cleanup.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "support/kernel_builds.h"
#include "support/same_samples.h"
#include "support/test_constants.h"
#include "test_signals.h"

namespace keld {
namespace {

using test::RATE;

// Every stage off, high-pass at 10 Hz, full mix.
Settings quiet_settings() {
    Settings s{};
    s.clean_on = true;
    s.hpf = 10.0f;
    s.gate_db = -80.0f;
    s.clean_mix = 1.0f;
    s.lev_target = -18.0f;
    return s;
}

float magnitude_db(const BiquadCoeffs& c, float hz) {
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * hz / RATE);
    const auto h = (double{c.b0} + double{c.b1} * z + double{c.b2} * z * z) /
                   (1.0 + double{c.a1} * z + double{c.a2} * z * z);
    return static_cast<float>(20.0 * std::log10(std::abs(h)));
}

std::vector<float> run(CleanupState& c, const Settings& s, const std::vector<float>& in) {
    cleanup_refresh(c, s);
    std::vector<float> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = cleanup_process(c, s, in[i]);
    return out;
}

TEST(Cleanup, OffOrDryReturnsTheInputExactly) {
    const auto in = test_signal::noise(4800, 0.5f);
    Settings s = quiet_settings();
    s.hpf = 200.0f;
    s.plosive = s.declick = s.breath = s.leveler = 1.0f;
    s.gate_db = -20.0f;
    s.dehum = 50.0f;
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        s.clean_on = on;
        s.clean_mix = on ? 0.0f : 1.0f;
        CleanupState c = cleanup_new(RATE);
        EXPECT_EQ(run(c, s, in), in);
        EXPECT_GT(c.meters.in_peak, 0.49f);  // the meters still run
    }
}

TEST(Cleanup, HighPassIsAButterworthPairOf24DbPerOctave) {
    CleanupState c = cleanup_new(RATE);
    Settings s = quiet_settings();
    s.hpf = 100.0f;
    cleanup_refresh(c, s);
    const auto total = [&](float hz) { return magnitude_db(c.hpf[0].c, hz) + magnitude_db(c.hpf[1].c, hz); };
    EXPECT_NEAR(total(100.0f), -3.01f, 0.1f);
    EXPECT_NEAR(total(50.0f), -24.1f, 0.3f);
    EXPECT_NEAR(total(2000.0f), 0.0f, 0.01f);
}

TEST(Cleanup, DehumPlacesQ12NotchesOnTheFirstFourHarmonics) {
    CleanupState c = cleanup_new(RATE);
    Settings s = quiet_settings();
    for (const float hum : {60.0f, 50.0f}) {
        SCOPED_TRACE(hum);
        s.dehum = hum;
        run(c, s, std::vector<float>(1, 0.0f));
        EXPECT_EQ(c.dehum_for, hum);
        for (std::size_t h = 0; h < 4; ++h) {
            const float f = hum * static_cast<float>(h + 1);
            EXPECT_LT(magnitude_db(c.dehum[h].c, f), -40.0f) << f;  // f32 coefficients limit the depth
            // Q 12: -3 dB at f (1 +- 1/24) roughly.
            EXPECT_NEAR(magnitude_db(c.dehum[h].c, f * (1.0f + 1.0f / 24.0f)), -3.0f, 0.3f) << f;
            EXPECT_GT(magnitude_db(c.dehum[h].c, f * 1.5f), -0.2f) << f;
        }
    }
}

TEST(Cleanup, GateHoldsOpenInItsHysteresisAndClosesAfterTheHold) {
    // gate_db -30: above it the gate opens; between -34 and -30 nothing changes; below -34 it closes
    // 50 ms (2400 samples) after the detector got there.
    Settings s = quiet_settings();
    s.gate_db = -30.0f;
    s.gate_range = 40.0f;
    s.gate_release = 0.0f;  // close at once
    CleanupState c = cleanup_new(RATE);
    cleanup_refresh(c, s);
    const auto amp = [](float db) { return std::pow(10.0f, db / 20.0f); };
    // DC keeps the detector at the level exactly; the high-pass at 10 Hz would eat it: use a
    // 1 kHz square wave, whose magnitude is constant.
    std::size_t t = 0;
    const auto feed = [&](float db, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i, ++t)
            cleanup_process(c, s, ((t / 24) % 2 ? 1.0f : -1.0f) * amp(db));
    };
    feed(-20.0f, 9600);
    EXPECT_TRUE(c.gate_open);
    feed(-32.0f, 48000);  // between the thresholds: stays open indefinitely
    EXPECT_TRUE(c.gate_open);
    EXPECT_NEAR(c.gate_gain, 1.0f, 1e-5f);

    // Drop well below; count samples until the gate closes.
    std::size_t open_for = 0;
    while (c.gate_open && open_for < 48000) {
        feed(-60.0f, 1);
        ++open_for;
    }
    // The detector falls from -32 towards -60 dB with 30 ms: at -34 dB after
    // 30 ms x ln((1 - 10^(-28/20)) / (10^(-2/20) - 10^(-28/20))) = 7.3 ms; then the 50 ms hold.
    const float ms = static_cast<float>(open_for) / RATE * 1000.0f;
    EXPECT_NEAR(ms, 50.0f + 7.3f, 1.5f);
    feed(-60.0f, 1);
    EXPECT_NEAR(c.gate_gain, amp(-40.0f), 1e-6f);  // release 0: the floor at once
}

TEST(Cleanup, GateRangeZeroNeverAttenuates) {
    Settings s = quiet_settings();
    s.gate_db = -30.0f;
    s.gate_range = 0.0f;
    CleanupState c = cleanup_new(RATE);
    const auto out = run(c, s, test_signal::sine(1000.0f, RATE, 9600, 0.001f));
    EXPECT_FALSE(c.gate_open);
    EXPECT_NEAR(c.meters.gate_gain_min, 1.0f, 1e-6f);
    EXPECT_GT(test_signal::rms_db(out, 4800), -63.5f);
}

TEST(Cleanup, LevelerRaisesAQuietSignalToTheTargetWithinTwelveDb) {
    struct Case {
        float level_db, want_gain_db;
    };
    // Sine RMS is 3 dB below its amplitude.
    constexpr std::array cases{Case{-24.0f, 6.0f}, Case{-40.0f, 12.0f}, Case{-10.0f, -8.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.level_db);
        Settings s = quiet_settings();
        s.leveler = 1.0f;
        s.lev_target = -18.0f;
        CleanupState c = cleanup_new(RATE);
        const float amplitude = std::pow(10.0f, (k.level_db + 3.0103f) / 20.0f);
        run(c, s, test_signal::sine(1000.0f, RATE, 4 * 48000, amplitude));
        EXPECT_NEAR(c.meters.leveler_db, k.want_gain_db, 0.15f);
    }
}

TEST(Cleanup, BreathReducesQuietHissAfterAPhraseButNotQuietLows) {
    Settings s = quiet_settings();
    s.breath = 0.5f;  // -12 dB
    const std::size_t phrase = 48000, tail = 24000;
    for (const bool hiss : {true, false}) {
        SCOPED_TRACE(hiss);
        CleanupState c = cleanup_new(RATE);
        std::vector<float> in = test_signal::sine(300.0f, RATE, phrase, 0.5f);
        // About 26 dB below the phrase: white noise (mostly above 2.5 kHz) or a 200 Hz hum.
        const auto quiet =
            hiss ? test_signal::noise(tail, 0.03f) : test_signal::sine(200.0f, RATE, tail, 0.025f);
        in.insert(in.end(), quiet.begin(), quiet.end());
        run(c, s, in);
        if (hiss) {
            EXPECT_NEAR(c.meters.breath_db, 12.0f, 0.5f);
        } else {
            EXPECT_LT(c.meters.breath_db, 0.5f);
        }
    }
}

TEST(Cleanup, NonFiniteSampleResetsTheStateAndTheSectionRecovers) {
    Settings s = quiet_settings();
    s.hpf = 120.0f;
    s.leveler = 1.0f;
    CleanupState c = cleanup_new(RATE);
    run(c, s, test_signal::sine(500.0f, RATE, 4800, 0.3f));
    EXPECT_FALSE(std::isfinite(cleanup_process(c, s, std::numeric_limits<float>::quiet_NaN())));
    const auto after = run(c, s, test_signal::sine(500.0f, RATE, 4800, 0.3f));
    for (float x : after) ASSERT_TRUE(std::isfinite(x));
    EXPECT_GT(test_signal::rms_db(after, 2400), -20.0f);
}

TEST(Cleanup, RunsGiveWhatSampleBySampleGives) {
    // Every stage on, over runs of awkward lengths, with an infinity that resets the section
    // mid-run; a quiet stretch lets the gate close and the breath stage act. In each build of the
    // kernels.
    struct Case {
        const char* name;
        void (*set)(Settings&);
    };
    const std::array cases{
        Case{"every stage",
             [](Settings& s) {
                 s.hpf = 90.0f, s.dehum = 50.0f, s.plosive = 0.6f, s.declick = 0.7f, s.gate_db = -30.0f;
                 s.gate_range = 20.0f, s.gate_release = 80.0f, s.breath = 0.8f, s.leveler = 0.5f;
                 s.clean_mix = 0.9f;
             }},
        Case{"high-pass and plosive only", [](Settings& s) { s.hpf = 120.0f, s.plosive = 0.3f; }},
        // A threshold of -38 dB: the noise's lows turn down in some runs and not in others.
        Case{"high-pass and plosive at work", [](Settings& s) { s.hpf = 60.0f, s.plosive = 1.0f; }},
        Case{"section off", [](Settings& s) { s.clean_on = false; }},
    };
    auto in = test_signal::noise(9000, 0.6f);
    for (std::size_t i = 4000; i < 6000; ++i) in[i] *= 0.002f;
    in[2000] = std::numeric_limits<float>::infinity();
    for (const InstructionSet set : test::kernel_builds()) {
        SCOPED_TRACE(test::build_name(set));
        const test::KernelBuild build(set);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Settings s = quiet_settings();
            c.set(s);
            CleanupState one = cleanup_new(RATE), runs = cleanup_new(RATE);
            std::vector<float> want(in.size()), got(in);
            CleanupPeaks want_peaks, peaks;
            for (std::size_t i = 0, len = 1; i < in.size(); i += len, len = len * 7 % 509 + 1) {
                const std::size_t n = std::min(len, in.size() - i);
                cleanup_refresh(one, s);
                cleanup_refresh(runs, s);
                for (std::size_t k = i; k < i + n; ++k) {
                    want[k] = cleanup_process(one, s, in[k]);
                    if (!s.clean_on) continue;
                    want_peaks.gate_gain = std::min(want_peaks.gate_gain, one.meters.gate_gain);
                    want_peaks.breath_db = std::max(want_peaks.breath_db, std::fabs(one.meters.breath_db));
                    want_peaks.click_change = std::max(want_peaks.click_change, one.meters.click_change);
                }
                cleanup_process_run(runs, s, {got.data() + i, n}, peaks);
            }
            ASSERT_TRUE(test::same_samples(got, want));
            EXPECT_EQ(peaks.gate_gain, want_peaks.gate_gain);
            EXPECT_EQ(peaks.breath_db, want_peaks.breath_db);
            EXPECT_EQ(peaks.click_change, want_peaks.click_change);
            EXPECT_EQ(runs.meters.gate_gain_min, one.meters.gate_gain_min);
            // Bit patterns: an infinite input leaves this meter NaN in both.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(runs.meters.mean_square),
                      std::bit_cast<std::uint32_t>(one.meters.mean_square));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(runs.gate_env),
                      std::bit_cast<std::uint32_t>(one.gate_env));
            EXPECT_EQ(runs.meters.leveler_db, one.meters.leveler_db);
            EXPECT_EQ(runs.meters.out_peak, one.meters.out_peak);
        }
    }
}

}  // namespace
}  // namespace keld
