/*
 * Measures the spectrum before and after the EQ in logarithmic bands, smooths it over frames and
 * sums up the difference per frequency region. The band edges feed both the measurement and the
 * centres by which eq_band_changes assigns a band to its region. The eased levels live in the
 * editor state, so eq_view_update has to run before they are read.
 */
#include "keld/editor/visuals/eq_visual_model.h"

#include <cmath>

#include "keld/editor/core/band_regions.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/eq_view_math.h"
#include "keld/editor/visuals/ring_band_levels.h"

namespace keld {

const std::array<float, EQ_VIEW_BANDS + 1>& eq_view_edges() noexcept {
    static const auto edges = [] {
        std::array<float, EQ_VIEW_BANDS + 1> e{};
        for (std::size_t i = 0; i < e.size(); ++i)
            e[i] = 20.0f * std::pow(1000.0f, static_cast<float>(i) / static_cast<float>(EQ_VIEW_BANDS));
        return e;
    }();
    return edges;
}

float eq_view_centre(std::size_t band) noexcept {
    const auto& e = eq_view_edges();
    return std::sqrt(e[band] * e[band + 1]);
}

void eq_view_update(EditorState& state) {
    std::vector<float>& levels = state.eq_view_levels;
    if (levels.size() != 2 * EQ_VIEW_BANDS) levels.assign(2 * EQ_VIEW_BANDS, EQ_VIEW_START_DB);
    const TakeRecorder& take = *state.shared->take;
    // One position serves both rings, so the two spectra cover the same stretch of the recording.
    const std::uint64_t pos = take.scope_ring_pos.load(std::memory_order_relaxed);
    const float rate = eq_sample_rate(take.sample_rate.load(std::memory_order_relaxed));
    std::array<float, EQ_VIEW_BANDS> before{}, after{};
    magnitude_spectrum(take.scope_before, pos, EQ_VIEW_FFT, rate, eq_view_edges(), before);
    magnitude_spectrum(take.scope_after, pos, EQ_VIEW_FFT, rate, eq_view_edges(), after);
    for (std::size_t k = 0; k < EQ_VIEW_BANDS; ++k) {
        // With a quarter of the gap closed per call, a level at -100 heading for -60 goes to -90,
        // then -82.5.
        levels[k] += (before[k] - levels[k]) * EQ_VIEW_EASE;
        levels[EQ_VIEW_BANDS + k] += (after[k] - levels[EQ_VIEW_BANDS + k]) * EQ_VIEW_EASE;
    }
}

std::array<float, 5> eq_band_changes(std::span<const float> levels) noexcept {
    std::array<float, 5> sum{}, count{};
    if (levels.size() < 2 * EQ_VIEW_BANDS) return sum;
    for (std::size_t l = 0; l < EQ_VIEW_BANDS; ++l) {
        const float b = levels[l], a = levels[EQ_VIEW_BANDS + l];
        // The negated comparison also drops a NaN before-level, which a plain less-than test would
        // let through.
        if (!(b > EQ_VIEW_COUNTED_ABOVE_DB) || !std::isfinite(a)) continue;
        const std::size_t h = band_region(eq_view_centre(l));
        sum[h] += a - b;
        count[h] += 1.0f;
    }
    for (std::size_t h = 0; h < sum.size(); ++h) sum[h] = count[h] > 0.0f ? sum[h] / count[h] : 0.0f;
    return sum;
}

}  // namespace keld
