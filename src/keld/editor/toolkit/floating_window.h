#pragma once
// A popup in a window of its own over `box`: no padding, border or background of its own (the body
// draws them), kept in front of the editor's panels while it is open. [editor-thread], inside an
// ImGui frame.

#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/vec2.h"

namespace keld {

template <class Body>
void floating_window(const char* name, const ControlRect& box, Body&& body) {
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
