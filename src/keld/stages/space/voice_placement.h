#pragma once
// The small virtual stage that harmony and doubler voices stand on: its shapes and outlines, the
// clamp into a shape and the default position of voice n of m. x runs left to right, y back to
// front, z up, each in -1..1.
//
// Pure functions without allocation. [thread-safe]

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace keld {

// Stage shapes, as "hroom" and "droom" number them.
enum StageShape : std::uint64_t {
    STAGE_OFF = 0,
    STAGE_OPEN_SPACE = 1,
    STAGE_CIRCLE = 2,
    STAGE_SQUARE = 3,
    STAGE_RECTANGLE = 4,
    STAGE_TRIANGLE = 5,
    STAGE_STAR = 6,
};

struct StagePoint {
    float x = 0.0f, y = 0.0f;
};

struct StagePosition {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A short list of points with room for the largest outline (the circle's 32).
struct StagePointList {
    static constexpr std::size_t CAPACITY = 32;
    std::array<StagePoint, CAPACITY> points{};
    std::size_t count = 0;

    [[nodiscard]] std::span<const StagePoint> view() const noexcept { return {points.data(), count}; }
};

// The closed outline of a shape, points in order; empty for Off, Open Space and unknown shapes.
// The points are static and live for the whole process.
[[nodiscard]] std::span<const StagePoint> stage_outline_points(std::uint64_t shape) noexcept;

// Even-odd rule; an outline of fewer than 3 points contains every point.
[[nodiscard]] bool point_in_stage(std::uint64_t shape, float x, float y) noexcept;

// x and y limited to -1..1; a point outside the outline moves to the nearest point on it, then
// 3 % towards the centre so it stands inside the wall.
[[nodiscard]] StagePoint clamp_to_stage(std::uint64_t shape, float x, float y) noexcept;

// The middle of every edge of an outline (the closing edge last); none for the star, whose voices
// stand on its tips.
[[nodiscard]] StagePointList stage_edge_midpoints(std::span<const StagePoint> outline,
                                                  std::uint64_t shape) noexcept;

// Default place of voice `index` of `count` (0 counts as 1): on a circle by index, on the
// rectangle's line and the open arc by `x` (-1..1, the voice's pan), on the square, triangle and
// star at the corners and edge middles, inner rings once those are taken. `height_class` above
// 0 lifts the voice (z 0.3), below 0 lowers it (z -0.2).
[[nodiscard]] StagePosition stage_voice_position(std::uint64_t shape, std::uint64_t index,
                                                 std::uint64_t count, float x,
                                                 std::int32_t height_class) noexcept;

}  // namespace keld
