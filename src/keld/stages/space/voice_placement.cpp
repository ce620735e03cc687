/*
 * Answers questions about a flat stage in -1..1 from tables of outline points: whether a point is
 * inside, where an outside point moves to, and where a voice stands by default. The inside test,
 * the clamp and the default places look their outline up in stage_outline_points, so they agree on
 * a shape's walls. stage_voice_position picks a place by shape and sends it through
 * clamp_to_stage, which asks point_in_stage first. A shape without an outline is bounded by the
 * -1..1 box alone.
 */
#include "keld/stages/space/voice_placement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace keld {
namespace {

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

constexpr std::array<StagePoint, 4> SQUARE{{{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}};
constexpr std::array<StagePoint, 4> RECTANGLE{{{-1, 0.62f}, {1, 0.62f}, {1, -0.62f}, {-1, -0.62f}}};
constexpr std::array<StagePoint, 3> TRIANGLE{{{0, 1}, {0.98f, -0.72f}, {-0.98f, -0.72f}}};
// Outer tips at radius 1, inner corners at 0.46.
constexpr std::array<StagePoint, 10> STAR{{{0, 1},
                                           {0.2704f, 0.3721f},
                                           {0.9511f, 0.309f},
                                           {0.4375f, -0.1421f},
                                           {0.5878f, -0.809f},
                                           {0, -0.46f},
                                           {-0.5878f, -0.809f},
                                           {-0.4375f, -0.1421f},
                                           {-0.9511f, 0.309f},
                                           {-0.2704f, 0.3721f}}};

// 32 points from the top (0, 1) clockwise through (1, 0).
const std::array<StagePoint, 32>& circle_points() noexcept {
    // Built on the first call; static storage keeps the returned spans valid after it.
    static const std::array<StagePoint, 32> points = [] {
        std::array<StagePoint, 32> p{};
        for (std::size_t k = 0; k < p.size(); ++k) {
            const float a = TWO_PI * static_cast<float>(k) / 32.0f;
            p[k] = {std::sin(a), std::cos(a)};
        }
        return p;
    }();
    return points;
}

// Scale for the corners and edge middles: outer ring at 0.75 (0.8 on the star's tips), each
// further ring 45 % further in, never below a fifth.
constexpr float RING_STEP = 0.45f;
// Ring 1 scales by 0.55; ring 2 would come to 0.1, so the floor holds from there on and later
// rings share the places of ring 2.
constexpr float RING_FLOOR = 0.2f;

}  // namespace

std::span<const StagePoint> stage_outline_points(std::uint64_t shape) noexcept {
    switch (shape) {
        case STAGE_CIRCLE:
            return circle_points();
        case STAGE_SQUARE:
            return SQUARE;
        case STAGE_RECTANGLE:
            return RECTANGLE;
        case STAGE_TRIANGLE:
            return TRIANGLE;
        case STAGE_STAR:
            return STAR;
        default:
            return {};
    }
}

bool point_in_stage(std::uint64_t shape, float x, float y) noexcept {
    const auto outline = stage_outline_points(shape);
    if (outline.size() < 3) return true;
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is tested too.
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const StagePoint a = outline[i], b = outline[j];
        // Toggles for each edge that a ray from the point towards +x crosses. The half-open test
        // on y counts a corner once where the outline passes through it, and skips level edges, so
        // b.y - a.y is never zero here. For (0, 0) in the square only the right edge toggles:
        // inside.
        if ((y < a.y) != (y < b.y) && x < (y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

StagePoint clamp_to_stage(std::uint64_t shape, float x, float y) noexcept {
    x = std::clamp(x, -1.0f, 1.0f);
    y = std::clamp(y, -1.0f, 1.0f);
    if (point_in_stage(shape, x, y)) return {x, y};
    const auto outline = stage_outline_points(shape);
    StagePoint best{x, y};
    float best_d2 = INFINITY;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const StagePoint a = outline[i], b = outline[(i + 1) % outline.size()];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float len2 = ex * ex + ey * ey;
        // The projection onto the edge, held to 0..1 so that p stays between the two corners; an
        // edge of no length uses its first corner.
        const float t = len2 > 0.0f ? std::clamp(((x - a.x) * ex + (y - a.y) * ey) / len2, 0.0f, 1.0f) : 0.0f;
        const StagePoint p{a.x + t * ex, a.y + t * ey};
        const float d2 = (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y);
        if (d2 < best_d2) {
            best_d2 = d2;
            best = p;
        }
    }
    // In the square, (2, 0) is first limited to (1, 0), which does not count as inside, and ends
    // at (0.97, 0).
    return {best.x * 0.97f, best.y * 0.97f};
}

StagePointList stage_edge_midpoints(std::span<const StagePoint> outline, std::uint64_t shape) noexcept {
    StagePointList mids;
    if (shape == STAGE_STAR) return mids;
    const std::size_t n = std::min(outline.size(), StagePointList::CAPACITY);
    for (std::size_t k = 1; k <= n; ++k) {
        const StagePoint a = outline[k - 1], b = outline[k % n];
        mids.points[mids.count++] = {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f};
    }
    return mids;
}

StagePosition stage_voice_position(std::uint64_t shape, std::uint64_t index, std::uint64_t count, float x,
                                   std::int32_t height_class) noexcept {
    StagePoint p;
    switch (shape) {
        case STAGE_CIRCLE: {
            // Rotated so that voices spread around the front rather than starting at the top.
            const float theta = (static_cast<float>(index) + 0.5f) /
                                    static_cast<float>(std::max<std::uint64_t>(count, 1)) * TWO_PI -
                                0.47123894f;
            // Voice 0 of 4 gets theta = 0.785 - 0.471 = 0.314 and stands near (0.22, 0.68).
            p = {0.72f * std::sin(theta), 0.72f * std::cos(theta)};
            break;
        }
        case STAGE_RECTANGLE:
            p = {std::clamp(x, -0.9f, 0.9f), 0.38f};
            break;
        case STAGE_SQUARE:
        case STAGE_TRIANGLE:
        case STAGE_STAR: {
            const auto outline = stage_outline_points(shape);
            StagePointList candidates;
            const std::size_t step = shape == STAGE_STAR ? 2 : 1;  // the star: its five tips only
            for (std::size_t i = 0; i < outline.size(); i += step)
                candidates.points[candidates.count++] = outline[i];
            const StagePointList mids = stage_edge_midpoints(outline, shape);
            // Corners go in before edge middles, so the first voices take the corners. The square
            // has 8 places, the triangle 6, the star 5.
            for (const StagePoint m : mids.view()) candidates.points[candidates.count++] = m;
            // Voice 8 on the square returns to corner 0 on ring 1: scale 0.55 * 0.75 = 0.4125, so
            // it stands at (-0.4125, 0.4125).
            const std::uint64_t k = index % candidates.count, ring = index / candidates.count;
            const float scale = std::max(1.0f - RING_STEP * static_cast<float>(ring), RING_FLOOR) *
                                (shape == STAGE_STAR ? 0.8f : 0.75f);
            p = {candidates.points[k].x * scale, candidates.points[k].y * scale};
            break;
        }
        default: {
            // An arc: 0.75 at the centre, 0.35 at the sides.
            const float cx = std::clamp(x, -1.0f, 1.0f);
            p = {cx, (1.0f - std::abs(cx)) * 0.4f + 0.35f};
            break;
        }
    }
    // For finite x the places above already lie inside their outline; the clamp keeps that true if
    // a constant or table changes.
    const StagePoint c = clamp_to_stage(shape, p.x, p.y);
    const float z = height_class > 0 ? 0.3f : height_class < 0 ? -0.2f : 0.0f;
    return {c.x, c.y, z};
}

}  // namespace keld
