/*
 * Turns pointer gestures on a canvas into edits of a curve, a list of points in the unit square in
 * which a point's bend shapes the segment to its right. A grid row first becomes a division count,
 * where 0 means no snapping, and inserting, dragging and painting take that count. Hit tests map
 * points to the canvas and give the index that the edits work on. The edits change the caller's
 * list in place and rely on x never decreasing along it; they keep that order themselves.
 */
#include "keld/modulation/curve_edit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "keld/modulation/mod_shapes.h"
#include "keld/modulation/shape_library.h"

namespace keld {
namespace {

// Also the offset at which painting reads the old curve just outside a painted edge.
constexpr float EDGE = 1e-5f;              // how close to 0 or 1 counts as the end of the cycle
constexpr float POINT_HIT_RADIUS = 10.0f;  // screen points
constexpr float BEND_HIT_RADIUS = 9.0f;
// A drag of 125 points takes a bend from 0 to 1.
constexpr float BEND_PER_POINT = 0.008f;
constexpr int SMOOTH_COLUMNS = 64;
constexpr float SAME_LEVEL = 1e-6f;

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

float distance(PlotPoint a, PlotPoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Copies `points`, dropping a point whose level repeats the two before it on straight segments:
// the last copied point moves to it instead.
std::vector<GPoint> compacted(const std::vector<GPoint>& points) {
    // Two points must stay to hold a flat stretch, so only the third and later ones merge: equal
    // levels at x = 0, 0.25 and 0.5 leave points at 0 and 0.5.
    std::vector<GPoint> out;
    out.reserve(points.size());
    for (const GPoint& p : points) {
        const std::size_t n = out.size();
        if (n >= 2 && std::abs(p.y - out[n - 1].y) <= SAME_LEVEL &&
            std::abs(p.y - out[n - 2].y) <= SAME_LEVEL && std::abs(out[n - 1].bend) <= SAME_LEVEL &&
            std::abs(out[n - 2].bend) <= SAME_LEVEL)
            out[n - 1] = p;
        else
            out.push_back(p);
    }
    return out;
}

}  // namespace

// [SECTION] Grids

int curve_grid_divisions(std::uint8_t grid, bool snap) noexcept {
    if (!snap) return 0;
    // An index past the table takes its last row.
    return CURVE_GRID[std::min<std::size_t>(grid, CURVE_GRID.size() - 1)].divisions;
}

int lfo_grid_divisions(const LfoDef& lfo, std::uint8_t grid, bool snap) noexcept {
    if (!snap) return 0;
    const double row = LFO_GRID[std::min<std::size_t>(grid, LFO_GRID.size() - 1)].beats;
    // An LFO that is not synced has no length in beats, so its cycle counts as 4.
    const double cycle = lfo.sync ? MOD_DIVISIONS[std::min(lfo.div, MOD_DIVISION_MAX)].beats : 4.0;
    // With a cycle of 4 beats and a row of 0.5 this gives 8. The lower limit of 1 keeps a row
    // longer than the cycle from returning 0, which would turn snapping off.
    return static_cast<int>(std::clamp(std::round(cycle / row), 1.0, 256.0));
}

float snap_to_grid(float x, int n) noexcept {
    // Also keeps the division below from dividing by zero. With n = 4, an x of 0.3 becomes 0.25.
    if (n <= 0) return x;
    return std::round(x * static_cast<float>(n)) / static_cast<float>(n);
}

// [SECTION] Working points

std::vector<GPoint> lfo_working_points(const LfoDef& lfo) {
    if (lfo.shape == SHAPE_CUSTOM && lfo.points.size() >= 2) return lfo.points;
    return lfo_shape_points(lfo.shape);
}

std::vector<GPoint> route_working_points(const ModRoute* route) {
    if (route && route->curve.size() >= 2) return route->curve;
    // The straight diagonal stands in for a missing route or one with fewer than two points.
    return {{0, 0, 0}, {1, 1, 0}};
}

std::vector<GPoint> shape_edit_points(std::uint8_t shape) {
    switch (shape) {
        case SHAPE_TRIANGLE:
        case SHAPE_RAMP_UP:
        case SHAPE_RAMP_DOWN:
        case SHAPE_SQUARE:
        case SHAPE_PULSE:
            return lfo_shape_points(shape);
        case SHAPE_STAIRS:
        case SHAPE_SAMPLE_HOLD:
            return stepped_shape_points({}, shape, 4, 0, 4, {});
        case SHAPE_TRIPLET_STEPS:
            return stepped_shape_points({}, shape, 3, 0, 3, {});
        default: {
            // Other shapes are sampled at 33 evenly spaced points, both ends included.
            std::vector<GPoint> points;
            points.reserve(33);
            for (int i = 0; i <= 32; ++i) {
                const float x = static_cast<float>(i) / 32.0f;
                // Levels go from -1..1 to 0..1. The last point sits at x = 1 but is evaluated just
                // inside the cycle.
                points.push_back({x, (lfo_shape_value(shape, std::min(x, 0.99999f)) + 1.0f) / 2.0f, 0});
            }
            return points;
        }
    }
}

std::uint8_t preset_shape_index(std::string_view name) noexcept {
    for (std::size_t i = 0; i < LFO_SHAPE_NAMES.size(); ++i)
        if (i != SHAPE_CUSTOM && LFO_SHAPE_NAMES[i] == name) return static_cast<std::uint8_t>(i);
    // Doubles as the answer for an unknown name, which is why the search skips that entry.
    return SHAPE_CUSTOM;
}

// [SECTION] Hit tests

PlotPoint canvas_point(const PlotRect& canvas, float x, float y) noexcept {
    // Level 0 lies at the bottom edge, so y is flipped.
    return {canvas.left + x * (canvas.right - canvas.left), canvas.bottom - y * (canvas.bottom - canvas.top)};
}

bool has_bend_handle(std::span<const GPoint> points, std::size_t i) noexcept {
    return i + 1 < points.size() && points[i + 1].x - points[i].x >= 0.02f &&
           std::abs(points[i + 1].y - points[i].y) >= 0.01f;
}

PlotPoint bend_handle_point(const PlotRect& canvas, std::span<const GPoint> points, std::size_t i) noexcept {
    // Reads the point after i, so callers check has_bend_handle() first. The handle lies on the
    // curve itself and moves as the bend changes.
    const float x = (points[i].x + points[i + 1].x) / 2.0f;
    return canvas_point(canvas, x, curve_value_at(points, x));
}

std::optional<std::size_t> point_hit(const PlotRect& canvas, std::span<const GPoint> points,
                                     PlotPoint pointer) noexcept {
    std::optional<std::size_t> best;
    // Starts as the hit limit, then holds the nearest distance so far; on a tie the earlier point
    // wins.
    float best_distance = POINT_HIT_RADIUS;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float d = distance(canvas_point(canvas, points[i].x, points[i].y), pointer);
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

std::optional<std::size_t> bend_handle_hit(const PlotRect& canvas, std::span<const GPoint> points,
                                           PlotPoint pointer) noexcept {
    // Takes the first handle in reach, not the nearest.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        if (has_bend_handle(points, i) &&
            distance(bend_handle_point(canvas, points, i), pointer) < BEND_HIT_RADIUS)
            return i;
    return std::nullopt;
}

// [SECTION] Point edits

std::size_t insert_curve_point(std::vector<GPoint>& points, float fx, float fy, int n) {
    const GPoint point{snap_to_grid(clamp01(fx), n), clamp01(fy), 0};
    std::size_t at = points.size();
    // Starting at 1 keeps the first point first. A new point goes after those with the same x: 0.5
    // put into 0, 0.5, 1 lands at index 2.
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].x > point.x) {
            at = i;
            break;
        }
    if (points.empty()) at = 0;
    GPoint inserted = point;
    // Both halves of the split segment carry the bend it had.
    if (at > 0) inserted.bend = points[at - 1].bend;
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), inserted);
    return at;
}

