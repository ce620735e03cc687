#pragma once
// What the MIXER page's OUTPUT card computes before it draws: its five views, the view buttons'
// widths, the bars of BANDS and COLOR, the limiter bar, the loudness trace, the caption and the
// spectrogram's cell colours. Nothing here draws. [thread-safe]

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct OutputViewRow {
    std::string_view caption, help;
};
inline constexpr std::array<OutputViewRow, 5> OUTPUT_VIEWS{{
    {"LEVEL", "One color: how loud the output is over the last 4 seconds."},
    {"BANDS",
     "Each bar is split into the five frequency regions, so you see how much low end, mids and highs make up "
     "the level."},
    {"COLOR",
     "Each bar is colored by how bright the sound is at that moment: violet/blue = dark and bassy, green = "
     "balanced mids, amber/pink = bright and airy."},
    {"LINES", "One line per frequency region, so you can follow lows, mids and highs separately over time."},
    {"SPECTRUM",
     "Spectrogram: time left to right, low notes at the bottom, highs at the top. Brighter = louder."},
}};
inline constexpr std::uint8_t OUTPUT_VIEW_LEVEL = 0, OUTPUT_VIEW_BANDS = 1, OUTPUT_VIEW_COLOR = 2,
                              OUTPUT_VIEW_LINES = 3, OUTPUT_VIEW_SPECTRUM = 4;
inline constexpr Rgba LIMITER_RED{240, 80, 80, 255};

// Frame-history columns the card reads.
inline constexpr std::size_t LIMITER_COLUMN = 28;
inline constexpr std::size_t LOUDNESS_COLUMN = 31;
inline constexpr std::size_t OUTPUT_BANDS_COLUMN = 34;  // five, one per region

// 6.4 points per byte of the caption and 18 of padding.
[[nodiscard]] constexpr float view_button_width(std::string_view caption) noexcept {
    return 6.4f * static_cast<float>(caption.size()) + 18.0f;
}

// The plot inside the card.
[[nodiscard]] ControlRect output_plot_rect(const ControlRect& card) noexcept;

// Energies of the five regions (squared levels, 0 where not finite) and their sum.
struct RegionEnergy {
    std::array<float, 5> e{};
    float sum = 0.0f;
};
[[nodiscard]] RegionEnergy region_energy(std::span<const float, 5> levels) noexcept;
// BANDS: the length of each region's piece of a bar `bar` points tall, from the bottom.
[[nodiscard]] std::array<float, 5> band_piece_lengths(const RegionEnergy& energy, float bar) noexcept;
// COLOR: the region colours blended at the energy's spectral centroid.
[[nodiscard]] Rgba brightness_color(const RegionEnergy& energy) noexcept;
// A bar's height fraction for a linear level: -60 dB at the bottom, 0 dB at the top.
[[nodiscard]] float level_fraction(float linear) noexcept;
// How far the limiter bar hangs from the plot's top for a reduction of `g` dB in a plot `h` tall:
// 12 dB reach half the plot, never more; none at 0.05 dB or less.
[[nodiscard]] std::optional<float> limiter_bar_length(float g, float h) noexcept;

// The loudness trace: a point per value above -70 at (plot left + first + i, -60 dB at the
// bottom and 0 at the top); values at or below -70 (and NaN) give none.
[[nodiscard]] std::vector<ImVec2> level_trace_points(std::span<const float> values, const ControlRect& plot,
                                                     std::size_t first);

// "limiter -3.0 dB · loudness -14.2 LUFS"; NaN counts as 0, a reduction under 0.05 dB reads 0.0.
[[nodiscard]] std::string output_caption(float limiter_db, float loudness_lufs);

// SPECTRUM: the colour of a cell at `level_db` whose band starts at `lower_edge_hz`; none below
// about -87 dB (the background shows).
[[nodiscard]] std::optional<Rgba> spectrogram_cell_color(float level_db, float lower_edge_hz) noexcept;
// The grid's frequency text: "500 Hz" below 1 kHz, "2k Hz" from it.
[[nodiscard]] std::string spectrogram_freq_text(int hz);

}  // namespace keld
