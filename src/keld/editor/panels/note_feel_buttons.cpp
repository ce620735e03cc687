/*
 * Lays out a grid of feel buttons below the steps card, as many as the room allows, and spreads
 * the rest over pages that wrap round at both ends. The page number is kept between frames in the
 * toolkit's ImGui storage and is fitted to this frame's page count before use, since a resize can
 * change that count. A click passes the feel to apply_note_feel, while hovering only writes the
 * hint.
 */
#include "keld/editor/panels/note_feel_buttons.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/perform/note_feels.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

namespace {

constexpr FitFont FEEL_TITLE_FONT{FontFamily::Proportional, 10.5f};
constexpr FitFont PAGE_FONT{FontFamily::Proportional, 10.0f};
constexpr float BUTTON_W = 132.0f, BUTTON_H = 22.0f;
constexpr float PITCH_X = 137.0f, PITCH_Y = 26.0f;
constexpr float FIRST_X = 70.0f, FIRST_Y = 16.0f;  // the first button, from the panel's left and Bs
constexpr float ROWS_RESERVE = 34.0f;
constexpr float ARROW = 18.0f;
constexpr std::string_view HELP_ZONE_HINT =
    "NOTE FEEL: changes only how each arp note holds and slides (gate, glide, attack / decay / sustain / "
    "release, "
    "and which steps slide). Your pattern, chords and walk stay. Whole arp styles are in PRESETS at the top "
    "of this "
    "section.";

// Negative, zero, NaN and infinite inputs give 0, because converting such a negative or non-finite
// value to an unsigned integer is undefined.
std::size_t floor_count(float v) {
    return v > 0.0f && std::isfinite(v) ? static_cast<std::size_t>(std::floor(v)) : 0;
}

}  // namespace

void note_feel_buttons(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& panel,
                       float steps_bottom) {
    const float X = panel.x0, R = panel.x1, B = panel.y1, Bs = steps_bottom;
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    painter_fit_text(painter, X + 4, Bs + 26, {0, 1}, "NOTE FEEL", FEEL_TITLE_FONT, theme[ACCENT_1]);

    // A panel 700 wide gives (700 - 70) / 137 = 4.6, so 4 columns; a very narrow one still gets 1,
    // which keeps the divisions by `cols` below valid.
    const std::size_t cols = std::max<std::size_t>(floor_count((R - X - FIRST_X) / PITCH_X), 1);
    // With 100 of height, (100 - 34) / 26 = 2.5 gives 2, plus the first row makes 3.
    const std::size_t rows = floor_count((B - Bs - ROWS_RESERVE) / PITCH_Y) + 1;
    const FeelPages pages = note_feel_pages(cols, rows);
    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID page_key = ImHashStr("arpfeelpage");
    // A negative stored value is raised to 0 before the unsigned cast, and a page past the end
    // falls back to the last: stored 4 with 2 pages gives 1.
    std::size_t page = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(memory.GetInt(page_key, 0), 0)), pages.pages - 1);

    if (pages.pages > 1) {
        // Adding the count first keeps the unsigned value from going below zero: page 0 of 3 gives
        // (0 + 2) % 3 = 2.
        if (button_at(ui, {X + 4, Bs + 42, X + 4 + ARROW, Bs + 42 + ARROW}, "<", false, {}).clicked)
            page = (page + pages.pages - 1) % pages.pages;
        if (button_at(ui, {X + 46, Bs + 42, X + 46 + ARROW, Bs + 42 + ARROW}, ">", false, {}).clicked)
            page = (page + 1) % pages.pages;
        painter_fit_text_owned(painter, X + 34, Bs + 51, {1, 1}, fmt::format("{}/{}", page + 1, pages.pages),
                               PAGE_FONT, theme[TEXT_DIM]);
    }
    // Stored in each frame, so a page pulled back by a smaller count stays there when the room
    // grows again.
    memory.SetInt(page_key, static_cast<int>(page));

    const auto feels = note_feels();
    const std::size_t first = page * pages.per_page;
    // The second test ends a last page that is only partly filled. With 4 columns, k = 5 lands in
    // column 1 of row 1.
    for (std::size_t k = 0; k < pages.per_page && first + k < feels.size(); ++k) {
        const NoteFeel& feel = feels[first + k];
        const float x = X + FIRST_X + PITCH_X * static_cast<float>(k % cols);
        const float y = Bs + FIRST_Y + PITCH_Y * static_cast<float>(k / cols);
        const ControlResponse r = button_at(ui, {x, y, x + BUTTON_W, y + BUTTON_H}, feel.name, false, {});
        if (r.clicked) apply_note_feel(setter, state, feel);
        if (r.hovered)
            state.hint = fmt::format(
                "{}: {} (gate {:.0f}%, glide {:.0f} ms, attack {:.0f} ms, decay {:.0f} ms, sustain {:.0f}%, "
                "release "
                "{:.0f} ms)",
                feel.name, feel.description, feel.gate, feel.glide, feel.attack, feel.decay, feel.sustain,
                feel.release);
    }

    // Ends at 66, left of the first button at 70. It is a plain position test that claims no
    // click, so the page arrows it partly covers still work.
    const ControlRect zone{X, Bs + 14, X + 66, Bs + 54};
    if (ImGui::IsWindowHovered() && ImGui::IsMousePosValid() && zone.contains(ImGui::GetIO().MousePos))
        state.hint = HELP_ZONE_HINT;
}

}  // namespace keld
