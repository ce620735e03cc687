#pragma once
// Layout helpers of the section bodies: a horizontal row whose items are centred on the row's
// height (or aligned to its top), and space in a top-down column. [editor-thread], inside an
// ImGui window.

#include <algorithm>
#include <cmath>
#include <string_view>

#include <imgui.h>

#include "keld/editor/core/control_response.h"

namespace keld {

// Space before the next item of a top-down column (on top of the spacing after the last item).
inline void column_space(float points) {
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points);
}

// w x h points at the layout's cursor, claimed; a button drawn over it takes its place.
inline ControlRect claim_rect(float w, float h) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(w, h));
    return {p.x, p.y, p.x + w, p.y + h};
}

// A horizontal row from the layout's cursor. Centred, each item sits at top + (row height - its
// height) / 2; its height is last frame's (the toolkit's per-id memory), so a new item starts at
// the top; a centred item starts on a whole point. The row is as tall as its tallest item (at least `height`)
// and claims that height.
class Row {
  public:
    Row(std::string_view key, float height, bool centred)
        : key_(combine_id(area_id(), key)),
          start_(ImGui::GetCursorScreenPos()),
          x_(start_.x),
          height_(std::max(height, toolkit_memory().GetFloat(key_, height))),
          min_height_(height),
          centred_(centred) {}
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
    ~Row() {
        toolkit_memory().SetFloat(key_, tallest_);
        ImGui::SetCursorScreenPos(start_);
        ImGui::Dummy(ImVec2(std::max(x_ - start_.x, 1.0f), height_));
    }

    template <class Draw>
    void item(std::string_view key, Draw&& draw) {
        ImGuiStorage& memory = toolkit_memory();
        const ImGuiID id = combine_id(key_, key);
        const float h = memory.GetFloat(id, height_);
        // On a whole point: text inside a group snaps to whole points, so a group placed at a
        // fraction can change its height with its place, and its centred place with its height,
        // frame after frame (which moves the ids of the controls in it and drops their drags).
        const float y = centred_ ? std::round(start_.y + std::max(0.0f, (height_ - h) / 2)) : start_.y;
        ImGui::SetCursorScreenPos(ImVec2(x_, y));
        ImGui::BeginGroup();
        draw();
        ImGui::EndGroup();
        const float drawn = ImGui::GetItemRectSize().y;
        memory.SetFloat(id, drawn);
        tallest_ = std::max(tallest_, drawn);
        x_ = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
    }
    void space(float points) { x_ += points; }

  private:
    ImGuiID key_;
    ImVec2 start_;
    float x_;
    float height_;
    float min_height_;
    float tallest_ = min_height_;
    bool centred_;
};

}  // namespace keld
