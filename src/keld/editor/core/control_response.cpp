#include "keld/editor/core/control_response.h"

#include <cmath>
#include <limits>

#include <imgui_internal.h>

#include "platform/input_queue.h"

namespace keld {

namespace {

// Per-id memory key of "a drag of this control is going on".
ImGuiID dragging_key(ImGuiID id) noexcept {
    return combine_id(id, "dragging");
}

}  // namespace

Painter ui_painter(const Ui& ui) {
    return window_painter(ui.fonts);
}

ControlResponse control_response(ImGuiID id, const ControlRect& rect, Sense sense) {
    ImGuiContext& g = *GImGui;
    ControlResponse r;
    r.id = id;
    r.rect = rect;
    const ImRect bb(rect.x0, rect.y0, rect.x1, rect.y1);
    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID drag_key = dragging_key(id);
    const bool was_dragging = memory.GetBool(drag_key, false);

    // Dear ImGui 1.86 keeps an active id alive only when asked (its own ids do it as they are made).
    ImGui::KeepAliveID(id);
    const bool visible = ImGui::ItemAdd(bb, id);
    // A control scrolled out of view still finishes the press or drag it holds.
    if (!visible && g.ActiveId != id && !was_dragging) return r;

    if (sense == Sense::Hover) {
        r.hovered = ImGui::ItemHoverable(bb, id);
        return r;
    }
    bool hovered = false, held = false;
    const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held, ImGuiButtonFlags_MouseButtonLeft);
    r.hovered = hovered;
    r.secondary_clicked = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    r.double_clicked = hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);

    bool dragging = was_dragging;
    if (sense == Sense::ClickAndDrag) {
        if (!dragging && held && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
            // The first frame takes all movement since the press.
            const ImVec2 total = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left);
            r.drag_started = r.dragged = dragging = true;
            r.dx = total.x;
            r.dy = total.y;
        } else if (dragging && held) {
            r.dragged = true;
            r.dx = g.IO.MouseDelta.x;
            r.dy = g.IO.MouseDelta.y;
        } else if (dragging) {
            r.drag_stopped = true;
            dragging = false;
        }
        if (dragging != was_dragging) memory.SetBool(drag_key, dragging);
    }
    // A release that ends a drag is no click.
    r.clicked = pressed && !was_dragging && !r.dragged;
    return r;
}

ControlResponse allocate_response(float w, float h, Sense sense) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 p = window->DC.CursorPos;
    const ImRect bb(p, ImVec2(p.x + w, p.y + h));
    ImGui::ItemSize(bb);
    return control_response(window->GetIDFromRectangle(bb),
                            ControlRect{bb.Min.x, bb.Min.y, bb.Max.x, bb.Max.y}, sense);
}

ControlRect take_rect(float w, float h) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(w, h));
    return {at.x, at.y, at.x + w, at.y + h};
}

void same_row(float space) {
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemSpacing.x + space);
}

void column_space(float points) {
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points);
}

ImGuiID area_id() {
    return ImGui::GetCurrentWindow()->IDStack.back();
}

ImGuiID combine_id(ImGuiID seed, std::string_view text) noexcept {
    // ImHashStr reads `size` bytes; an empty text still changes the seed the same way each time.
    return ImHashStr(text.data(), text.size(), seed);
}

ImGuiID combine_id(ImGuiID seed, std::int32_t number) noexcept {
    return ImHashData(&number, sizeof number, seed);
}

std::int32_t saturating_i32(float value) noexcept {
    if (std::isnan(value)) return 0;
    constexpr float lo = static_cast<float>(std::numeric_limits<std::int32_t>::min());
    constexpr float hi = 2147483520.0f;  // the largest float below 2^31
    if (value <= lo) return std::numeric_limits<std::int32_t>::min();
    if (value >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

ImGuiStorage& toolkit_memory() {
    // Dear ImGui begins its implicit "Debug##Default" window first in every frame and keeps it
    // as long as the context: its storage is context-wide. Between frames the window stack is
    // empty, so the window is looked up by name.
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = g.CurrentWindowStack.Size > 0 ? g.CurrentWindowStack[0].Window
                                                        : ImGui::FindWindowByName("Debug##Default");
    if (window == nullptr) {
        // Before the context's first frame there is nothing to keep anything in.
        static ImGuiStorage scratch;
        scratch.Clear();
        return scratch;
    }
    return window->StateStorage;
}

float wheel_points() {
    return ImGui::GetIO().MouseWheel * platform::WHEEL_NOTCH_POINTS;
}

bool user_acting() {
    const ImGuiIO& io = ImGui::GetIO();
    return ImGui::IsAnyMouseDown() || io.MouseWheel != 0.0f ||
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}

std::string value_text(const ParamRef& param, float normalized, bool with_unit) {
    std::string text = param.param->normalized_to_text(normalized);
    const std::string_view unit = param.param->unit();
    if (!with_unit && !unit.empty() && std::string_view(text).ends_with(unit)) {
        text.resize(text.size() - unit.size());
        while (!text.empty() && text.back() == ' ') text.pop_back();
    }
    return text;
}

}  // namespace keld
