/*
 * Turns LFO waves and response curves into screen points: each function samples a value per step
 * through the shape and curve readers, then maps it into the rect. Nothing is kept between calls,
 * and a last below first gives an empty list.
 */
#include "keld/modulation/mod_plot.h"

#include <algorithm>

#include "keld/modulation/mod_shapes.h"

namespace keld {

namespace {
constexpr int WAVE_DIVISIONS = 120;
constexpr float WAVE_HALF_HEIGHT = 0.42f;  // leaves a margin of 0.08 of the height
}  // namespace

std::vector<PlotPoint> lfo_wave_points(const LfoDef& lfo, PlotRect rect, int first, int last) {
    std::vector<PlotPoint> points;
    const float middle = (rect.top + rect.bottom) * 0.5f;
    for (int i = first; i <= last; ++i) {
        const float a = static_cast<float>(i) / WAVE_DIVISIONS;
        const float v =
            lfo_value(lfo, static_cast<double>(lfo.phase) + static_cast<double>(i) / WAVE_DIVISIONS);
        // Subtracted because y grows down: in a rect from 0 to 100 a value of 1 lands at 8 and -1
        // at 92.
        points.push_back({rect.left + (rect.right - rect.left) * a,
                          middle - WAVE_HALF_HEIGHT * (rect.bottom - rect.top) * v});
    }
    return points;
}

std::vector<PlotPoint> curve_preview_points(std::optional<std::uint8_t> shape, std::span<const GPoint> curve,
                                            PlotRect rect, int first, int last, int n) {
    std::vector<PlotPoint> points;
    const float width = rect.right - rect.left;
    const float height = rect.bottom - rect.top;
    // An n of 0 or less counts as 1, which keeps the division below away from zero.
    const float divisions = static_cast<float>(std::max(n, 1));
    for (int i = first; i <= last; ++i) {
        const float a = static_cast<float>(i) / divisions;
        // the shape is read just before the end so that a full cycle does not wrap back to its start
        const float y =
            shape ? (lfo_shape_value(*shape, std::min(a, 0.99999f)) + 1.0f) * 0.5f : curve_value_at(curve, a);
        points.push_back({rect.left + a * width, rect.bottom - y * height});
    }
    return points;
}

}  // namespace keld
