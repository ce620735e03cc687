/*
 * Draws the panel and rows of the right-click popups and turns clicks into actions or a picked
 * index. Both row functions walk down from a fixed top offset and pass each row to menu_row, which
 * handles hover, highlight, text and the enabled test. context_menu_action_row expects its frame
 * to be drawn beforehand, while context_menu_item_row draws its own. Results go into the caller's
 * references, which keep their old values when nothing happens.
 */
#include "keld/editor/toolkit/menu_rows.h"

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "keld/editor/core/palette.h"
#include "keld/editor/core/vec2.h"

namespace keld {

namespace {

constexpr std::uint8_t SHADOW_ALPHA = 120;
constexpr std::uint8_t OUTLINE_ALPHA = 180;
constexpr std::uint8_t HIGHLIGHT_ALPHA = 45;
constexpr std::uint8_t SEPARATOR_ALPHA = 160;
constexpr float DISABLED_OPACITY = 0.7f;
// Hovering another row this far left of the right edge closes the sub-menu.
constexpr float SUBMENU_KEEP_ZONE = 50.0f;

// Keeps the raw response beside the filtered click, because a disabled row still reports hover but
// its click must not count.
struct RowState {
    ControlResponse response;
    bool counted_click = false;
};

// One row: response, description and highlight on hover, text; a click counts when enabled.
RowState menu_row(const Ui& ui, std::string_view id_text, std::size_t index, const ControlRect& row,
                  const MenuRow& item, std::string& description, bool highlight) {
    RowState s;
    // The id is built from area, list name and row index, so a row keeps its identity between
    // frames as long as its index stays the same.
    s.response = control_response(
        combine_id(combine_id(area_id(), id_text), static_cast<std::int32_t>(index)), row, Sense::Click);
    const Theme theme = current_palette();
    // Disabled rows explain themselves too. With no row hovered the caller's text stays as it was.
    if (s.response.hovered) description = std::string(item.description);
    if (item.enabled && (s.response.hovered || highlight))
        ImGui::GetWindowDrawList()->AddRectFilled(v2(row.x0, row.y0), v2(row.x1, row.y1),
                                                  im_color(with_alpha(theme[ACCENT_1], HIGHLIGHT_ALPHA)),
                                                  5.0f);
    painter_fit_text(ui_painter(ui), row.x0 + 14, row.cy(), {0, 1}, item.text,
                     {FontFamily::Proportional, 12.5f},
                     item.enabled ? theme[TEXT] : fade(theme[TEXT_DIM], DISABLED_OPACITY));
    s.counted_click = item.enabled && s.response.clicked;
    return s;
}

ControlRect row_rect(const ControlRect& popup, float y, float h) noexcept {
    // Leaves 4 points free on each side: a popup from x 100 to 300 gets rows from 104 to 296.
    return {popup.x0 + 4, y, popup.x1 - 4, y + h};
}

}  // namespace

void context_menu_frame(const Ui& ui, const ControlRect& popup, std::string_view title) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // Drawn first and 2 points larger on each side, so the panel on top leaves just a dark rim
    // visible.
    dl.AddRectFilled(v2(popup.x0 - 2, popup.y0 - 2), v2(popup.x1 + 2, popup.y1 + 2),
                     im_color(Rgba{0, 0, 0, SHADOW_ALPHA}), 10.0f);
    dl.AddRectFilled(v2(popup.x0, popup.y0), v2(popup.x1, popup.y1), im_color(theme[PANELS]), 9.0f);
    dl.AddRect(v2(popup.x0, popup.y0), v2(popup.x1, popup.y1),
               im_color(with_alpha(theme[ACCENT_1], OUTLINE_ALPHA)), 9.0f, 0, 1.2f);
    draw_fit_text(ui_painter(ui), popup.x0 + 12, popup.y0 + 15, {0, 1}, title,
                  {FontFamily::Proportional, 11.5f}, theme[ACCENT_1], popup.width() - 20);
}

void context_menu_action_row(const Ui& ui, const ControlRect& popup, std::int32_t learn_id,
                             const std::array<MenuRow, 3>& rows, float row_height, std::string& description,
                             MidiLinks& links, bool learning, std::optional<std::size_t> bound_slot,
                             bool& close) {
    float y = popup.y0 + ACTION_ROWS_TOP;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowState s =
            menu_row(ui, "actrow", i, row_rect(popup, y, row_height), rows[i], description, false);
        // Advanced before the click test, whose `continue` would otherwise leave the next row at
        // the same height. With 24-point rows the tops are 32, 56 and 80 below the popup's top.
        y += row_height;
        if (!s.counted_click) continue;
        // Row 0 works as a toggle on the shared learn slot: while learning it cancels, otherwise
        // it arms this button.
        if (i == 0) links.learn_target.store(learning ? NO_TARGET : learn_id, std::memory_order_release);
        // The range test guards the index into the slot array. With no slot bound the map and its
        // counter stay untouched, yet the menu still closes.
        if (i == 1 && bound_slot && *bound_slot < MIDI_SLOT_COUNT) {
            // The slot first, then the counter: whoever sees the new count sees the slot.
            links.target[*bound_slot].store(NO_TARGET, std::memory_order_release);
            links.generation.fetch_add(1, std::memory_order_release);
        }
        close = true;
    }
}

void context_menu_item_row(const Ui& ui, const ControlRect& popup, std::string_view title,
                           std::span<const MenuRow> rows, float row_height, bool& submenu_open, bool& hovered,
                           std::string& description, std::span<const Rgba> routed_colors,
                           std::optional<std::size_t>& picked) {
    context_menu_frame(ui, popup, title);
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    float y = popup.y0 + ITEM_ROWS_TOP;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A separator makes no control and can't be picked, but it keeps its index: in "A", "-",
        // "B" a click on the last row reports 2.
        if (rows[i].text == "-") {
            dl.AddLine(v2(popup.x0 + 10, y + 4), v2(popup.x1 - 10, y + 4),
                       im_color(with_alpha(theme[EDGES], SEPARATOR_ALPHA)), 1.0f);
            y += MENU_SEPARATOR_HEIGHT;
            continue;
        }
        const ControlRect row = row_rect(popup, y, row_height);
        y += row_height;
        const RowState s = menu_row(ui, "kmrow", i, row, rows[i], description, i == 0 && submenu_open);
        // The flag is set here but not cleared, so a caller that wants this frame's state has to
        // reset it before the call.
        if (s.response.hovered) {
            hovered = true;
            // Hovering a disabled row 0 neither opens nor closes the sub-menu. For other rows the
            // pointer's x decides: with the popup's right edge at 300, x 249 closes it and x 260
            // leaves it open.
            if (i == 0 && rows[i].enabled)
                submenu_open = true;
            else if (i != 0 && ImGui::GetIO().MousePos.x < popup.x1 - SUBMENU_KEEP_ZONE)
                submenu_open = false;
        }
        // Dots run from right to left in the order of the colours: with the right edge at 300
        // their centres are at 270, 261, 252, 243 and 234. Further colours are dropped.
        if (i == 0)
            for (std::size_t k = 0; k < std::min(routed_colors.size(), MENU_DOT_LIMIT); ++k)
                dl.AddCircleFilled(v2(popup.x1 - 30 - 9 * static_cast<float>(k), row.cy()), 3.2f,
                                   im_color(routed_colors[k]), 12);
        // A click on an enabled row 0 is reported as well, in addition to the sub-menu opening on
        // hover.
        if (s.counted_click) picked = i;
    }
}

}  // namespace keld
