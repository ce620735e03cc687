/*
 * Checks the numbers, texts and colours behind the output card without drawing anything. Band
 * levels pass through region_energy first, and its result feeds both the bar's colour and the
 * lengths of its pieces. The loudness trace and the spectrogram cells are worked out directly from
 * dB values. NaN runs through the cases as missing data, which must leave a gap, an empty result
 * or a plain 0.0.
 */
#include "keld/editor/visuals/output_card_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "keld/editor/core/band_regions.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::NaN;

TEST(OutputCard, ButtonsCaptionAndLimiterBar) {
    EXPECT_FLOAT_EQ(view_button_width("SPECTRUM"), 6.4f * 8 + 18);
    EXPECT_EQ(output_caption(3.0f, -14.26f), "limiter -3.0 dB \u00b7 loudness -14.3 LUFS");
    // A reduction that rounds to zero loses its minus sign, so the text never reads "-0.0".
    EXPECT_EQ(output_caption(0.04f, NaN), "limiter 0.0 dB \u00b7 loudness 0.0 LUFS");
    EXPECT_EQ(output_caption(NaN, -9.0f), "limiter 0.0 dB \u00b7 loudness -9.0 LUFS");
    // 12 dB reaches half the plot; 24 dB no further; 0.05 dB or less nothing.
    EXPECT_FLOAT_EQ(*limiter_bar_length(12.0f, 200.0f), 100.0f);
    EXPECT_FLOAT_EQ(*limiter_bar_length(24.0f, 200.0f), 100.0f);
    // 3 dB is a quarter of the 12 dB that fill half the plot: 100 / 4 = 25.
    EXPECT_FLOAT_EQ(*limiter_bar_length(3.0f, 200.0f), 25.0f);
    EXPECT_FALSE(limiter_bar_length(0.05f, 200.0f));
    EXPECT_FALSE(limiter_bar_length(NaN, 200.0f));
}

TEST(OutputCard, BandsAndColorFollowTheRegionEnergies) {
    // Energy only in the lowest region: violet; only in the highest: pink; nothing: no bar.
    const std::array<float, 5> low{0.5f, 0, 0, 0, 0}, high{0, 0, 0, 0, 0.5f}, none{0, NaN, 0, 0, 0};
    EXPECT_EQ(brightness_color(region_energy(low)), BAND_REGIONS[0].color);
    EXPECT_EQ(brightness_color(region_energy(high)), BAND_REGIONS[4].color);
    EXPECT_EQ(region_energy(none).sum, 0.0f);
    // With a sum of 0 there is nothing to divide by, so the pieces must come out as zeros and not
    // NaN.
    EXPECT_EQ(band_piece_lengths(region_energy(none), 100.0f), (std::array<float, 5>{}));
    // Two regions of equal level share the bar equally.
    const std::array<float, 5> two{0, 0.1f, 0.1f, 0, 0};
    const std::array<float, 5> pieces = band_piece_lengths(region_energy(two), 80.0f);
    EXPECT_FLOAT_EQ(pieces[1], 40.0f);
    EXPECT_FLOAT_EQ(pieces[2], 40.0f);
    EXPECT_FLOAT_EQ(level_fraction(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(level_fraction(0.0f), 0.0f);
    EXPECT_NEAR(level_fraction(0.001f), 0.0f, 1e-6f);
}

TEST(OutputCard, LoudnessTraceSkipsValuesAtOrBelowMinus70) {
    const ControlRect plot{10, 20, 110, 80};
    const std::vector<float> values{-14.0f, -70.0f, NaN, -60.0f, 6.0f};
    const std::vector<ImVec2> points = level_trace_points(values, plot, 2);
    // The plot is 60 points tall for 60 dB, so -14 dB lies 46 above the bottom, at y = 34. Skipped
    // values still use up their column: -60 at index 3 lands on 10 + 2 + 3 = 15.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_FLOAT_EQ(points[0].x, 12.0f);
    EXPECT_NEAR(points[0].y, 80.0f - 46.0f / 60.0f * 60.0f, 1e-4f);
    EXPECT_FLOAT_EQ(points[1].x, 15.0f);
    EXPECT_FLOAT_EQ(points[1].y, 80.0f);
    EXPECT_FLOAT_EQ(points[2].y, 20.0f);  // above 0 dB: clamped to the top
}

TEST(OutputCard, SpectrogramCells) {
    EXPECT_FALSE(spectrogram_cell_color(-88.0f, 100.0f));  // below about -87 dB
    EXPECT_FALSE(spectrogram_cell_color(NaN, 100.0f));
    EXPECT_EQ(spectrogram_cell_color(-20.0f, 20.0f), BAND_REGIONS[0].color);
    EXPECT_EQ(spectrogram_cell_color(0.0f, 9000.0f), BAND_REGIONS[4].color);
    const Rgba half = *spectrogram_cell_color(-55.0f, 500.0f);  // v = 0.5 in the MIDS
    // 210 is the green of the full colour; 210 * 0.5^1.4 is about 79.6, and the cast cuts it to
    // 79, so rounding would fail here.
    EXPECT_EQ(half.g, static_cast<std::uint8_t>(210 * std::pow(0.5f, 1.4f)));
    EXPECT_EQ(spectrogram_freq_text(500), "500 Hz");
    EXPECT_EQ(spectrogram_freq_text(2000), "2k Hz");
    EXPECT_EQ(spectrogram_freq_text(20000), "20k Hz");
}

}  // namespace
}  // namespace keld
