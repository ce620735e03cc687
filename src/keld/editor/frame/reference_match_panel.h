#pragma once
// The REFERENCE MATCH tab of the MATCH page: the three steps (reference, your vocal, match), the
// status box, the comparison plot of both voices and the Match EQ, the Match EQ switch, FLAT,
// Match Amount and the twelve band faders. What it does lives in reference_match_model.h.
// [editor-thread], inside an ImGui window.

#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
struct Painter;

// A numbered step: the number in a circle of radius 9 centred at (x + 9, y), in "Accent 1" when
// done, else "Text (dim)"; the title at (x + 26, y), vertically centred.
void step_badge(const Painter& painter, float x, float y, std::string_view number, std::string_view title,
                bool done);

// Draws the tab into `rect` (the MATCH page's body) and carries out its clicks.
void reference_match_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
