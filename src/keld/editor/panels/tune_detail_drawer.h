#pragma once
// The TUNE tab's detail row, between its knob row and its NOTE MAP: the MIDI TUNE column (MIDI
// TUNE, the notes held at the note input, MIDI OUT), eight small knobs for transitions, vibrato,
// throat and character, and the key column (DETECT KEY with its alternatives, AUTO KEY). It keeps
// no state of its own; DETECT KEY advances only while this row is drawn.
// [editor-thread]; the drawing functions inside an ImGui window.

#include <cstdint>
#include <string>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// "MIDI OUT: OFF" / "VOICE" / "ARP" / "BOTH" of a mode (clamped to 0..3). [thread-safe]
[[nodiscard]] std::string midi_out_label(std::int32_t mode);
// The mode after a click: the clamped mode's successor, BOTH going to OFF. [thread-safe]
[[nodiscard]] std::int32_t midi_out_next(std::int32_t mode) noexcept;
// The hover text, "in key" or "free" by "midikey". [thread-safe]
[[nodiscard]] std::string midi_out_hint(bool in_key);
// A click on MIDI OUT: with Shift "midikey" flips (one gesture, no undo step); otherwise one undo
// step and "midiout" steps on. No Dear ImGui.
void midi_out_clicked(HostSetter& setter, EditorState& state, bool shift);

// The whole row at the layout's cursor, 3 points between items.
void tune_detail_drawer(const Ui& ui, HostSetter& setter, EditorState& state);
void midi_tune_column(const Ui& ui, EditorState& state, HostSetter& setter);
void key_column(const Ui& ui, HostSetter& setter, EditorState& state);

}  // namespace keld
