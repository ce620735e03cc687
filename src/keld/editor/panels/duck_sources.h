#pragma once
// The ducking source row the DELAY and REVERB tabs share: VOCAL and BEAT toggles over the three
// source switches ("duckoff", "ducksc", "duckboth"), the ducking amount raised to 50 % when a
// source is switched on at 0 %, and the routing advice while no beat reaches the sidechain.
// [editor-thread]; the drawing functions inside an ImGui window.

#include <string>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr double BEAT_PRESENT_SECONDS = 2.0;

// The sources the three switches stand for: VOCAL while "duckoff" is off and "ducksc" off or
// "duckboth" on; BEAT while "duckoff" is off and "ducksc" on.
struct DuckSources {
    bool vocal = false;
    bool beat = false;
    bool operator==(const DuckSources&) const = default;
};
[[nodiscard]] DuckSources duck_sources(const EditorState& state);
// Writes the choice back, one gesture per switch and no undo step: neither source sets only
// "duckoff"; otherwise "duckoff" off, "ducksc" = beat, "duckboth" = both, and an `amount` below
// 1 % goes to 50 % with an assistant line saying so.
void set_duck_sources(EditorState& state, HostSetter& setter, const ParamRef& amount, bool vocal, bool beat);
// Marks `last_beat_seen` when the sidechain is connected and its ring holds a value above 0.0001;
// true while the last such value is less than 2 s old.
bool beat_present(EditorState& state, double now) noexcept;
// The hover lines of the two buttons, with the amount in percent.
[[nodiscard]] std::string vocal_duck_hint(bool on, float amount_percent);
[[nodiscard]] std::string beat_duck_hint(bool on, float amount_percent, bool beat_heard);

// The row: `top_space` points down, "DUCK" and the two buttons. `now` is the input clock (s).
void sidechain_hint(const Ui& ui, HostSetter& setter, EditorState& state, float top_space, double now);
// "DUCK" and the buttons at the layout's cursor, 3 points apart.
void duck_source_row(const Ui& ui, HostSetter& setter, EditorState& state, bool beat_heard);
// VOCAL (52 x 24, lit in Accent 2) and BEAT (46 x 24, lit in Accent 3) on one line.
void duck_source_buttons(const Ui& ui, HostSetter& setter, EditorState& state, bool beat_heard);

}  // namespace keld
