#pragma once
// An area of its own over a rectangle of the panel: a child window without scroll bar or
// background, keyed by an id, in which a body lays out its items; the panel's layout cursor is
// put back afterwards. An empty rectangle draws nothing. [editor-thread], inside an ImGui window.

#include <imgui.h>

#include "keld/editor/core/control_response.h"

namespace keld {

template <typename Body>
void child_area(ImGuiID id, const ControlRect& rect, Body&& body) {
    if (rect.width() <= 0.0f || rect.height() <= 0.0f) return;
    const ImVec2 restore = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(rect.x0, rect.y0));
    if (ImGui::BeginChild(id, ImVec2(rect.width(), rect.height()), false,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground))
        body();
    ImGui::EndChild();
    ImGui::SetCursorScreenPos(restore);
}

}  // namespace keld
