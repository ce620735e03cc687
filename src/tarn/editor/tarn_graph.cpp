#include "tarn/editor/tarn_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "tarn/correction_filter.h"

namespace tarn {

namespace {

constexpr float GRAPH_MARGIN_X = 8.0f;
constexpr float GRAPH_MARGIN_Y = 10.0f;
constexpr float GRAPH_RANGE_DB = 15.0f;
constexpr float LOGO_HALF_WIDTH = 22.0f;

float curve_hz(std::size_t j) noexcept {
    return 20.0f * std::exp2(static_cast<float>(j) / 12.0f);
}

// Float to integer as a cast that saturates: NaN gives 0, out-of-range values the nearest bound.
template <typename Int>
Int saturate(float v) noexcept {
    if (std::isnan(v)) return 0;
    constexpr auto lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr auto hi = static_cast<double>(std::numeric_limits<Int>::max());
    return static_cast<Int>(std::clamp(std::trunc(static_cast<double>(v)), lo, hi));
}

}  // namespace

float tarn_graph_x(const Rect& g, float hz) noexcept {
    return g.left + GRAPH_MARGIN_X + (g.width() - 2.0f * GRAPH_MARGIN_X) * std::log10(hz / 20.0f) / 3.0f;
}

float tarn_graph_y(const Rect& g, float db) noexcept {
    const float v = std::clamp(db, -GRAPH_RANGE_DB, GRAPH_RANGE_DB);
    return g.centre().y - v / GRAPH_RANGE_DB * (g.height() * 0.5f - GRAPH_MARGIN_Y);
}

Point tarn_logo_points(Point centre, std::size_t step) noexcept {
    const float t = 2.0f * std::numbers::pi_v<float> * static_cast<float>(step) / 160.0f;
    const float w = 1.0f + 0.08f * std::sin(18.0f * t);
    const float s = std::sin(t), c = std::cos(t);
    const float d = 1.0f + s * s;
    return {centre.x + LOGO_HALF_WIDTH * c / d * w, centre.y + LOGO_HALF_WIDTH * s * c / d * w};
}

std::array<Point, LOGO_POINTS> logo_outline(Point centre) noexcept {
    std::array<Point, LOGO_POINTS> points{};
    for (std::size_t i = 0; i < LOGO_POINTS; ++i) points[i] = tarn_logo_points(centre, i);
    points.back() = points.front();  // closes exactly, whatever sin(2 pi) rounds to
    return points;
}

std::array<Point, HEADPHONE_POINTS> headphone_curve_points(const Rect& g,
                                                           const HeadphoneModel& row) noexcept {
    std::array<Point, HEADPHONE_POINTS> points{};
    for (std::size_t i = 0; i < HEADPHONE_POINTS; ++i) {
        const float hz = headphone_point_hz(i);
        points[i] = {tarn_graph_x(g, hz), tarn_graph_y(g, -static_cast<float>(row.gains[i]) / 10.0f)};
    }
    return points;
}

std::array<Point, CURVE_POINTS> correction_curve_points(const Rect& g,
                                                        std::span<const float> values) noexcept {
    std::array<Point, CURVE_POINTS> points{};
    for (std::size_t j = 0; j < CURVE_POINTS && j < values.size(); ++j)
        points[j] = {tarn_graph_x(g, curve_hz(j)), tarn_graph_y(g, values[j])};
    return points;
}

std::uint32_t curve_key(float amount_percent, float tilt_db_per_octave) noexcept {
    const auto amount = saturate<std::uint32_t>(10.0f * amount_percent);
    const auto tilt = static_cast<std::uint32_t>(saturate<std::int32_t>(100.0f * tilt_db_per_octave));
    return amount ^ (tilt << 16);
}

bool refresh_curve_cache(CurveCache& cache, std::int32_t hp, float amount_percent, float tilt) noexcept {
    const std::uint32_t key = curve_key(amount_percent, tilt);
    if (hp == cache.model && key == cache.curve_key) return false;
    CorrectionFilter filter;
    correction_filter_reset(filter, 48000.0f);
    fit_correction(filter, static_cast<std::uint64_t>(std::max(hp, 0)), amount_percent / 100.0f, tilt);
    for (std::size_t j = 0; j < CURVE_POINTS; ++j) cache.curve[j] = cascade_response_db(filter, curve_hz(j));
    cache.model = hp;
    cache.curve_key = key;
    return true;
}

}  // namespace tarn
