#pragma once
// The bar along the editor's bottom while a macro links with its page closed: which macro links,
// a pulsing outline in its colour and CANCEL; Escape also ends linking. Both reopen the MACROS
// page. [editor-thread], inside an ImGui frame, after the page area.

#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// Called every frame over the editor's `window`; draws only while it has something to say.
void macro_assign_overlay(const Ui& ui, EditorState& state, const ControlRect& window);

// The bar itself in `rect` for the macro named `name` with index `index`; true when CANCEL was
// clicked.
bool macro_linking_bar(const Ui& ui, EditorState& state, const ControlRect& rect, std::size_t index,
                       std::string_view name);

}  // namespace keld
