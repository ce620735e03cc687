#pragma once
// The EQ tab's right-hand panel: the selected band's ON switch and Type, its Freq, Gain and Q,
// its DYNAMIC switch with Threshold and Dyn Range, then the EQ-wide actions (FIND / HIDE
// RESONANCES, LINEAR PHASE or the copies' "zero latency" notice, FLATTEN ALL BANDS) and the
// REFERENCE MATCH heading. `eq_node_view` draws the panel's frame and title and runs it; no other
// caller needs to. [editor-thread], inside an ImGui window.

#include <cstddef>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// The panel for band `band` (0..11) inside `panel` (the frame's rectangle; the controls sit in a
// top-down child area 10 points in from the sides and 30 from the top and bottom). Parameters
// are found in the section shown, so a copy of the EQ edits its own bands.
void eq_band_panel(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t band,
                   const ControlRect& panel);

}  // namespace keld
