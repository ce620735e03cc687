#include "keld/editor/presets/history_page.h"

#include <algorithm>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/scroll_area.h"

namespace keld {
namespace {

constexpr std::string_view SUBTITLE =
    "Newest at the top \u00B7 click any step to hear it \u00B7 every step stays (the last 50 are kept)";
constexpr std::uint8_t PAGE_ROUNDING = 14;
// The rows leave room for the scroll bar and a margin inside the list.
constexpr float ROW_INSET = 20.0f;

}  // namespace

std::optional<std::size_t> history_rows(const Ui& ui, std::span<const HistoryRow> rows,
                                        const ControlRect& canvas, float row_width) {
    const Rgba accent = current_palette()[ACCENT_1];
    const ImGuiID base = combine_id(area_id(), "history_row");
    std::optional<std::size_t> clicked;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const float top = canvas.y0 + HISTORY_ROW_PITCH * static_cast<float>(k);
        const ControlRect rect{canvas.x0, top, canvas.x0 + row_width, top + HISTORY_ROW_H};
        // Keyed by the row's place in the list, not on screen: scrolling keeps a press alive.
        const ImGuiID id = combine_id(base, static_cast<std::int32_t>(k));
        if (themed_button(ui, id, rect, rows[k].text, rows[k].selected, accent).clicked)
            if (const auto target = history_row_target(rows[k])) clicked = target;
    }
    return clicked;
}

void history_page(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    draw_raised_panel(painter, rect, theme[PANELS], PAGE_ROUNDING);
    draw_glow_text(painter, rect.x0 + 18, rect.y0 + 24, {0, 1}, "HISTORY", {FontFamily::Proportional, 20.0f},
                   theme[TEXT]);
    painter_fit_text(painter, rect.x0 + 130, rect.y0 + 25, {0, 1}, SUBTITLE,
                     {FontFamily::Proportional, 11.5f}, theme[TEXT_DIM]);
    if (button_at(ui, {rect.x1 - 100, rect.y0 + 10, rect.x1 - 14, rect.y0 + 38}, "CLOSE", false,
                  theme[ACCENT_1])
            .clicked)
        state.history_open = false;

    const ControlRect list{rect.x0 + 16, rect.y0 + 52, rect.x1 - 16, rect.y1 - 16};
    const std::vector<HistoryRow> rows = history_row_list(state);
    const float content = HISTORY_ROW_PITCH * static_cast<float>(std::max<std::size_t>(rows.size(), 1));
    std::optional<std::size_t> clicked;
    scroll_area_with_max_height(ui, list, content, [&](const Ui& inner, const ControlRect& canvas) {
        clicked = history_rows(inner, rows, canvas, list.width() - ROW_INSET);
    });
    if (state.history.steps.empty())
        painter_fit_text(painter, list.cx(), list.cy(), {1, 1}, HISTORY_EMPTY_TEXT,
                         {FontFamily::Proportional, 13.0f}, theme[TEXT_DIM]);
    if (clicked) undo_redo(state, setter, *clicked);
}

}  // namespace keld
