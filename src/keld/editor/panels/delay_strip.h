#pragma once
// The DELAY tab's control groups around the taps timeline: the delay strip across the top (the
// taps' mix and modulation, the GRID dragged taps snap to, the main echo's level, time, feedback,
// tone, ping-pong and ducking) and the tap settings column (LEVEL / PAN / TONE of each tap beside
// its lane). [editor-thread], inside an ImGui window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr std::size_t DELAY_TAP_COUNT = 6;
inline constexpr float TAP_GRID_POPUP_W = 110.0f, TAP_GRID_POPUP_H = 176.0f;

// The strip in a child area over `area` (the top 78 points of the tab body).
void delay_strip_row(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area);
// The strip as one horizontal row at the layout's cursor, items 2 points apart.
void delay_strip(const Ui& ui, HostSetter& setter, EditorState& state);

// "GRID" over a 96 x 24 dropdown showing the chosen grid; its popup lists the seven grids and a
// pick sets `tap_grid` and closes it; a click outside popup and dropdown closes it unchanged.
void tap_grid_picker(const Ui& ui, std::string& hint, std::uint8_t& tap_grid);
// The popup's rows over `popup`, the `current` one lit: the index of a clicked row.
std::optional<std::size_t> tap_grid_popup(const Ui& ui, const ControlRect& popup, std::size_t current);

// 2 points down, then the "Echo Time" arrow picker of "dlydiv".
void echo_time_column(const Ui& ui, HostSetter& setter, EditorState& state);
// 14 points down, the "pp" switch and its "PING-PONG" caption.
void ping_pong_column(const Ui& ui, HostSetter& setter, EditorState& state);

// The LEVEL / PAN / TONE header, then one row per tap, each beside its lane of the timeline
// (`lane_pitch` points apart), in the tap's colour.
void tap_settings_rows(const Ui& ui, HostSetter& setter, EditorState& state, float lane_pitch,
                       std::span<const Rgba, DELAY_TAP_COUNT> colours);
void tap_settings_header(const Ui& ui);
// Tap `tap` (1..6): level, pan and tone side by side, 90 points each, in `colour`; a drag is one
// undo step and one gesture.
void tap_values_row(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t tap, Rgba colour);

// The space between the header and the first row, and between rows: half the lane's room beyond
// a row's 24 points (plus 2), then all of it, each on a 1/32-point grid and never negative.
// [thread-safe]
[[nodiscard]] float tap_rows_first_space(float lane_pitch) noexcept;
[[nodiscard]] float tap_rows_space(float lane_pitch) noexcept;

}  // namespace keld
