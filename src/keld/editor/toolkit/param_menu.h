#pragma once
// Asking for a parameter's context menu (the menu the frame shows for the target left in
// `context_menu_request`): from a control's own right-click, or from a right-click anywhere in a
// control's rectangle that the control itself did not take. [editor-thread], inside an ImGui frame.

#include <cstdint>
#include <optional>
#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// The parameter's position in the editor's parameter list (its host index when the entry there
// is it); none when the list lacks it.
[[nodiscard]] std::optional<std::uint64_t> param_list_position(const EditorState& state,
                                                               const ParamRef& param);

// Makes `param` the menu's target now: its place in the editor's parameter list, the pointer
// ((0, 0) without one) and the frame number. Nothing for a parameter the list lacks.
void request_param_menu(EditorState& state, const ParamRef& param);

// The same when the secondary button was clicked this frame with the pointer inside `rect` and
// over the current window (not covered by another window or a popup).
void note_touched_param(EditorState& state, const ParamRef& param, const ControlRect& rect);

// A control's own right-click (secondary click or long touch in `r`) asks for the menu of the
// parameter `id` names (as find_param finds it).
void param_menu_on_right_click(EditorState& state, const ControlResponse& r, std::string_view id);

}  // namespace keld
