/*
 * Runs the equaliser on noise and sines and checks the output against the input, against band
 * responses computed in double precision, or against a second route through the same bands. Most
 * tests make an EqSection and let run() refresh it once a block, with a flag choosing the
 * recursive bands or the linear-phase kernel. The section keeps its state from one run() to the
 * next, which the switching and reset tests rely on. The last test steps two bare EqState objects
 * instead.
 */
#include "keld/stages/eq/equaliser.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "support/same_samples.h"
#include "support/test_constants.h"
#include "test_signals.h"

namespace keld {
namespace {

using test::RATE;

Band bell(float hz, float gain_db, float q = 1.0f) {
    return {.on = true,
            .kind = BAND_BELL,
            .freq = hz,
            .gain = gain_db,
            .q = q,
            .dyn_thr = -30.0f,
            .dyn_range = -6.0f};
}

Settings eq_settings() {
    Settings s{};
    s.eq_on = true;
    s.eq_mix = 1.0f;
    return s;
}

// The section over `in` with one refresh per 512-sample block, as the engine calls it.
std::vector<float> run(EqSection& eq, const Settings& s, bool linear, const std::vector<float>& in) {
    std::vector<float> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (i % 512 == 0) eq_section_refresh(eq, s, linear);
        out[i] = eq_section_process(eq, s, {in[i], 0.0f}).mid;
    }
    return out;
}

TEST(Equaliser, BandsOffPassTheInputExactlyOrDelayedBy3072) {
    const auto in = test_signal::noise(12000, 0.5f);
    Settings s = eq_settings();
    s.eq[3] = bell(1000.0f, 0.005f);  // below 0.01 dB: skipped entirely
    EqSection normal = eq_section_new(RATE, true);
    // Exact equality holds only if the band is left out: running even a 0.005 dB bell would change
    // the samples.
    EXPECT_EQ(run(normal, s, false, in), in);

    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        s.eq_on = on;
        s.eq[3].on = false;
        EqSection eq = eq_section_new(RATE, true);
        const auto out = run(eq, s, true, in);
        for (std::size_t i = 0; i < LINEQ_DELAY; ++i) ASSERT_NEAR(out[i], 0.0f, 1e-6f) << i;
        // With the equaliser on, samples pass through the kernel and pick up rounding, hence 2e-5.
        // Switched off, the path must keep the same delay, and a tolerance of 0 asks for the very
        // same samples.
        for (std::size_t i = LINEQ_DELAY; i < in.size(); ++i)
            ASSERT_NEAR(out[i], in[i - LINEQ_DELAY], on ? 2e-5f : 0.0f) << i;
    }
}

float biquad_db(const BiquadCoeffs& c, float hz) {
    // z stands for one sample of delay, e^(-iw), so the coefficients multiply rising powers of it;
    // the leading denominator coefficient is taken as 1.
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * hz / RATE);
    const auto h = (double{c.b0} + double{c.b1} * z + double{c.b2} * z * z) /
                   (1.0 + double{c.a1} * z + double{c.a2} * z * z);
    return static_cast<float>(20.0 * std::log10(std::abs(h)));
}

TEST(Equaliser, LinearPhaseMatchesTheBandsMagnitude) {
    Settings s = eq_settings();
    s.eq[0] = bell(1000.0f, -12.0f, 1.0f);
    s.eq[1] = {.on = true, .kind = BAND_HIGH_CUT, .freq = 8000.0f, .q = 0.707f};
    s.eq[2] = {.on = true, .kind = BAND_LOW_SHELF, .freq = 300.0f, .gain = 6.0f, .q = 0.707f};
    for (const float hz : {100.0f, 400.0f, 1000.0f, 3000.0f, 12000.0f}) {
        SCOPED_TRACE(hz);
        float want = 0.0f;
        // Bands in series multiply their gains, so their decibels add.
        for (std::size_t b = 0; b < 3; ++b) want += biquad_db(design_biquad(RATE, s.eq[b]), hz);
        EqSection eq = eq_section_new(RATE, true);
        const auto out = run(eq, s, true, test_signal::sine(hz, RATE, 24000, 0.25f));
        EXPECT_NEAR(test_signal::rms_db(out, 12000) - test_signal::db(0.25f / std::sqrt(2.0f)), want, 0.1f);
    }
}

