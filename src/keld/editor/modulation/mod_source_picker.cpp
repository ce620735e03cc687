/*
 * Draws a popup list of modulation sources and reports which one the pointer is over or has
 * clicked. It walks the source groups once, keeping a column number and a running y, and starts a
 * new column or draws a separator between groups as it goes. It keeps no state and changes no
 * routing: the caller passes in the current sources and acts on the result.
 */
#include "keld/editor/modulation/mod_source_picker.h"

#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/mod_source_view.h"
#include "keld/editor/core/vec2.h"
#include "keld/records/mod_sources.h"

namespace keld {

namespace {

constexpr std::uint8_t PICKER_SHADOW_ALPHA = 120;
constexpr std::uint8_t OUTLINE_ALPHA = 180;
constexpr std::uint8_t COLUMN_LINE_ALPHA = 120;
constexpr std::uint8_t GROUP_LINE_ALPHA = 140;
constexpr std::uint8_t ROW_HOVER_ALPHA = 40;
constexpr float GROUP_LINE_GAP = 3.0f;
constexpr float GROUP_GAP = 7.0f;
constexpr float OFF_TEXT_SCALE = 0.85f;

// Scales the colour channels and keeps alpha, so the text gets darker, not more transparent: 200
// becomes 170, and fractions are dropped, so 255 gives 216.
Rgba dimmed(Rgba c) noexcept {
    const auto k = [](std::uint8_t v) {
        return static_cast<std::uint8_t>(static_cast<float>(v) * OFF_TEXT_SCALE);
    };
    return {k(c.r), k(c.g), k(c.b), c.a};
}

}  // namespace

// The three outputs are written only on a hover or a click and are never reset here, so the caller
// must clear them before each call. `chosen` is the clicked source whether it is on or off; adding
// or removing it is the caller's part.
void mod_source_picker(const Ui& ui, const ControlRect& rect, float column_width,
                       std::span<const std::uint8_t> current, bool& over, std::string& hint,
                       std::optional<std::uint8_t>& chosen) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const Painter painter = ui_painter(ui);
    // Painted back to front: a shadow 2 larger on each side, the panel, then its outline.
    dl.AddRectFilled(v2(rect.x0 - 2, rect.y0 - 2), v2(rect.x1 + 2, rect.y1 + 2),
                     im_color(Rgba{0, 0, 0, PICKER_SHADOW_ALPHA}), 10.0f);
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(theme[PANELS]), 9.0f);
    dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1),
               im_color(with_alpha(theme[ACCENT_2], OUTLINE_ALPHA)), 9.0f, 0, 1.2f);
    painter_fit_text(painter, rect.x0 + 12, rect.y0 + 15, {0, 1}, "MODULATE WITH",
                     {FontFamily::Proportional, 11.0f}, theme[ACCENT_2]);

    const float rows_top = rect.y0 + MOD_PICKER_ROWS_TOP;
    std::size_t column = 0;
    float y = rows_top;
    const auto groups = mod_picker_groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const float x = rect.x0 + 4 + (column_width + 4) * static_cast<float>(column);
        // A group listed as a column start moves to the next column and back to the top row. Any
        // other group but the first gets a separator and stays in its column.
        if (std::ranges::find(MOD_PICKER_COLUMN_STARTS, g) != MOD_PICKER_COLUMN_STARTS.end()) {
            ++column;
            y = rows_top;
            const float cx = rect.x0 + 4 + (column_width + 4) * static_cast<float>(column);
            // The line runs down the middle of the gap of 4 between two columns.
            dl.AddLine(v2(cx - 2, rows_top), v2(cx - 2, rect.y1),
                       im_color(with_alpha(theme[EDGES], COLUMN_LINE_ALPHA)), 1.0f);
        } else if (g > 0) {
            dl.AddLine(v2(x + 6, y + GROUP_LINE_GAP), v2(x + column_width - 6, y + GROUP_LINE_GAP),
                       im_color(with_alpha(theme[EDGES], GROUP_LINE_ALPHA)), 1.0f);
            // The separator sits 3 below the last row, and the next group starts 7 below it.
            y += GROUP_GAP;
        }
        // Worked out again because `column` may have just moved on. With columns 172 wide, the
        // left edges lie at 4, 180 and 356 from the panel's edge, and the third column ends at
        // 528, the full `MOD_PICKER_W`.
        const float left = rect.x0 + 4 + (column_width + 4) * static_cast<float>(column);
        for (const std::uint8_t s : groups[g]) {
            const ControlRect row{left, y, left + column_width, y + MOD_PICKER_ROW_H};
            y += MOD_PICKER_ROW_H;
            // The id is built from the source number rather than the row's position, so regrouping
            // the sources leaves each row's id as it was.
            const ControlResponse r =
                control_response(combine_id(combine_id(area_id(), "kmsrc"), s), row, Sense::Click);
            const Rgba color = mod_source_color(theme, s);
            // Decides the hint's wording, the text brightness and the "ON" mark; the click is
            // handled the same in both cases.
            const bool on = std::ranges::find(current, s) != current.end();
            if (r.hovered) {
                dl.AddRectFilled(v2(row.x0, row.y0), v2(row.x1, row.y1),
                                 im_color(with_alpha(color, ROW_HOVER_ALPHA)), 5.0f);
                over = true;
                hint = fmt::format("{}: {} \u00b7 {}", MOD_SOURCES[s].name, MOD_SOURCES[s].description,
                                   on ? "click to take it off" : "click to add it");
            }
            dl.AddCircleFilled(v2(row.x0 + 12, row.cy()), 4.0f, im_color(color));
            painter_fit_text(painter, row.x0 + 24, row.cy(), {0, 1}, MOD_SOURCES[s].name,
                             {FontFamily::Proportional, 12.0f}, on ? theme[TEXT] : dimmed(theme[TEXT]));
            if (on)
                painter_fit_text(painter, row.x1 - 10, row.cy(), {2, 1}, "ON",
                                 {FontFamily::Proportional, 10.5f}, color);
            if (r.clicked) chosen = s;
        }
    }
}

}  // namespace keld
