#pragma once
// The TONE tab's body: SATURATION (Type A, Saturation, Type B, Blend A ↔ B, the exciter) and the
// SWEETENING EQ (Warmth, Presence, Air, Tilt). A Type B picked while the blend is below 1 % moves
// the blend to 50 % so the new type is heard. [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// Both headed rows from the layout's cursor.
void tone_drawer(const Ui& ui, HostSetter& setter, EditorState& state);
// Type A, Saturation, Type B, Blend, 18 points, Exciter and Exciter Freq.
void saturation_row(const Ui& ui, HostSetter& setter, EditorState& state);
// Warmth, Presence, Air, 18 points, Tilt.
void sweetening_eq_row(const Ui& ui, HostSetter& setter, EditorState& state);

}  // namespace keld
