#pragma once
// The middle area: the first open page by the page order, or the full view (pitch strip, scene
// and page bar, QUICK / FULL, section tabs, then the open section or the QUICK view), each drawn
// under its page key. [editor-thread, inside the main frame's window]

#include "keld/editor/core/editor_state.h"

namespace keld {

// Resolves the page flags and draws what they select in `middle`; stores the full view's
// rectangles when it is drawn. Raises the CPU probe. The page key is 0 again on return.
void draw_middle_area(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& middle);

}  // namespace keld
