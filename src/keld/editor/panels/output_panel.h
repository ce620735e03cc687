#pragma once
// The OUTPUT panel at the end of the chain: Gain, Pan and Mix, the output peak meter with the
// limiter's gain-reduction bar, the pan meter, the LUFS readout, AUTO LOUD / AUTO CENTER, the six
// monitor buttons and the limiter box (power, TP, gain reduction, Drive / Ceiling / Release, the
// clipper row and the LIMIT / PEAK / LUFS meters). It keeps one smoothed pan value in the
// toolkit's memory. [editor-thread], inside an ImGui window, unless marked.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

struct MonitorMode {
    std::uint8_t value;
    std::string_view label, description;
};
// The buttons row by row, left to right.
inline constexpr std::array<MonitorMode, 6> MONITOR_BUTTONS{{
    {2, "L", "left channel only, in both speakers"},
    {0, "STEREO", "normal stereo output"},
    {3, "R", "right channel only, in both speakers"},
    {4, "M", "mid (center) content only"},
    {1, "MONO", "both channels summed to mono (check mono compatibility)"},
    {5, "S", "side (stereo difference) only: hear your width/reverb"},
}};

// [SECTION] Without drawing [thread-safe]

// Where the pan dot heads for: the balance of the two linear peaks, -1 (left) .. 1, 0 while both
// are at or below 0.0001 (and for readings that are not numbers).
[[nodiscard]] float pan_target(float left, float right) noexcept;
// One frame of the pan dot's glide: 15 % of the remaining distance.
[[nodiscard]] float pan_smooth(float s, float target) noexcept;
// "center" within 0.03 of the middle, else "L35" / "R35".
[[nodiscard]] std::string pan_position_text(float s);
// The GR bar's filled fraction: gain reduction / 12 dB within 0 .. 1.
[[nodiscard]] float gr_bar_fraction(float gr_db) noexcept;
// AUTO CENTER's hover line for the lean and the correction (dB) and whether it is on.
[[nodiscard]] std::string auto_center_hint(float lean_db, float correction_db, bool on);
// The text under AUTO CENTER: "L→C 1.2 dB" / "R→C ..." while on and correcting more than 0.05 dB.
[[nodiscard]] std::optional<std::string> auto_center_status(float correction_db, bool on);
// AUTO LOUD's hover line and the text under it (while on and moving more than 0.05 dB).
[[nodiscard]] std::string auto_loud_hint(float gain_db, bool on);
[[nodiscard]] std::optional<std::string> auto_loud_status(float gain_db, bool on);
// The clipper's hover line.
[[nodiscard]] std::string clip_hint(float cut_db, bool on);

// [SECTION] Drawing

void output_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);
// The knob of column 0 (Gain), 1 (Pan) or 2 (Mix) centred in `rect`.
void output_knob_column(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect,
                        int column);
// Drive, Ceiling and Release in three equal columns; returns the bottom of the tallest.
float limiter_knob_row(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);
void limiter_knob_column(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect,
                         int column);
void auto_row(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
