/*
 * Draws the popup's panel and rows and reports clicks on them. Each frame the menu reserves its
 * area, paints shadow, panel and outline, then counts the stored copies of each section; that
 * count sets the row's label and decides whether a click may set `chosen`. The list of copies is
 * only read here.
 */
#include "keld/editor/frame/add_section_menu.h"

#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/params/section_copies.h"

namespace keld {

namespace {

constexpr float CORNER = 10.0f;
constexpr float SHADOW_DROP = 5.0f;
constexpr std::uint8_t SHADOW_ALPHA = 150;
constexpr float OUTLINE = 1.5f;
constexpr float TITLE_SIZE = 11.0f;
constexpr float ROWS_TOP = 34.0f;
constexpr float ROW_PITCH = 26.0f;
constexpr float ROW_HEIGHT = 23.0f;

}  // namespace

std::string add_section_row_label(std::uint8_t section, std::size_t copies) {
    // An index past the table takes the last title.
    const std::string_view title =
        COPYABLE_SECTIONS[std::min<std::size_t>(section, COPYABLE_SECTIONS.size() - 1)];
    if (copies >= SECTION_COPY_COUNT)
        return fmt::format("{}  (all {} copies used)", title, SECTION_COPY_COUNT);
    return fmt::format("+ {} {}", title, copies + FIRST_COPY_NUMBER);
}

bool add_section_menu(const Ui& ui, float width, float height, std::span<const SectionCopy> copies,
                      std::optional<std::uint8_t>& chosen) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Reserves the whole menu in the layout; everything below is placed from `at` in screen
    // coordinates.
    ImGui::Dummy({width, height});
    const float x0 = at.x, y0 = at.y, x1 = at.x + width, y1 = at.y + height;

    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // The draw list paints in call order, so the shadow has to come before the panel that covers
    // it.
    dl.AddRectFilled({x0, y0 + SHADOW_DROP}, {x1, y1 + SHADOW_DROP}, im_color(Rgba{0, 0, 0, SHADOW_ALPHA}),
                     CORNER);
    dl.AddRectFilled({x0, y0}, {x1, y1}, im_color(theme[PANELS]), CORNER);
    dl.AddRect({x0, y0}, {x1, y1}, im_color(theme[ACCENT_2]), CORNER, ImDrawFlags_None, OUTLINE);
    draw_fit_text(ui_painter(ui), x0 + 12, y0 + 18, FitAnchor{0, 1}, "ADD A SECTION",
                  FitFont{.size = TITLE_SIZE}, theme[ACCENT_1], 0.0f);

    bool picked = false;
    for (std::uint8_t section = 0; section < COPYABLE_SECTIONS.size(); ++section) {
        const auto count = static_cast<std::size_t>(
            std::count_if(copies.begin(), copies.end(),
                          [&](const SectionCopy& copy) { return std::get<0>(copy) == section; }));
        // Row 2 starts at y0 + 34 + 26 * 2 = y0 + 86; rows 23 high at a pitch of 26 leave a gap of
        // 3.
        const float top = y0 + ROWS_TOP + ROW_PITCH * section;
        const ControlResponse row = button_at(ui, {x0 + 8, top, x1 - 8, top + ROW_HEIGHT},
                                              add_section_row_label(section, count), false, Rgba{});
        if (!row.clicked) continue;
        picked = true;
        // A full section leaves `chosen` as the caller passed it, while the return value is still
        // true. The loop goes on after a click, so the remaining rows are drawn in this frame too.
        if (count < SECTION_COPY_COUNT) chosen = section;
    }
    return picked;
}

}  // namespace keld
