#pragma once
// Where the MIC MODELER window and its parts go, without drawing: the window beside the INPUT
// panel, the tip buttons' widths, and the response plot's mapping of frequency and dB to points.
// [thread-safe]

#include <span>
#include <string_view>
#include <vector>

#include "keld/editor/core/control_response.h"
#include "keld/stages/mic/mic_tips.h"

namespace keld {

inline constexpr float MIC_WINDOW_WIDTH = 620.0f;
inline constexpr float MIC_WINDOW_HEIGHT = 520.0f;
inline constexpr float MIC_PLOT_RANGE_DB = 12.0f;

// The window 10 right of the anchor (the INPUT panel), never past 6 inside the screen's right or
// bottom edge, top-aligned with the anchor and at least 4 below the screen's top.
[[nodiscard]] ControlRect mic_modeler_rect(const ControlRect& anchor, const ControlRect& screen) noexcept;

// 7.2 points per byte of the label, plus 14.
[[nodiscard]] float tip_button_width(std::string_view label) noexcept;
// The tips' buttons in one row from x0 + 132, 24 high from y1 - 80, 8 apart.
[[nodiscard]] std::vector<ControlRect> tip_button_rects(std::span<const MicTip> tips, float x0, float y1);

// A frequency across the plot (20 Hz at the left, 20 kHz at the right) and a dB value up it,
// clamped to +-12 dB, which lands 6 inside the top or bottom edge.
[[nodiscard]] float mic_plot_x(float hz, const ControlRect& plot) noexcept;
[[nodiscard]] float mic_plot_y(float db, const ControlRect& plot) noexcept;
// The curve's screen points.
[[nodiscard]] std::vector<ImVec2> mic_plot_points(std::span<const float> freqs, std::span<const float> dbs,
                                                  const ControlRect& plot);

}  // namespace keld
