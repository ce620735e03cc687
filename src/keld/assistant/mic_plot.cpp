/*
 * Computes the mic modeler's response curve for plotting and caches it. mic_curve_update reduces
 * the settings to a key and, if it differs from the cached one, runs a fresh model over a fixed
 * logarithmic frequency grid. The caller owns the cache, and the grid is shared by all calls.
 */
#include "keld/assistant/mic_plot.h"

#include <algorithm>
#include <cmath>

#include "keld/stages/mic/mic_modeler.h"

namespace keld {

namespace {

constexpr float PLOT_RATE = 48000.0f;

float finite_or_zero(float v) noexcept {
    return std::isfinite(v) ? v : 0.0f;
}

// trunc(10 v), never negative: the key's steps of 0.1 % and 0.1 cm.
std::uint64_t tenths(float v) noexcept {
    // Negative and non-finite values become 0 first, which keeps the conversion to unsigned well
    // defined.
    const double t = std::trunc(10.0 * std::max(finite_or_zero(v), 0.0f));
    return static_cast<std::uint64_t>(t);
}

}  // namespace

std::vector<float> mic_plot_grid(int first, int last) {
    std::vector<float> freqs;
    // Point 0 is 20 Hz, 40 is 200 Hz and 120 is 20 kHz.
    for (int i = first; i <= last; ++i)
        freqs.push_back(static_cast<float>(20.0 * std::pow(10.0, 3.0 * i / MIC_PLOT_LAST_POINT)));
    return freqs;
}

// 50% at 10 cm packs to 500 + 100000 x 100 = 10000500. Amounts of 50.04 and 50.08 share a key, so
// such a move keeps the old curve.
MicCurveKey mic_curve_key(const MicChoice& from, const MicChoice& to, float amount_pct,
                          float distance_cm) noexcept {
    return {from.type,
            from.db,
            from.sw,
            to.type,
            to.db,
            to.sw,
            tenths(amount_pct) + 100000 * tenths(distance_cm)};
}

std::vector<float> mic_curve_values(const MicChoice& from, const MicChoice& to, float amount_pct,
                                    float distance_cm, const std::vector<float>& freqs) {
    MicModeler m = mic_modeler_new(PLOT_RATE);
    m.distance = std::max(finite_or_zero(distance_cm), 0.0f);
    mic_model_process(m, from, to, std::clamp(finite_or_zero(amount_pct) / 100.0f, 0.0f, 1.0f));
    std::vector<float> db;
    db.reserve(freqs.size());
    for (const float f : freqs) db.push_back(mic_curve_at(m, f));
    return db;
}

bool mic_curve_update(MicCurveCache& cache, const MicChoice& from, const MicChoice& to, float amount_pct,
                      float distance_cm) {
    const MicCurveKey key = mic_curve_key(from, to, amount_pct, distance_cm);
    if (key == cache.key && !cache.db.empty()) return false;
    static const std::vector<float> grid = mic_plot_grid(0, MIC_PLOT_LAST_POINT);
    // The key is stored after the curve, so if building throws, the next call tries again.
    cache.db = mic_curve_values(from, to, amount_pct, distance_cm, grid);
    cache.key = key;
    return true;
}

}  // namespace keld
