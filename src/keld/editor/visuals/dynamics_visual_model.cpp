/*
 * Holds the arithmetic behind the dynamics plots: curves and series become points, and readings
 * become text. Most functions depend on their arguments alone and write into spans or return
 * values. For the SMOOTH plot, smooth_cut_curve computes the present cut and smooth_hold_update
 * then folds it into a hold that the caller keeps between frames. The summary feeds both text
 * functions, which share one threshold and so switch to their idle texts at the same depth.
 */
#include "keld/editor/visuals/dynamics_visual_model.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace keld {

namespace {

// Applied once per update, so the speed follows the frame rate: at 60 updates a second the hold
// falls 6 dB a second.
constexpr float HOLD_FALL_DB = 0.1f;
constexpr float REGION_WORKING_DB = 0.01f;  // shallower regions add nothing to the cut
constexpr float REGION_SHOWN_DB = 0.5f;     // deeper regions count as working in the readings
constexpr float CUT_MODE_Q = 4.5f, SMOOTH_MODE_Q = 2.0f;

// A missing reading counts as silence, and the 1e-6 floor puts silence at -120 dB instead of minus
// infinity.
float series_db(float v) noexcept {
    return 20.0f * std::log10(std::max(std::isnan(v) ? 0.0f : v, 1e-6f));
}

}  // namespace

float transfer_out_db(float in_db, float threshold_db, float ratio) noexcept {
    if (in_db < threshold_db) return in_db;
    // With a threshold of -20 dB and ratio 4, an input of -10 dB gives -20 + 10 / 4 = -17.5 dB.
    return threshold_db + (in_db - threshold_db) / std::max(ratio, 1.0f);
}

std::array<ImVec2, TRANSFER_POINTS> transfer_curve_points(const ControlRect& square, float threshold_db,
                                                          float ratio) noexcept {
    std::array<ImVec2, TRANSFER_POINTS> pts{};
    const float side = square.width();
    for (std::size_t i = 0; i < TRANSFER_POINTS; ++i) {
        const float in = DYNAMICS_FLOOR_DB + static_cast<float>(i);
        const float out = transfer_out_db(in, threshold_db, ratio);
        // Only the output is clamped; the input runs from -60 to 0 by construction and always
        // stays within the square.
        pts[i] = {square.x0 + (in + 60.0f) / 60.0f * side,
                  square.y1 - std::clamp((out + 60.0f) / 60.0f, 0.0f, 1.0f) * side};
    }
    return pts;
}

void level_to_db_points(std::span<const float> series, const ControlRect& plot,
                        std::span<ImVec2> out) noexcept {
    const std::size_t n = std::min(series.size(), out.size());
    for (std::size_t i = 0; i < n; ++i)
        out[i] = {plot.x0 + static_cast<float>(i),
                  plot.y1 - std::clamp((series_db(series[i]) + 60.0f) / 60.0f, 0.0f, 1.0f) * plot.height()};
}

// Unlike in level_to_db_points, a NaN goes through the clamp into the point's y, so the gap is
// still there for the drawing code.
void depth_points(std::span<const float> series, const ControlRect& plot, std::span<ImVec2> out) noexcept {
    const std::size_t n = std::min(series.size(), out.size());
    for (std::size_t i = 0; i < n; ++i)
        out[i] = {plot.x0 + static_cast<float>(i),
                  plot.y0 + std::clamp(series[i] / SMOOTH_DEPTH_DB, 0.0f, 1.0f) * plot.height()};
}

SmoothEdges smooth_band_edges(float xlo_hz, float xhi_hz) noexcept {
    const auto keep = [](float f) {
        return std::isnan(f) ? SMOOTH_LOW_EDGE_HZ : std::clamp(f, SMOOTH_LOW_EDGE_HZ, SMOOTH_HIGH_EDGE_HZ);
    };
    // The upper crossover is raised before it is clamped: 400 and 450 Hz give 400 and 500 Hz.
    return {{SMOOTH_LOW_EDGE_HZ, keep(xlo_hz), keep(std::max(xhi_hz, 1.25f * xlo_hz)), SMOOTH_HIGH_EDGE_HZ}};
}

void smooth_cut_curve(const SmoothRegions& regions, bool cut_mode, std::span<float> out) noexcept {
    const float q = cut_mode ? CUT_MODE_Q : SMOOTH_MODE_Q;
    const std::size_t n = out.size(), count = std::min(regions.centres_hz.size(), regions.depths_db.size());
    for (std::size_t i = 0; i < n; ++i) {
        // A single point would divide by zero, so it is placed at 20 Hz.
        const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        const float f = 20.0f * std::pow(1000.0f, t);
        float cut = 0.0f;
        for (std::size_t r = 0; r < count; ++r) {
            const float fc = regions.centres_hz[r], d = regions.depths_db[r];
            // The negated comparisons also reject NaN, and a centre of zero must not reach the
            // division below.
            if (!(fc > 0.0f) || !(d > REGION_WORKING_DB)) continue;
            // k is 0 at the centre, where the full depth applies. One octave away with q = 2 it is
            // 1.5 * 2 = 3, leaving a tenth of the depth.
            const float k = (f / fc - fc / f) * q;
            cut += d / (1.0f + k * k);
        }
        out[i] = cut;
    }
}

void smooth_hold_update(std::vector<float>& hold, std::span<const float> cut) {
    if (hold.size() != cut.size()) hold.assign(cut.size(), 0.0f);
    for (std::size_t i = 0; i < cut.size(); ++i) {
        const float fallen = hold[i] - HOLD_FALL_DB;
        // A hold of 6.0 over a cut of 5.0 becomes 5.9. A NaN cut fails the comparison, so the hold
        // just goes on falling.
        hold[i] = cut[i] > fallen ? cut[i] : fallen;
    }
}

SmoothSummary smooth_summary(const SmoothRegions& regions) noexcept {
    SmoothSummary s;
    const std::size_t count = std::min(regions.centres_hz.size(), regions.depths_db.size());
    for (std::size_t r = 0; r < count; ++r) {
        const float d = regions.depths_db[r];
        // The strict comparison keeps the first of equal depths and passes over NaN; with no
        // positive depth the summary stays at zero.
        if (d > s.depth_db) {
            s.depth_db = d;
            s.centre_hz = regions.centres_hz[r];
        }
        s.working += d > REGION_SHOWN_DB;
    }
    return s;
}

std::string smooth_deepest_text(const SmoothSummary& s) {
    return s.depth_db > REGION_SHOWN_DB ? fmt::format("-{:.1f} dB", s.depth_db) : std::string{"none"};
}

std::string smooth_at_text(const SmoothSummary& s) {
    if (!(s.depth_db > REGION_SHOWN_DB) || !std::isfinite(s.centre_hz)) return "-";
    // The unit is chosen before rounding, so 999.7 reads "1000 Hz" and not "1.0 kHz".
    return s.centre_hz < 1000.0f ? fmt::format("{:.0f} Hz", s.centre_hz)
                                 : fmt::format("{:.1f} kHz", s.centre_hz / 1000.0f);
}

std::string reduction_text(float db) {
    const float size = std::isnan(db) ? 0.0f : std::fabs(db);
    // The sign of the input does not matter. Sizes that would round to zero get a fixed text,
    // which avoids "-0.0 dB".
    return size < 0.05f ? std::string{"0.0 dB"} : fmt::format("-{:.1f} dB", size);
}

}  // namespace keld
