#pragma once
// A vertical scroll area confined to a rectangle of the panel, around a list body that places
// its rows at fixed positions on a canvas (rectangle width - 10) x content height. The first form
// keys the scroll position by the rectangle; the second by an id salt within the area, so lists
// with one salt share one position (taken over by the others from the next frame) and a salt with
// other formatted values starts at the top. Positions last as long as the ImGui context.
// [editor-thread], inside an ImGui window.

#include <optional>
#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

// An open scroll area: the canvas when the area is visible, and where its position is kept.
struct ScrollArea {
    std::optional<ControlRect> canvas;
    ImGuiID position_key = 0;  // the shared position
    ImGuiID seen_key = 0;      // this area's position at the end of its last frame
    float shared = 0.0f;
};

// Opens the region and its scroll area and reserves the canvas; the body may draw only when there
// is a canvas, and `scroll_area_end` closes either way.
[[nodiscard]] ScrollArea scroll_area_begin(const ControlRect& rect, float content_height,
                                           std::optional<std::string_view> salt);
void scroll_area_end(const ScrollArea& area);

// Runs `body(ui, canvas)` inside the scroll area.
template <typename Body>
void scroll_area_with_max_height(const Ui& ui, const ControlRect& rect, float content_height, Body&& body) {
    const ScrollArea area = scroll_area_begin(rect, content_height, std::nullopt);
    if (area.canvas) body(ui, *area.canvas);
    scroll_area_end(area);
}
template <typename Body>
void scroll_area_with_max_height(const Ui& ui, const ControlRect& rect, float content_height,
                                 std::string_view salt, Body&& body) {
    const ScrollArea area = scroll_area_begin(rect, content_height, salt);
    if (area.canvas) body(ui, *area.canvas);
    scroll_area_end(area);
}

}  // namespace keld
