#pragma once
// The BOTH / BEFORE / AFTER switch of the views that compare the vocal before and after a
// section (the EQ view, the RACK and FX scopes): three small buttons at the view's top right that
// set the editor state's `visual_view`, with no undo step and no parameter change.
// [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// The switch 2 points below `top`, from 168 to 10 points left of `right`. A click takes effect at
// once, for every view drawn after it in the same frame.
void before_after_toggle(const Ui& ui, EditorState& state, float top, float right);

}  // namespace keld
