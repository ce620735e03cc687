#pragma once
// The EQ tab's body: one plot with the live spectrum of the voice, the summed response of the
// twelve bands with a draggable node per band, the match-EQ preview and the resonance markers;
// the band buttons under it and the band panel's frame to the right.
// [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// Draws the view over `area` and turns drags, double clicks, wheel turns and marker clicks into
// parameter gestures (an undo step at each drag start, double click and marker click).
void eq_node_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area);

}  // namespace keld
