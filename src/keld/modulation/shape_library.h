#pragma once
// Ready-made material of the graph editor: routing response curves, the point lists that stand
// for the built-in LFO shapes, drawn shapes for an LFO's custom wave, and the builders that turn
// a shape formula into points. Built from constant data; every function is pure. [thread-safe]

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "keld/records/mod_config.h"

namespace keld {

// A named point list: a routing curve preset or a drawn shape.
struct CurvePreset {
    std::string_view name;
    std::vector<GPoint> points;
    bool operator==(const CurvePreset&) const = default;
};

// The 11 routing response curves, "Straight" first, in the order the editors offer them.
[[nodiscard]] std::vector<CurvePreset> curve_presets();

// Points standing for LFO shape `shape` (x = position in the cycle, y = level 0..1). Stairs,
// Custom and numbers above 15 give the "4 Steps" staircase.
[[nodiscard]] std::vector<GPoint> lfo_shape_points(std::uint8_t shape);

// (name, lfo_shape_points) for shapes first..end-1; empty when end <= first. Indices below 16.
[[nodiscard]] std::vector<CurvePreset> lfo_shape_library(std::uint8_t first, std::uint8_t end);

// The 21 drawn shapes for an LFO's custom wave, in the order the editors offer them.
[[nodiscard]] std::vector<CurvePreset> drawn_shape_presets();

// The shape name of each index, in order. Indices below 16.
[[nodiscard]] std::vector<std::string_view> shape_name_list(std::span<const std::uint8_t> shapes);

// For i = first..last inclusive: (i/64, level of the shape at min(i/64, 0.9999)).
[[nodiscard]] std::vector<GPoint> sampled_shape_points(std::uint8_t shape, int first, int last);

// `leading`, then two points per step i = first..end-1 of a q-step staircase, (i/q, y) and
// ((i+1)/q, y) at the shape's level in the middle of the step, then `trailing`.
[[nodiscard]] std::vector<GPoint> stepped_shape_points(std::span<const GPoint> leading, std::uint8_t shape,
                                                       int q, int first, int end,
                                                       std::span<const GPoint> trailing);

// `leading`, then a quarter-cycle gate per i = first..end-1 (high for 0.15, low for 0.10), then
// `trailing`.
[[nodiscard]] std::vector<GPoint> gate_shape_points(std::span<const GPoint> leading, int first, int end,
                                                    std::span<const GPoint> trailing);

}  // namespace keld