TEST(Equaliser, LinearPhaseTakesAnEditAtTheNextBlockWithACrossfade) {
    const auto in = test_signal::sine(1000.0f, RATE, 6 * LINEQ_BLOCK, 0.25f);
    Settings s = eq_settings();
    EqSection eq = eq_section_new(RATE, true);
    std::vector<float> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Sample 6244 falls between two refreshes, so the one at 6656 is the first to see the new
        // band.
        if (i == 3 * LINEQ_BLOCK + 100) s.eq[0] = bell(1000.0f, -12.0f);  // edit mid-block
        if (i % 512 == 0) eq_section_refresh(eq, s, true);
        out[i] = eq_section_process(eq, s, {in[i], 0.0f}).mid;
    }
    // The new kernel is built at the next block boundary (4 x 2048) and faded in over the block
    // played from there.
    const auto peak = [&](std::size_t from, std::size_t to) {
        float p = 0.0f;
        for (std::size_t i = from; i < to; ++i) p = std::max(p, std::fabs(out[i]));
        return p;
    };
    const float cut = 0.25f * std::pow(10.0f, -12.0f / 20.0f);
    EXPECT_NEAR(peak(3 * LINEQ_BLOCK, 4 * LINEQ_BLOCK), 0.25f, 0.002f);
    // The tolerance is ten times wider than before the boundary because the fade is already moving
    // the level inside these 200 samples.
    EXPECT_NEAR(peak(4 * LINEQ_BLOCK, 4 * LINEQ_BLOCK + 200), 0.25f, 0.02f);
    EXPECT_NEAR(peak(5 * LINEQ_BLOCK - 100, 5 * LINEQ_BLOCK), cut, 0.01f);
    EXPECT_NEAR(peak(5 * LINEQ_BLOCK, 6 * LINEQ_BLOCK), cut, 0.003f);
}

TEST(Equaliser, SwitchingLinearPhaseOnStartsFromSilence) {
    const auto in = test_signal::noise(8000, 0.5f);
    Settings s = eq_settings();
    EqSection eq = eq_section_new(RATE, true);
    run(eq, s, true, in);
    run(eq, s, false, in);
    // The plain run in between must not leave the first linear run's noise to be played back: it
    // would show well above 1e-6 in the first LINEQ_DELAY samples.
    const auto again = run(eq, s, true, in);
    for (std::size_t i = 0; i < LINEQ_DELAY; ++i) ASSERT_NEAR(again[i], 0.0f, 1e-6f) << i;
}

TEST(Equaliser, LowCutAt20HzGivesAFiniteKernel) {
    Settings s = eq_settings();
    s.eq[0] = {.on = true, .kind = BAND_LOW_CUT, .freq = 20.0f, .q = 0.707f};
    EqSection eq = eq_section_new(RATE, true);
    const auto out = run(eq, s, true, test_signal::noise(3 * LINEQ_BLOCK, 0.5f));
    for (float x : out) ASSERT_TRUE(std::isfinite(x));
    for (float x : eq.linear->kernel_re) ASSERT_TRUE(std::isfinite(x));
}

