/*
 * Checks the biquad design functions and the filters that run their coefficients. Designs are
 * compared with other designs coefficient by coefficient, or turned into a level in dB by gain_db
 * and held against textbook values. The running code is compared with a slower reference fed the
 * same samples: a written-out difference equation for one filter, and one filter after another for
 * the cascade. The cascade has to match exactly, in its output and in the state it leaves behind,
 * while the single step is allowed a small rounding error.
 */
#include "keld/dsp/biquad.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "support/kernel_builds.h"

namespace keld {
namespace {

constexpr float RATE = 48000.0f;

// Evaluates the transfer function on the unit circle, where z1 stands for one sample of delay at
// hz. The leading 1 of the denominator means the coefficients must already be divided by a0.
// Doubles keep this sum's own rounding well below the tolerances used here.
double gain_db(const BiquadCoeffs& c, double hz, double rate = RATE) {
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
    const auto num = double(c.b0) + double(c.b1) * z1 + double(c.b2) * z1 * z1;
    const auto den = 1.0 + double(c.a1) * z1 + double(c.a2) * z1 * z1;
    return 20.0 * std::log10(std::abs(num / den));
}

// Takes the kind as a plain integer so that a test can pass a number outside the named kinds, such
// as 7.
Band band(std::uint64_t kind, float freq, float gain, float q) {
    return Band{.on = true, .kind = kind, .freq = freq, .gain = gain, .q = q};
}

// Each pair must give equal coefficients, so a clamp has to happen before any other arithmetic on
// the value. The upper frequency limit is 0.45 of the rate: 0.45 x 48000 = 21600 Hz. A shelf reads
// q as a slope, q / 0.707, so 1.414 is slope 2 and q 5, about slope 7, is held there.
TEST(DesignBiquad, ClampsItsInputsAsDocumented) {
    struct Case {
        const char* name;
        Band given, same_as;
    };
    const std::array cases{
        Case{"q 0 uses 0.1", band(BAND_BELL, 1000, 6, 0), band(BAND_BELL, 1000, 6, 0.1f)},
        Case{"5 Hz designs at 10 Hz", band(BAND_LOW_CUT, 5, 0, 0.7f), band(BAND_LOW_CUT, 10, 0, 0.7f)},
        Case{"30 kHz designs at 21.6 kHz", band(BAND_HIGH_CUT, 30000, 0, 0.7f),
             band(BAND_HIGH_CUT, 21600, 0, 0.7f)},
        Case{"kind 7 is a notch", band(7, 2000, 0, 2), band(BAND_NOTCH, 2000, 0, 2)},
        Case{"shelf q 5 uses slope 2", band(BAND_LOW_SHELF, 200, 6, 5), band(BAND_LOW_SHELF, 200, 6, 1.414f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(design_biquad(RATE, c.given), design_biquad(RATE, c.same_as));
    }
}

TEST(DesignBiquad, ShelfOfQ0707IsTheSlopeOneShelf) {
    EXPECT_EQ(design_biquad(RATE, band(BAND_LOW_SHELF, 180, -4, 0.707f)), low_shelf_coeffs(RATE, 180, -4));
    EXPECT_EQ(design_biquad(RATE, band(BAND_HIGH_SHELF, 9000, 3, 0.707f)), high_shelf_coeffs(RATE, 9000, 3));
}

// At 0 dB the numerator equals the denominator, so the two cancel at every frequency. The
// comparison allows a few float steps for the rounding of the division by a0.
TEST(DesignBiquad, ZeroDbBellIsTransparent) {
    const BiquadCoeffs c = design_biquad(RATE, band(BAND_BELL, 1234, 0, 1.3f));
    EXPECT_FLOAT_EQ(c.b0, 1.0f);
    EXPECT_FLOAT_EQ(c.b1, c.a1);
    EXPECT_FLOAT_EQ(c.b2, c.a2);
}

// At its corner a cut filter's gain equals its q, and 20 log10(0.7071) = -3.01 dB. An octave
// below, the low cut gives -10 log10(1 + 2^4) = -12.3 dB. A shelf reaches half its dB gain at its
// own frequency, so 9 dB gives 4.5. The notch's depth at its centre is down to rounding, so
// anything from -160 to -40 dB passes.
TEST(DesignBiquad, ResponseFollowsTheKind) {
    struct Case {
        const char* name;
        Band b;
        double hz, want_db, tol_db;
    };
    const std::array cases{
        Case{"bell peak", band(BAND_BELL, 1000, 6, 1), 1000, 6.0, 0.01},
        Case{"bell far away", band(BAND_BELL, 1000, 6, 1), 20, 0.0, 0.05},
        Case{"low cut at corner", band(BAND_LOW_CUT, 100, 0, 0.70710677f), 100, -3.01, 0.02},
        Case{"low cut passband", band(BAND_LOW_CUT, 100, 0, 0.70710677f), 5000, 0.0, 0.01},
        Case{"low cut octave below", band(BAND_LOW_CUT, 100, 0, 0.70710677f), 50, -12.3, 0.1},
        Case{"high cut at corner", band(BAND_HIGH_CUT, 5000, 0, 0.70710677f), 5000, -3.01, 0.02},
        Case{"notch centre", band(BAND_NOTCH, 3000, 0, 4), 3000, -100.0, 60.0},
        Case{"low shelf bottom", band(BAND_LOW_SHELF, 200, 9, 0.707f), 10, 9.0, 0.05},
        Case{"low shelf midpoint", band(BAND_LOW_SHELF, 200, 9, 0.707f), 200, 4.5, 0.05},
        Case{"high shelf top", band(BAND_HIGH_SHELF, 2000, -6, 0.707f), 20000, -6.0, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(gain_db(design_biquad(RATE, c.b), c.hz), c.want_db, c.tol_db);
    }
}

TEST(BiquadStep, ImpulseResponseMatchesTheDifferenceEquation) {
    Biquad f{.c = design_biquad(RATE, band(BAND_BELL, 800, 5, 2))};
    // Direct form I reference: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int n = 0; n < 64; ++n) {
        const float x = n == 0 ? 1.0f : 0.0f;
        const float want = f.c.b0 * x + f.c.b1 * x1 + f.c.b2 * x2 - f.c.a1 * y1 - f.c.a2 * y2;
        // Older values move first, or x2 and y2 would receive this sample. The reference feeds
        // back its own output, not the filter's, so an error in the filter cannot pass into the
        // value it is judged by.
        x2 = x1, x1 = x, y2 = y1, y1 = want;
        ASSERT_NEAR(biquad_process(f, x), want, 1e-6f) << "sample " << n;
    }
}

TEST(OnePole, SettlesAtInputAndUsesTheDocumentedCoefficient) {
    EXPECT_FLOAT_EQ(one_pole_coeff(RATE, 100.0f), std::exp(-6.2831855f * 100.0f / RATE));
    // The cutoff is held at 0.49 of the rate, so 40 kHz is designed as 23520 Hz.
    EXPECT_FLOAT_EQ(one_pole_coeff(RATE, 40000.0f), one_pole_coeff(RATE, 0.49f * RATE));
    OnePole p{.a = one_pole_coeff(RATE, 50.0f)};
    float y = 0;
    // One second is about 314 time constants at 50 Hz, so only float rounding is left of the
    // distance to 0.5.
    for (int i = 0; i < 48000; ++i) y = one_pole_process(p, 0.5f);
    EXPECT_NEAR(y, 0.5f, 1e-5f);
}

TEST(ButterworthQs, TableAndResonance) {
    const ButterworthQs three = butterworth_qs(3, 1.0f);
    ASSERT_EQ(three.values().size(), 4u);
    // The last q carries the resonance: 12.8145 is five times the 2.5629 of a plain eighth-order
    // Butterworth filter. The other three keep their plain values.
    const std::array want{0.5098f, 0.6013f, 0.9f, 12.8145f};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(three.values()[i], want[i], 1e-4f) << i;
    const ButterworthQs one = butterworth_qs(1, 0.0f);
    ASSERT_EQ(one.values().size(), 1u);
    EXPECT_FLOAT_EQ(one.values()[0], 0.7071f);
    const ButterworthQs two = butterworth_qs(2, -3.0f);
    EXPECT_EQ(two.values()[1], 1.3066f);  // resonance clamped to 0
    // Arguments outside 1 to 3 give an empty set.
    EXPECT_EQ(butterworth_qs(0, 1.0f).count, 0u);
    EXPECT_EQ(butterworth_qs(4, 1.0f).count, 0u);
}

TEST(BiquadCascadeRun, GivesWhatFilterAfterFilterGives) {
    // Every count of filters up to two full runs of eight side by side and one left over, runs
    // from one sample up, states carried from run to run, in each build of the kernels.
    const std::array<Band, 9> bands{
        band(BAND_LOW_CUT, 80, 0, 0.7f),  band(BAND_BELL, 300, -4, 2), band(BAND_HIGH_SHELF, 6000, 3, 0.7f),
        band(BAND_BELL, 1200, 6, 0.5f),   band(BAND_NOTCH, 50, 0, 12), band(BAND_HIGH_CUT, 9000, 0, 0.9f),
        band(BAND_LOW_SHELF, 150, -5, 1), band(BAND_BELL, 3000, 2, 4), band(BAND_BELL, 700, -1, 1)};
    std::vector<float> in(3000);
    std::uint32_t seed = 7;
    for (float& v : in) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, which spreads the samples over -1 up to just under
        // 1. The fixed seed gives each build the same input.
        v = static_cast<float>(seed >> 8) / static_cast<float>(1 << 23) - 1.0f;
    }
    for (const InstructionSet set : test::kernel_builds()) {
        SCOPED_TRACE(test::build_name(set));
        const test::KernelBuild build(set);
        for (std::size_t count = 1; count <= 17; ++count) {
            SCOPED_TRACE(count);
            std::vector<Biquad> one(count), side(count);
            for (std::size_t j = 0; j < count; ++j)
                one[j].c = side[j].c = design_biquad(RATE, bands[j % bands.size()]);
            std::vector<float> want = in, got = in;
            // Lengths go 1, 2, up to 23 and back to 1. The position advances by the old length
            // before the new one is worked out, so no sample is skipped or filtered twice. The
            // last run is cut from 22 to the 9 samples left.
            for (std::size_t i = 0, len = 1; i < in.size(); i += len, len = len % 23 + 1) {
                const std::size_t n = std::min(len, in.size() - i);
                for (Biquad& f : one)
                    for (std::size_t k = i; k < i + n; ++k) want[k] = biquad_process(f, want[k]);
                biquad_cascade_run(side, std::span(got).subspan(i, n));
            }
            ASSERT_EQ(got, want);
            // A wrong state may not have reached the output by the last sample, so the states are
            // compared too.
            for (std::size_t j = 0; j < count; ++j) {
                EXPECT_EQ(side[j].s1, one[j].s1);
                EXPECT_EQ(side[j].s2, one[j].s2);
            }
        }
    }
}

}  // namespace
}  // namespace keld
