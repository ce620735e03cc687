#pragma once
// The TUNE tab's NOTE MAP: a one-octave keyboard showing what the tuner does with each pitch
// class (snap, off, bypass), the note the voice is tuned to and the note sung, with buttons for
// all notes, back to key + scale and clearing bypass. A key click makes the map the custom scale.
// [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr float NOTE_MAP_HEIGHT = 128.0f;
inline constexpr float NOTE_MAP_MIN_WIDTH = 798.0f;  // narrower hides part of the buttons

// Draws the panel into the next 128 points at the layout's cursor, the full available width, and
// applies this frame's clicks.
void note_map_panel(const Ui& ui, HostSetter& setter, EditorState& state);

}  // namespace keld
