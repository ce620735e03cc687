#include "keld/editor/visuals/before_after_toggle.h"

#include <array>
#include <string_view>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/vec2.h"

namespace keld {

namespace {

constexpr std::array<std::string_view, 3> LABELS{"BOTH", "BEFORE", "AFTER"};
constexpr float BUTTON_W = 50.0f, BUTTON_H = 15.0f, PITCH = 54.0f, FROM_RIGHT = 168.0f;
constexpr std::string_view HINT = "Show the vocal before this section, after it, or both";

}  // namespace

void before_after_toggle(const Ui& ui, EditorState& state, float top, float right) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const ImGuiID base = combine_id(area_id(), "vview");
    for (std::size_t i = 0; i < LABELS.size(); ++i) {
        const float x = right - FROM_RIGHT + PITCH * static_cast<float>(i);
        const ControlRect r{x, top + 2, x + BUTTON_W, top + 2 + BUTTON_H};
        const ControlResponse resp =
            control_response(combine_id(base, static_cast<std::int32_t>(i)), r, Sense::Click);
        if (resp.clicked) state.visual_view = static_cast<VisualView>(i);
        const bool selected = static_cast<std::size_t>(state.visual_view) == i;
        painter.draw_list->AddRectFilled(
            v2(r.x0, r.y0), v2(r.x1, r.y1),
            im_color(selected ? with_alpha(theme[ACCENT_1], 70) : with_alpha(theme[EDGES], 40)), 4.0f);
        painter_fit_text(painter, r.cx(), r.cy(), {1, 1}, LABELS[i], {FontFamily::Proportional, 8.5f},
                         selected ? theme[TEXT] : theme[TEXT_DIM]);
        if (resp.hovered) state.hint = HINT;
    }
}

}  // namespace keld
