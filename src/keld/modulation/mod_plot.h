#pragma once
// Screen points of the LFO wave views and the routing curve preview, computed with the same
// shape and curve reading the audio side plays. No drawing here: the editor strokes the points.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "keld/records/mod_config.h"

namespace keld {

struct PlotRect {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;  // screen units, y grows down
};

struct PlotPoint {
    float x = 0.0f, y = 0.0f;
    bool operator==(const PlotPoint&) const = default;
};

// One cycle of the LFO from its phase offset, sampled at i/120 for i = first..last inclusive
// (0..120 for the whole cycle), the wave filling 0.84 of the height around the middle.
// [editor-thread]
[[nodiscard]] std::vector<PlotPoint> lfo_wave_points(const LfoDef& lfo, PlotRect rect, int first, int last);

// The preview of a response curve at a = i/n for i = first..last inclusive: the built-in LFO
// shape `shape` when given, else the drawn `curve` (empty = straight). [editor-thread]
[[nodiscard]] std::vector<PlotPoint> curve_preview_points(std::optional<std::uint8_t> shape,
                                                          std::span<const GPoint> curve, PlotRect rect,
                                                          int first, int last, int n);

}  // namespace keld