TEST(Equaliser, DynamicBellFollowsTheSideChainLevel) {
    // Threshold -30, range -6: 0 dB at -30 dBFS, -3 at -24, -6 from -18 up.
    struct Case {
        float level_db, want_db;
    };
    // The cut is half the overshoot, limited by the range: -24 is 6 dB over and gives -3, -18 is
    // 12 over and gives -6, and -6 is 24 over but still gives -6.
    constexpr std::array cases{Case{-40.0f, 0.0f}, Case{-30.0f, 0.0f}, Case{-24.0f, -3.0f},
                               Case{-18.0f, -6.0f}, Case{-6.0f, -6.0f}};
    Settings s = eq_settings();
    s.eq[0] = bell(1000.0f, 0.0f, 1.0f);
    s.eq[0].dyn_on = true;
    const auto sine = [](float amplitude) { return test_signal::sine(1000.0f, RATE, 48000, amplitude); };
    // The envelope of a sine sits a little below its peak: measure where, and aim the cases at it.
    EqSection probe = eq_section_new(RATE, false);
    // A peak of 0.01 is -40 dBFS, well under the threshold, so the band does not act while the
    // ratio is measured.
    run(probe, s, false, sine(0.01f));
    const float envelope_per_peak = probe.iir.env[0] / 0.01f;
    ASSERT_NEAR(envelope_per_peak, 1.0f, 0.2f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level_db);
        EqSection eq = eq_section_new(RATE, false);
        // Dividing by the ratio puts the envelope, not the peak, on the level: for -24 dB and a
        // ratio of 0.95, 0.0631 becomes a peak of 0.0664.
        run(eq, s, false, sine(std::pow(10.0f, c.level_db / 20.0f) / envelope_per_peak));
        EXPECT_NEAR(eq.iir.dyn_applied[0], c.want_db, 0.1f);
    }
}

TEST(Equaliser, DryMixReturnsTheInputAndNonFiniteOutputResetsTheBands) {
    const auto in = test_signal::noise(4800, 0.5f);
    Settings s = eq_settings();
    s.eq[2] = bell(3000.0f, 9.0f);
    s.eq_mix = 0.0f;
    EqSection eq = eq_section_new(RATE, false);
    EXPECT_EQ(run(eq, s, false, in), in);

    s.eq_mix = 1.0f;
    run(eq, s, false, in);
    // The bad sample itself still comes out non-finite; only the band states are cleared. Left in
    // the feedback, it would spoil every later sample of the run below.
    EXPECT_FALSE(std::isfinite(eq_process(eq.iir, s, std::numeric_limits<float>::infinity())));
    const auto after = run(eq, s, false, in);
    for (float x : after) ASSERT_TRUE(std::isfinite(x));
}

TEST(Equaliser, RunsGiveWhatSampleBySampleGives) {
    // A loud dynamic band that redesigns as it goes, static bands around it, runs of awkward
    // lengths, and an infinity mid-run that must clear the states exactly where it occurs.
    Settings s = eq_settings();
    s.eq_mix = 0.8f;
    s.eq[0] = {.on = true, .kind = BAND_LOW_CUT, .freq = 90.0f, .q = 0.707f};
    s.eq[3] = bell(2500.0f, 4.0f, 2.0f);
    s.eq[3].dyn_on = true;
    s.eq[5] = {.on = true, .kind = BAND_HIGH_SHELF, .freq = 8000.0f, .gain = -3.0f, .q = 0.707f};
    s.eq[9] = bell(400.0f, -2.0f);
    auto in = test_signal::noise(6000, 0.7f);
    in[2500] = std::numeric_limits<float>::infinity();
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        s.eq_on = on;
        EqState one = eq_new(RATE), runs = eq_new(RATE);
        std::vector<float> want(in.size()), got(in.size());
        // Lengths go 1, 4, 13, 40, 121, 364, 392 and so on, never above 701. The infinity at 2500
        // lands 195 samples into the run that starts at 2305, so the reset has to happen inside a
        // run.
        for (std::size_t i = 0, len = 1; i < in.size(); i += len, len = len * 3 % 701 + 1) {
            const std::size_t n = std::min(len, in.size() - i);
            eq_refresh(one, s.eq);
            eq_refresh(runs, s.eq);
            for (std::size_t k = i; k < i + n; ++k) want[k] = eq_process(one, s, in[k]);
            eq_process_run(runs, s, {in.data() + i, n}, {got.data() + i, n});
        }
        // A plain == would call two NaNs different, and the output around the infinity may hold
        // one.
        ASSERT_TRUE(test::same_samples(got, want));
        EXPECT_EQ(runs.dyn_applied, one.dyn_applied);
    }
}

}  // namespace
}  // namespace keld
