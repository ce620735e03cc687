#pragma once
// The QUICK view: one page of six big knobs that each move a group of parameters away from the
// current sound, AUTO THROW, AUTO KEY, BUILD HOOK and LISTEN & SET, and the controller options;
// drawn in place of the open section while the editor's QUICK flag is set. Also the QUICK / FULL
// toggle of the main frame and the AUTO KEY button that key-detection controls share.
// [editor-thread], inside the main frame's window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// The whole view over `rect`.
void quick_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

// QUICK (or FULL while the view is shown) over `rect`; a click flips the QUICK flag.
void quick_view_toggle(const Ui& ui, EditorState& state, const ControlRect& rect);

// AUTO KEY over `rect`: "autokey" flipped as one undo step and one gesture, and AUTO KEY starts
// over; while on, its hover shows the status line.
void auto_key_button(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
