#pragma once
// Reading drawn curves and LFO shapes. Shared by the audio engine (LFO values, route response
// curves) and the editor's wave and curve views, so both show and play the same thing.
// All functions are pure. [thread-safe]

#include <cstdint>
#include <span>

#include "keld/records/mod_config.h"

namespace keld {

// y of a point curve at x. No points: y = x. One point, or x at or before the first point: the
// first point's y. Else the segment from point k-1 to the first point k whose x is above x (or
// equal to it when that x is 1 or more), bent by point k-1's bend: t^(2^(3 bend)). A vertical
// step (two points at one x below 1) reads its upper segment at that x. Past the last point:
// the last point's y.
[[nodiscard]] float curve_value_at(std::span<const GPoint> points, float x) noexcept;

// A built-in LFO shape at phase x (cycles), -1..1. Random Smooth and Sample & Hold read the
// unwrapped phase, so one song position always gives the same values. Custom (7) and numbers
// above 15 read as Stairs.
[[nodiscard]] float lfo_shape_value(std::uint8_t shape, double x) noexcept;

// An LFO at phase x, -1..1: its shape, or for Custom its drawn points over one cycle (no points
// play a ramp).
[[nodiscard]] float lfo_value(const LfoDef& lfo, double x) noexcept;

// Hash of a segment index into 0..1 (24 bits). Non-integral n is truncated toward zero,
// saturated into the 64-bit range; NaN counts as 0.
[[nodiscard]] float shape_random(double n) noexcept;

// A source value mapped through a response curve drawn over 0..1. Bipolar sources (-1..1) are
// mapped into 0..1 and back. An empty curve passes the value unchanged.
[[nodiscard]] float apply_mod_curve(std::span<const GPoint> curve, std::uint8_t src, float v) noexcept;
[[nodiscard]] inline float apply_mod_curve(const ModRoute& route, float v) noexcept {
    return apply_mod_curve(route.curve, route.src, v);
}

}  // namespace keld
