#pragma once
// The MACROS page: a cell per macro with its name, LINK A CONTROL and its targets' FROM and TO,
// CLOSE and DEFAULTS. It edits a padded copy of the stored list for the frame and writes it back
// only when something changed. [editor-thread], inside an ImGui window.

#include <cstddef>
#include <optional>

#include "keld/editor/core/control_response.h"
#include "keld/records/macro_def.h"

namespace keld {

struct EditorState;

// What one cell asks of the page: its LINK button was pressed, or target `remove` goes.
struct MacroCellEvents {
    bool link = false;
    std::optional<std::size_t> remove;
};

// The page in `rect`.
void macro_editor(const Ui& ui, EditorState& state, const ControlRect& rect);

// One cell's contents in `rect` (already inset) for macro `index` of the working copy.
void macro_editor_cell(const Ui& ui, EditorState& state, std::size_t index, MacroDef& def,
                       const ControlRect& rect, MacroCellEvents& events);
// The targets of one macro: a name row and a range row per target that names a parameter.
void macro_target_list(const Ui& ui, EditorState& state, MacroDef& def, float width, MacroCellEvents& events);
// The target's display name and its "x".
void macro_target_name_row(const Ui& ui, std::string_view name, std::size_t k, float width,
                           MacroCellEvents& events);
// FROM and TO, each kept within the parameter's range.
void macro_target_range(const Ui& ui, MacroTarget& target, const fw::Param& param, float width);

}  // namespace keld