bool delete_middle_point(std::vector<GPoint>& points, std::size_t i) {
    // Written as i + 1 so that an empty list cannot wrap the unsigned size.
    if (i == 0 || i + 1 >= points.size()) return false;
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

void drag_curve_point(std::vector<GPoint>& points, std::size_t i, float fx, float fy, int n, bool free) {
    if (i >= points.size() || !std::isfinite(fx) || !std::isfinite(fy)) return;
    GPoint& p = points[i];
    // The ends move only up and down. A middle point is held between its neighbours after
    // snapping, which keeps the order but may leave it off the grid; sharing a neighbour's x makes
    // a vertical step.
    if (i == 0)
        p.x = 0.0f;
    else if (i + 1 == points.size())
        p.x = 1.0f;
    else
        p.x = std::clamp(free ? fx : snap_to_grid(fx, n), points[i - 1].x, points[i + 1].x);
    p.y = clamp01(fy);
}

void drag_bend(std::vector<GPoint>& points, std::size_t i, float dy) {
    if (!has_bend_handle(points, i) || !std::isfinite(dy)) return;
    // The sign follows the segment's direction: a dy of 50 adds 0.4 on a rising segment and takes
    // 0.4 off a falling one.
    const bool falling = points[i + 1].y < points[i].y;
    const float change = BEND_PER_POINT * dy;
    points[i].bend = std::clamp(points[i].bend + (falling ? -change : change), -1.0f, 1.0f);
}

// [SECTION] Freehand painting

std::optional<GPoint> paint_stroke(std::vector<GPoint>& points, float fx, float fy,
                                   std::optional<GPoint> last, int n) {
    // Keeping the previous position lets the stroke go on from there.
    if (!std::isfinite(fx) || !std::isfinite(fy)) return last;
    const GPoint p{clamp01(fx), clamp01(fy), 0};
    const GPoint q = last.value_or(p);
    const bool stepped = n >= 2;
    const int columns = stepped ? n : SMOOTH_COLUMNS;
    const float width = static_cast<float>(columns);
    const auto column = [&](float x) {
        // Stepped columns are cells, so x = 1 must fall into the last one; smooth columns are the
        // 65 positions 0 to 64.
        return stepped ? std::min(static_cast<int>(std::floor(x * width)), columns - 1)
                       : static_cast<int>(std::round(x * width));
    };
    const int cq = column(q.x), cp = column(p.x);
    const int lo = std::min(cq, cp), hi = std::max(cq, cp);
    // Fills columns the pointer jumped over: from level 0.2 in column 2 to 0.6 in column 4, column
    // 3 gets 0.4. The equal-column case avoids a division by zero.
    const auto level = [&](int c) {
        if (cq == cp) return p.y;
        return q.y + (p.y - q.y) * static_cast<float>(c - cq) / static_cast<float>(cp - cq);
    };

    const std::vector<GPoint> old = points;
    std::vector<GPoint> next = points_left_of(old, static_cast<float>(lo) / width);
    float end = 0.0f;
    if (stepped) {
        const float start = static_cast<float>(lo) / width;
        // Ends the old curve at its own level just left of the paint, so the jump is vertical and
        // not a slope from an earlier point.
        if (start > EDGE) next.push_back({start, curve_value_at(old, start - EDGE), 0});
        for (int c = lo; c <= hi; ++c) {
            const float y = level(c);
            // Two points make each column flat; with n = 4, column 1 runs from 0.25 to 0.5.
            next.push_back({static_cast<float>(c) / width, y, 0});
            next.push_back({std::min(static_cast<float>(c + 1) / width, 1.0f), y, 0});
        }
        end = std::min(static_cast<float>(hi + 1) / width, 1.0f);
        if (end < 1.0f - EDGE) next.push_back({end, curve_value_at(old, end + EDGE), 0});
    } else {
        for (int c = lo; c <= hi; ++c)
            next.push_back({std::min(static_cast<float>(c) / width, 1.0f), level(c), 0});
        end = std::min(static_cast<float>(hi) / width, 1.0f);
    }
    // Old points under the stroke or within EDGE of its end are dropped.
    for (const GPoint& o : old)
        if (o.x > end + EDGE) next.push_back(o);
    // An empty old list reads y = x, so its ends are 0 and 1.
    if (next.front().x > EDGE) next.insert(next.begin(), GPoint{0, curve_value_at(old, 0), 0});
    if (next.back().x < 1.0f - EDGE) next.push_back({1, curve_value_at(old, 1), 0});
    points = compacted(next);
    // Passed back as `last`, this joins the next call to the stroke.
    return p;
}

}  // namespace keld
