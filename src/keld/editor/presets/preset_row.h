#pragma once
// One row of the preset lists (factory presets, user presets, artist profiles): the name over
// its description, filled "Selected" while it is the current preset. [editor-thread], inside an
// ImGui window.

#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// Draws the row over `rect`; hovering writes "name — description" into the hint. True when the
// row was clicked this frame.
bool preset_row_button(const Ui& ui, const ControlRect& rect, std::string_view name,
                       std::string_view description, bool current, EditorState& state);

}  // namespace keld
