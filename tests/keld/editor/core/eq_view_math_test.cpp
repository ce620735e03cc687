/*
 * Checks the numbers behind the equaliser display without drawing anything. Samples in a ring of
 * atomics pass through eq_spectrum_update into smoothed levels per bin, which the peak reading and
 * the resonance search then use. Band settings take another path, through eq_band_coeffs to a
 * response in dB that is compared with a direct evaluation of the filters. The last fixture needs
 * a whole editor state, because there the displayed gain mixes parameters with live readings from
 * the shared state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "editor_fixture.h"
#include "keld/editor/core/eq_view_math.h"

namespace keld::test_editor {
namespace {

constexpr float RATE = 48000.0f;
constexpr float BIN_WIDTH = RATE / EQ_FFT_SIZE;  // 23.4375 Hz

// Holds two FFT lengths of a sine that starts at phase 0. Atomics can be neither copied nor moved,
// so the vector is built at its final size and then filled by store.
std::vector<std::atomic<float>> sine_ring(float freq, float amplitude) {
    std::vector<std::atomic<float>> ring(2 * EQ_FFT_SIZE);
    for (std::size_t i = 0; i < ring.size(); ++i)
        ring[i].store(amplitude *
                      std::sin(2.0f * std::numbers::pi_v<float> * freq * static_cast<float>(i) / RATE));
    return ring;
}

TEST(EqSpectrum, FullScaleSineSettlesAtZeroDbRisingAndFallingAtTheirRates) {
    constexpr std::size_t BIN = 43;  // 1007.8 Hz, the bin nearest 1 kHz, centred so no scalloping
    // At 43 bin widths the sine makes 43 whole cycles per FFT length, so it joins up at the end of
    // the ring and the write position 1234 does not affect the level.
    const auto sine = sine_ring(BIN * BIN_WIDTH, 1.0f);
    EqSpectrum s;
    s.fill(EQ_SPECTRUM_START_DB);
    eq_spectrum_update(s, sine, 1234);
    // One update covers 60 % of a rise: from -120 towards 0 dB that is 72 dB, giving -48.
    EXPECT_NEAR(s[BIN], -120.0f + 0.6f * 120.0f, 0.05f);
    // Each update leaves 0.4 of the distance, so after these 40 nothing measurable remains of the
    // first 120 dB.
    for (int i = 0; i < 40; ++i) eq_spectrum_update(s, sine, 1234);
    EXPECT_NEAR(s[BIN], 0.0f, 0.05f);
    const std::vector<std::atomic<float>> silence(2 * EQ_FFT_SIZE);
    eq_spectrum_update(s, silence, 0);
    // A fall is slower, 12 % per update, and silence counts as -140 dB: from 0 the first step
    // lands on -16.8.
    EXPECT_NEAR(s[BIN], 0.12f * -140.0f, 0.05f);
    // A 1 kHz sine between bins still lands within the window's scalloping of 0 dB.
    EqSpectrum k;
    k.fill(EQ_SPECTRUM_START_DB);
    const auto khz = sine_ring(1000.0f, 1.0f);
    for (int i = 0; i < 40; ++i) eq_spectrum_update(k, khz, 77);
    // 1000 Hz is bin 42.67, a third of a bin below bin 43. The range 990 to 1010 Hz contains one
    // bin centre, 1007.8 Hz.
    EXPECT_NEAR(eq_spectrum_peak(k, 990.0f, 1010.0f, BIN_WIDTH), 0.0f, 1.5f);
}

TEST(EqPlotMapping, AxesCaptionsAndRegions) {
    const EqPlot plot = eq_plot(100, 50, 1100, 450);
    EXPECT_FLOAT_EQ(plot.right, 800.0f);
    EXPECT_FLOAT_EQ(plot.bottom, 410.0f);
    EXPECT_NEAR(eq_freq_to_x(plot, 20.0f), 100.0f, 1e-3f);
    EXPECT_NEAR(eq_freq_to_x(plot, 20000.0f), 800.0f, 1e-3f);
    // The axis is logarithmic: 632.456 is the square root of 20 times 20000, so it falls halfway
    // between x 100 and x 800.
    EXPECT_NEAR(eq_freq_to_x(plot, 632.456f), 450.0f, 1e-2f);
    EXPECT_FLOAT_EQ(eq_x_to_freq(plot, 20.0f), 20.0f) << "left of the plot is 20 Hz";
    // The frequency is held at the plot's edge, but the gain is not: a y above the plot keeps
    // rising past the top of the scale.
    EXPECT_GT(eq_y_to_gain(plot, 0.0f), EQ_PLOT_GAIN_DB) << "above the plot is beyond +18 dB";
    EXPECT_NEAR(eq_y_to_gain(plot, eq_gain_to_y(plot, -7.5f)), -7.5f, 1e-4f);
    EXPECT_NEAR(eq_gain_to_y(plot, 18.0f), plot.mid() - 0.45f * plot.height(), 1e-3f);

    std::string freqs, gains;
    for (const int f : {50, 100, 200, 500, 1000, 2000, 5000, 10000}) freqs += eq_freq_caption(f) + " ";
    for (const int g : {-12, -6, 0, 6, 12}) gains += eq_gain_caption(g) + " ";
    EXPECT_EQ(freqs, "50 100 200 500 1k 2k 5k 10k ");
    // Zero carries a plus sign too, and thousands shorten to k.
    EXPECT_EQ(gains, "-12 -6 +0 +6 +12 ");
    EXPECT_EQ(eq_region_average_text(-0.3f), "-0.3 dB");
    // An average this near zero gives no text, while -0.3 dB above does; a NaN below also gives
    // none.
    EXPECT_EQ(eq_region_average_text(0.2f), std::nullopt);
    EXPECT_EQ(eq_region_average_text(2.46f), "+2.5 dB");
    EXPECT_EQ(eq_region_average_text(std::nanf("")), std::nullopt);

    struct Case {
        float hz;
        std::size_t region;
    };
    // A border belongs to the region above it, so 99.9 is in region 0 and 100 in region 1.
    // Frequencies beyond either end, such as 5 and 30000, fall into the outermost regions.
    for (const auto c : {Case{5, 0}, Case{99.9f, 0}, Case{100, 1}, Case{2500, 3}, Case{7999, 3},
                         Case{20000, 4}, Case{30000, 4}}) {
        SCOPED_TRACE(c.hz);
        EXPECT_EQ(band_region(c.hz), c.region);
    }
    // The tilt: -90 dB at 1 kHz on the bottom, at 2 kHz 4.5 / 90 above it.
    EXPECT_FLOAT_EQ(eq_spectrum_fraction(1000.0f, -90.0f), 0.0f);
    EXPECT_NEAR(eq_spectrum_fraction(2000.0f, -90.0f), 4.5f / 90.0f, 1e-6f);
    // The star marks a changed preset and is added once: a name that already ends in it is
    // returned as it is.
    EXPECT_EQ(eq_modified_name(""), "*");
    EXPECT_EQ(eq_modified_name("Airy*"), "Airy*");
    EXPECT_EQ(eq_modified_name("Airy"), "Airy*");
}

TEST(EqResponse, SumsTheEnginesBandDesigns) {
    EqBands bands{};
    bands[0] = Band{.on = true, .kind = BAND_BELL, .freq = 1000, .gain = 6, .q = 1};
    // Sits on the same frequency as the first bell, so 12 dB would show at 1 kHz if a band that is
    // off were counted.
    bands[1] = Band{.on = false, .kind = BAND_BELL, .freq = 1000, .gain = 12, .q = 1};
    bands[2] = Band{.on = true, .kind = BAND_LOW_CUT, .freq = 80, .gain = 0, .q = 0.707f};
    const EqCoeffs coeffs = eq_band_coeffs(bands, RATE);
    EXPECT_FALSE(coeffs[1].has_value()) << "a band that is off adds nothing";
    for (const float f : {30.0f, 80.0f, 300.0f, 1000.0f, 6000.0f}) {
        SCOPED_TRACE(f);
        // Direct evaluation of H(e^jw) for each designed band.
        float want = 0.0f;
        for (const std::size_t i : {0u, 2u}) {
            const BiquadCoeffs c = design_biquad(RATE, bands[i]);
            // The angle is negative, so z here holds one sample of delay, e^-jw, and b1 and a1 go
            // with its first power. The coefficients are normalised to a leading 1 in the
            // denominator.
            const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * f / RATE);
            const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
            const auto h = (b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z);
            // The bands are in series: their responses multiply, so their dB values add.
            want += static_cast<float>(20.0 * std::log10(std::abs(h)));
        }
        EXPECT_NEAR(eq_response_db(coeffs, eq_point_trig(f, RATE)), want, 0.02f);
    }
    // At 1 kHz the low cut at 80 Hz has almost no effect, which leaves the bell's 6 dB.
    EXPECT_NEAR(eq_response_db(coeffs, eq_point_trig(1000.0f, RATE)), 6.0f, 0.1f);
    bands[1].on = true;
    bands[1].gain = 18.0f;
    // The two bells add to 24 dB, but the summed curve is held at 19.8 dB.
    EXPECT_FLOAT_EQ(eq_response_db(eq_band_coeffs(bands, RATE), eq_point_trig(1000.0f, RATE)), 19.8f);
    // Rates below 8000 are raised to it, and a NaN gives 8000 as well.
    EXPECT_FLOAT_EQ(eq_sample_rate(4000.0f), 8000.0f);
    EXPECT_FLOAT_EQ(eq_sample_rate(std::nanf("")), 8000.0f);
}

TEST(ResonanceFinder, FourMostProminentPeaksAndTheBandThatTamesThem) {
    EqSpectrum s;
    s.fill(-50.0f);
    // Narrow peaks; the mean of each neighbourhood includes the peak itself.
    struct Peak {
        std::size_t bin;
        float height;
    };
    // Listed by bin, not by height, so the result has to be sorted. Five peaks compete for four
    // places and the lowest, 10 dB at bin 200, drops out.
    for (const auto p : {Peak{30, 14}, Peak{60, 20}, Peak{134, 16}, Peak{200, 10}, Peak{250, 12}})
        s[p.bin] += p.height;
    // Bin 345 is about 8086 Hz. At 30 dB above the floor it would come first if it were searched.
    s[345] = -20.0f;  // above 8 kHz: not searched
    const Resonances r = find_resonances(s, BIN_WIDTH);
    ASSERT_EQ(r.count, 4u);
    EXPECT_FLOAT_EQ(r.items[0].freq, 60 * BIN_WIDTH);
    EXPECT_FLOAT_EQ(r.items[1].freq, 134 * BIN_WIDTH);
    EXPECT_FLOAT_EQ(r.items[1].freq, 3140.625f);
    EXPECT_FLOAT_EQ(r.items[2].freq, 30 * BIN_WIDTH);
    EXPECT_FLOAT_EQ(r.items[3].freq, 250 * BIN_WIDTH);
    // The 12 dB peak raises the mean it is measured against, so its prominence is less than 12 but
    // still above 7.
    EXPECT_GT(r.items[3].prominence, 7.0f);
    for (std::size_t i = 1; i < r.count; ++i) EXPECT_GE(r.items[i - 1].prominence, r.items[i].prominence);

    EqSpectrum flat;
    flat.fill(-50.0f);
    EXPECT_EQ(find_resonances(flat, BIN_WIDTH).count, 0u);
    flat.fill(-90.0f);
    // It stands 18 dB above its neighbours, so the refusal comes from the absolute level and not
    // from the prominence.
    flat[134] = -72.0f;  // a peak below -70 dB does not count
    EXPECT_EQ(find_resonances(flat, BIN_WIDTH).count, 0u);

    // The range is -0.6 times the prominence, held between -9 and -3 dB: 12 gives -7.2, 20 would
    // give -12 and stops at -9, and 2 would give -1.2 and becomes -3.
    EXPECT_FLOAT_EQ(tame_range_db(12.0f), -7.2f);
    EXPECT_FLOAT_EQ(tame_range_db(20.0f), -9.0f);
    EXPECT_FLOAT_EQ(tame_range_db(7.5f), -4.5f);
    EXPECT_FLOAT_EQ(tame_range_db(2.0f), -3.0f);
    // Band indices count from zero and the message from one, so index 2 reads as band 3; the
    // frequency is rounded to whole hertz.
    EXPECT_EQ(tame_message(3140.625f, 2), "Tamed the 3141 Hz resonance with dynamic band 3.");

    std::array<float, EQ_BAND_COUNT> gains{};
    std::array<bool, EQ_BAND_COUNT> dyn{};
    dyn[1] = true;
    // The search takes the lowest candidate whose gain is flat and whose dyn is off. The last
    // argument is the fallback when there is none.
    EXPECT_EQ(tame_target_band(gains, dyn, 7), 2u) << "the second band's dyn is on: the third is taken";
    gains.fill(1.0f);
    // The first and the last band are flat now but lie outside the candidates, indices 1 to 10, so
    // the fallback 7 comes back.
    gains[0] = 0.0f;
    gains[11] = 0.0f;
    EXPECT_EQ(tame_target_band(gains, dyn, 7), 7u) << "only bands 2 to 11 are candidates";
    // A gain of 0.04 dB still counts as flat.
    gains[5] = 0.04f;
    EXPECT_EQ(tame_target_band(gains, dyn, 7), 5u);
}

class EqDisplayBands : public EditorFixture, public ::testing::Test {};

TEST_F(EqDisplayBands, DynamicOffsetOnlyWhileEqBandAndDynAreOn) {
    // Takes a value in the parameter's own unit; set() works on the normalized one, so it is
    // converted first.
    const auto plain = [&](std::string_view id, float v) {
        const ParamRef p = param(id);
        set(id, static_cast<float>(p.param->plain_to_normalized(v)));
    };
    plain("eq_on", 1);
    plain("on_3", 1);
    plain("t_3", 2);
    plain("f_3", 2500);
    plain("g_3", 3);
    plain("dyn_3", 1);
    plain("on_4", 1);
    plain("g_4", -2);
    // Parameter ids count bands from one and the arrays from zero: the readings for on_3 and dyn_3
    // are at index 2.
    state_->shared->eq_dyn_gains[2].store(-4.0f);
    state_->shared->eq_dyn_gains[3].store(-5.0f);  // band 4's dyn is off: no offset
    EqBands bands = eq_display_bands(*state_);
    EXPECT_TRUE(bands[2].on);
    EXPECT_EQ(bands[2].kind, BAND_HIGH_SHELF);
    EXPECT_NEAR(bands[2].freq, 2500.0f, 0.5f);
    // The set gain of 3 plus the live offset of -4.
    EXPECT_NEAR(bands[2].gain, -1.0f, 1e-3f);
    // The dyn_3 parameter is on, yet the displayed band reports it as off: the offset is already
    // part of the gain above.
    EXPECT_FALSE(bands[2].dyn_on);
    EXPECT_FLOAT_EQ(bands[2].dyn_thr, -30.0f);
    EXPECT_FLOAT_EQ(bands[2].dyn_range, -6.0f);
    EXPECT_NEAR(bands[3].gain, -2.0f, 1e-3f);
    plain("eq_on", 0);
    bands = eq_display_bands(*state_);
    // With the whole EQ off the -4 reading is ignored and the set gain returns, although the band
    // and its dyn are still on.
    EXPECT_NEAR(bands[2].gain, 3.0f, 1e-3f);
    state_->shared->eq_dyn_gains[2].store(std::nanf(""));
    plain("eq_on", 1);
    EXPECT_NEAR(eq_display_bands(*state_)[2].gain, 3.0f, 1e-3f) << "a reading that is no number adds nothing";
}

}  // namespace
}  // namespace keld::test_editor
