#include "keld/editor/toolkit/scroll_area.h"

#include <algorithm>

#include <imgui_internal.h>

namespace keld {

namespace {

// The canvas leaves room for the scroll bar.
constexpr float SCROLL_BAR_ROOM = 10.0f;

}  // namespace

ScrollArea scroll_area_begin(const ControlRect& rect, float content_height,
                             std::optional<std::string_view> salt) {
    ImGuiWindow* parent = ImGui::GetCurrentWindow();
    const ImRect bb(rect.x0, rect.y0, rect.x1, rect.y1);
    const ImGuiID child_id = salt ? combine_id(combine_id(area_id(), *salt), saturating_i32(rect.y0))
                                  : parent->GetIDFromRectangle(bb);
    const ImGuiID position_key = salt ? combine_id(area_id(), *salt) : child_id;

    ImGui::SetCursorScreenPos(bb.Min);
    const bool visible = ImGui::BeginChild(child_id, bb.GetSize(), false, ImGuiWindowFlags_None);

    // One position per key: a user's scroll of this area (wheel or bar) becomes the shared one;
    // otherwise this area takes the shared one.
    ImGuiStorage& memory = toolkit_memory();
    ScrollArea area{std::nullopt, position_key, combine_id(child_id, "seen"), 0.0f};
    const float y = ImGui::GetScrollY();
    const float seen = memory.GetFloat(area.seen_key, y);
    area.shared = memory.GetFloat(position_key, y);
    if (y != seen)
        area.shared = y;
    else if (area.shared != y)
        ImGui::SetScrollY(area.shared);
    if (!visible) return area;

    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImRect canvas(p,
                        ImVec2(p.x + bb.GetWidth() - SCROLL_BAR_ROOM, p.y + std::max(content_height, 1.0f)));
    ImGui::ItemSize(canvas);
    ImGui::ItemAdd(canvas, 0);
    area.canvas = ControlRect{canvas.Min.x, canvas.Min.y, canvas.Max.x, canvas.Max.y};
    return area;
}

void scroll_area_end(const ScrollArea& area) {
    ImGuiStorage& memory = toolkit_memory();
    memory.SetFloat(area.seen_key, ImGui::GetScrollY());
    memory.SetFloat(area.position_key, area.shared);
    ImGui::EndChild();
}

}  // namespace keld
