/*
 * Computes the geometry of the microphone window from plain rectangles and numbers, with no stored
 * state. One part places the window beside its anchor and lays out the tip buttons along its
 * bottom; the other maps frequency and dB to screen points, which mic_plot_points combines into a
 * curve.
 */
#include "keld/editor/panels/mic_modeler_layout.h"

#include <algorithm>
#include <cmath>

namespace keld {

namespace {

constexpr float GAP_BESIDE = 10.0f, EDGE_GAP = 6.0f, TOP_GAP = 4.0f;
constexpr float TIP_POINTS_PER_BYTE = 7.2f, TIP_PADDING = 14.0f, TIP_SPACING = 8.0f;
constexpr float TIPS_LEFT = 132.0f, TIPS_TOP_UP = 80.0f, TIP_HEIGHT = 24.0f;
constexpr float PLOT_MIN_HZ = 20.0f, PLOT_DECADES = 3.0f, PLOT_EDGE = 6.0f;

}  // namespace

ControlRect mic_modeler_rect(const ControlRect& anchor, const ControlRect& screen) noexcept {
    const float x = std::min(anchor.x1 + GAP_BESIDE, screen.x1 - MIC_WINDOW_WIDTH - EDGE_GAP);
    // The top limit is applied last and wins: on a screen 500 high starting at 0, y becomes 4 and
    // the window runs over the bottom edge.
    const float y =
        std::max(std::min(anchor.y0, screen.y1 - MIC_WINDOW_HEIGHT - EDGE_GAP), screen.y0 + TOP_GAP);
    return {x, y, x + MIC_WINDOW_WIDTH, y + MIC_WINDOW_HEIGHT};
}

float tip_button_width(std::string_view label) noexcept {
    return TIP_POINTS_PER_BYTE * static_cast<float>(label.size()) + TIP_PADDING;
}

std::vector<ControlRect> tip_button_rects(std::span<const MicTip> tips, float x0, float y1) {
    std::vector<ControlRect> rects;
    float x = x0 + TIPS_LEFT;
    for (const MicTip& tip : tips) {
        const float w = tip_button_width(tip.title);
        rects.push_back({x, y1 - TIPS_TOP_UP, x + w, y1 - TIPS_TOP_UP + TIP_HEIGHT});
        x += w + TIP_SPACING;
    }
    return rects;
}

float mic_plot_x(float hz, const ControlRect& plot) noexcept {
    // Logarithmic: 1000 Hz lies log10(50) / 3 = 0.57 of the way across. hz must be above 0.
    return plot.x0 + std::log10(hz / PLOT_MIN_HZ) / PLOT_DECADES * plot.width();
}

float mic_plot_y(float db, const ControlRect& plot) noexcept {
    // Non-finite values are drawn on the 0 dB line.
    const float v = std::isfinite(db) ? std::clamp(db, -MIC_PLOT_RANGE_DB, MIC_PLOT_RANGE_DB) : 0.0f;
    return plot.cy() - v / MIC_PLOT_RANGE_DB * (plot.height() / 2 - PLOT_EDGE);
}

std::vector<ImVec2> mic_plot_points(std::span<const float> freqs, std::span<const float> dbs,
                                    const ControlRect& plot) {
    std::vector<ImVec2> points;
    const std::size_t n = std::min(freqs.size(), dbs.size());
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        points.emplace_back(mic_plot_x(freqs[i], plot), mic_plot_y(dbs[i], plot));
    return points;
}

}  // namespace keld
