#pragma once
// What the main frame draws on top of everything after the footer: the floating questions and
// guides that belong to no page. [editor-thread, inside the main frame's window]

#include "keld/editor/core/editor_state.h"

namespace keld {

// The KEEP YOUR CHAIN? question while one is pending, over the window `window`.
void draw_overlays(const Ui& ui, EditorState& state, const ControlRect& window);

}  // namespace keld
