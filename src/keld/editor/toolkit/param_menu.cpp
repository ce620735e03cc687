/*
 * Turns a right-click on a parameter's control into a request in EditorState that names the
 * parameter by its position in the editor's list. Both click checks end in request_param_menu,
 * which looks that position up.
 */
#include "keld/editor/toolkit/param_menu.h"

#include <cstdint>
#include <optional>

#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"

namespace keld {

std::optional<std::uint64_t> param_list_position(const EditorState& state, const ParamRef& param) {
    const auto& entries = state.param_list.entries;
    // The host index is a quick guess, trusted once the entry there proves to be the same
    // parameter; otherwise the whole list is searched.
    if (param.index < entries.size() && entries[param.index].ref == param) return param.index;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].ref == param) return i;
    return std::nullopt;
}

void request_param_menu(EditorState& state, const ParamRef& param) {
    const auto position = param_list_position(state, param);
    if (!position) return;
    const ImVec2 pointer = ImGui::IsMousePosValid() ? ImGui::GetIO().MousePos : v2(0, 0);
    // Overwrites an earlier request, so the last one made in a frame wins.
    state.context_menu_request =
        ContextMenuRequest{*position, pointer.x, pointer.y, state.frame_count, false};
}

void note_touched_param(EditorState& state, const ParamRef& param, const ControlRect& rect) {
    if (!ImGui::IsMouseClicked(ImGuiMouseButton_Right) || !ImGui::IsMousePosValid()) return;
    if (!rect.contains(ImGui::GetIO().MousePos)) return;
    if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) return;
    request_param_menu(state, param);
}

void param_menu_on_right_click(EditorState& state, const ControlResponse& r, std::string_view id) {
    if (!r.secondary_clicked && !r.long_touched) return;
    // An id that find_param does not know leaves any earlier request in place.
    if (const auto ref = find_param(state, id)) request_param_menu(state, *ref);
}

}  // namespace keld
