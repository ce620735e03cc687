#pragma once
// The NOTE FEEL buttons under the steps card, paged when the room holds fewer than fifteen.
// [editor-thread], inside the section body's window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// The title, the feel buttons and the page arrows from the steps card's bottom `steps_bottom` to
// the panel's bottom, between the panel's left and right of `panel`.
void note_feel_buttons(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& panel,
                       float steps_bottom);

}  // namespace keld
