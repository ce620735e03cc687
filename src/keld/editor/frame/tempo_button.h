#pragma once
// The tempo button of the pitch strip's top line ("120.0 BPM · DAW") and the TEMPO popup it
// opens: DAW or OWN, the own tempo's value box, TAP, ½× and 2×. What the clicks do is in
// tempo_actions.h; nothing here records an undo step except the value box.
// [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

inline constexpr float TEMPO_POPUP_W = 272.0f;
inline constexpr float TEMPO_POPUP_H = 132.0f;
// The popup hangs this far below the button.
inline constexpr float TEMPO_POPUP_DROP = 4.0f;

// The button over `rect` (118 x 16 in the strip): a click opens or closes the popup, which shows
// under it while open and closes on a press anywhere outside it and the button.
void tempo_button(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

// The popup's body with its top-left corner at (x, y), 272 x 132.
void tempo_popup(const Ui& ui, HostSetter& setter, EditorState& state, float x, float y);

// The own tempo's value box, TAP, ½× and 2× from (x, y) left to right, 4 points apart.
void tempo_row(const Ui& ui, HostSetter& setter, EditorState& state, float x, float y);

}  // namespace keld
