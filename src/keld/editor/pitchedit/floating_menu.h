#pragma once
// A menu of the PITCH EDIT tab in a window of its own over `box`, drawn in front of the panel.
// [editor-thread], inside an ImGui frame.

#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/vec2.h"

namespace keld {

template <class Body>
void floating_menu(const char* name, const ControlRect& box, Body&& body) {
    ImGui::SetNextWindowPos(v2(box.x0, box.y0));
    ImGui::SetNextWindowSize(v2(box.width(), box.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin(name, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::PopStyleVar(2);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    body();
    ImGui::End();
}

}  // namespace keld
