#pragma once
// Where the automatic motion puts the morph dot for a phase: one of six shapes around a base point,
// or along the recorded path.

#include <cstdint>
#include <span>
#include <tuple>

namespace keld {

// Values of the morph motion parameter "mphmot".
enum MorphMotion : std::uint64_t {
    MORPH_MOTION_OFF = 0,
    MORPH_MOTION_CIRCLE = 1,
    MORPH_MOTION_FIGURE_8 = 2,
    MORPH_MOTION_PING_PONG_LR = 3,
    MORPH_MOTION_PING_PONG_UD = 4,
    MORPH_MOTION_RANDOM_DRIFT = 5,
    MORPH_MOTION_YOUR_PATH = 6,
};

// A point of the recorded path ("morph-path"): x, y in 0 .. 1.
using MorphPathPoint = std::tuple<float, float>;

struct MotionPosition {
    float x = 0.0f, y = 0.0f;  // 0 .. 1 each
};

// Dot position for `phase` (cycles: the whole part counts cycles run, the fraction is the place in
// the cycle) around (base_x, base_y), with radius clamp(size, 0, 1) / 2; "Your Path" follows `path`
// instead (fewer than two points: no motion). Unknown shapes give the base point. Result 0 .. 1 each;
// the same arguments always give the same point. [thread-safe]
MotionPosition morph_motion_position(std::uint64_t shape, double phase, float base_x, float base_y,
                                     float size, std::span<const MorphPathPoint> path) noexcept;

}  // namespace keld
