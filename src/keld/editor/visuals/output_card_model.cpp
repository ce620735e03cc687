/*
 * Turns levels, spectrum values and limiter figures into the lengths, points, colours and texts of
 * an output display, without drawing or keeping state. region_energy comes first for the
 * five-region bars, since band_piece_lengths and brightness_color both work from its result. The
 * other functions stand alone, and most map a dB range onto 0 to 1 and clamp it.
 */
#include "keld/editor/visuals/output_card_model.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/band_regions.h"

namespace keld {

namespace {

constexpr float ENERGY_FLOOR = 1e-12f;
constexpr float TRACE_FLOOR_DB = -70.0f;
constexpr float LIMITER_MIN_DB = 0.05f;
constexpr float LIMITER_HALF_DB = 12.0f;

// The clamp must precede the cast, as converting an out-of-range float to an 8-bit integer is
// undefined.
std::uint8_t channel(float v) noexcept {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

ControlRect output_plot_rect(const ControlRect& card) noexcept {
    return {card.x0 + 10, card.y0 + 26, card.x1 - 10, card.y1 - 10};
}

RegionEnergy region_energy(std::span<const float, 5> levels) noexcept {
    RegionEnergy r;
    for (std::size_t k = 0; k < 5; ++k) {
        r.e[k] = std::isfinite(levels[k]) ? levels[k] * levels[k] : 0.0f;
        // A finite but huge level can overflow when squared, so the result is checked again.
        if (!std::isfinite(r.e[k])) r.e[k] = 0.0f;
        r.sum += r.e[k];
    }
    return r;
}

std::array<float, 5> band_piece_lengths(const RegionEnergy& energy, float bar) noexcept {
    std::array<float, 5> out{};
    // Near silence every piece stays 0, which also avoids dividing by zero. Otherwise the pieces
    // share out the bar: energies 1 and 9 over 40 px give 4 and 36.
    if (!(energy.sum > ENERGY_FLOOR)) return out;
    for (std::size_t k = 0; k < 5; ++k) out[k] = energy.e[k] * bar / energy.sum;
    return out;
}

Rgba brightness_color(const RegionEnergy& energy) noexcept {
    float weighted = 0.0f, total = 0.0f;
    for (std::size_t k = 0; k < 5; ++k) {
        const float a = std::sqrt(energy.e[k]);
        weighted += static_cast<float>(k) * a;
        total += a;
    }
    const float c = weighted / std::max(total, 1e-9f);
    // Stretches the amplitude-weighted mean region around 1.8. A mean of 2.0 gives 2.44, a blend
    // 44% of the way from region 2 to region 3; silence gives region 0.
    const float p = std::clamp((c - 1.8f) * 2.2f + 2.0f, 0.0f, 4.0f);
    const auto i0 = std::min<std::size_t>(static_cast<std::size_t>(std::floor(p)), 4);
    const std::size_t i1 = std::min<std::size_t>(i0 + 1, 4);
    const float f = p - std::floor(p);
    const Rgba a = BAND_REGIONS[i0].color, b = BAND_REGIONS[i1].color;
    const auto mix = [f](std::uint8_t x, std::uint8_t y) {
        return channel(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * f);
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255};
}

float level_fraction(float linear) noexcept {
    // -60 dB maps to 0 and 0 dB to 1, so 0.1 (-20 dB) gives about 0.67. The inner floor avoids the
    // logarithm of zero.
    return std::clamp((20.0f * std::log10(std::max(linear, 1e-6f)) + 60.0f) / 60.0f, 0.0f, 1.0f);
}

std::optional<float> limiter_bar_length(float g, float h) noexcept {
    if (!(g > LIMITER_MIN_DB)) return std::nullopt;
    // Reaches half the height at 12 dB and stops there; 6 dB over 80 px gives 20.
    return std::min(g / LIMITER_HALF_DB, 1.0f) * h / 2.0f;
}

std::vector<ImVec2> level_trace_points(std::span<const float> values, const ControlRect& plot,
                                       std::size_t first) {
    std::vector<ImVec2> points;
    points.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float v = values[i];
        // Written so that NaN is skipped too. Skipped values keep their pixel column, so later
        // points don't shift left.
        if (!(v > TRACE_FLOOR_DB)) continue;
        const float t = std::clamp((v + 60.0f) / 60.0f, 0.0f, 1.0f);
        points.emplace_back(plot.x0 + static_cast<float>(first + i), plot.y1 - t * plot.height());
    }
    return points;
}

std::string output_caption(float limiter_db, float loudness_lufs) {
    const float g = std::isnan(limiter_db) ? 0.0f : limiter_db;
    const float lufs = std::isnan(loudness_lufs) ? 0.0f : loudness_lufs;
    // Tiny reductions read "0.0" rather than "-0.0".
    const std::string lim =
        std::fabs(g) < LIMITER_MIN_DB ? std::string("0.0") : fmt::format("-{:.1f}", std::fabs(g));
    return fmt::format("limiter {} dB \u00b7 loudness {:.1f} LUFS", lim, lufs);
}

std::optional<Rgba> spectrogram_cell_color(float level_db, float lower_edge_hz) noexcept {
    const float v = std::clamp((level_db + 90.0f) / 70.0f, 0.0f, 1.0f);
    // Drops cells below about -87.2 dB, and NaN as well.
    if (!(v >= 0.04f)) return std::nullopt;
    const Rgba c = BAND_REGIONS[band_region(lower_edge_hz)].color;
    const float k = std::pow(v, 1.4f);
    return Rgba{channel(c.r * k), channel(c.g * k), channel(c.b * k), 255};
}

std::string spectrogram_freq_text(int hz) {
    return hz < 1000 ? fmt::format("{} Hz", hz) : fmt::format("{}k Hz", hz / 1000);
}

}  // namespace keld
