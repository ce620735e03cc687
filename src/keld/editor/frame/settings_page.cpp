/*
 * Draws the settings page into a given rectangle and handles the clicks on its buttons and theme
 * tiles. Positions are offsets from the rectangle's edges: the title, buttons and tile grid hang
 * from the top, while the CPU meter is measured from the bottom. A click on a built-in tile goes
 * through choose_theme, which writes the project's theme and the user's setting. The page reads
 * the project's value before it draws the tiles, so a new choice is marked as active from the next
 * frame.
 */
#include "keld/editor/frame/settings_page.h"

#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>

#include "keld/editor/assistant/tour.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/user_file_lines.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/frame/cpu_meter.h"
#include "keld/editor/frame/tour_overlay.h"
#include "keld/editor/panels/settings_panel.h"
#include "keld/editor/presets/chain_buttons.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/custom_colors_page.h"
#include "keld/editor/toolkit/learnable.h"
#include "keld/presets/user_settings.h"

namespace keld {

namespace {

constexpr float MARGIN = 18.0f;
constexpr float GRID_TOP = 204.0f;
constexpr std::uint8_t PAGE_RADIUS = 14;
constexpr float TILE_RADIUS = 10.0f, SCREEN_RADIUS = 7.0f;
// 18 points make 17 equal steps from 135 to 360 degrees, about 13.2 degrees each. Screen y grows
// downwards, which is why rising angles run clockwise.
constexpr int KNOB_ARC_POINTS = 18;
constexpr float KNOB_ARC_FROM = 3.0f * std::numbers::pi_v<float> / 4.0f;  // lower left, clockwise on screen
constexpr float KNOB_ARC_TO = 2.0f * std::numbers::pi_v<float>;           // to the right
// The eight bars of the preview meter from left to right, two to a colour.
constexpr std::array<ThemeSlot, 8> METER_SLOTS{ACCENT_1, ACCENT_1, ACCENT_2,  ACCENT_2,
                                               ACCENT_3, ACCENT_3, HIGHLIGHT, HIGHLIGHT};

constexpr std::string_view SUBTITLE = "Tuner latency, quality, text size and color theme";
constexpr std::string_view THEME_HEADING =
    "COLOR THEME  \u00B7  saved with your project and used for new instances";
constexpr std::string_view TOUR_HINT = "QUICK (1 minute) or FULL (every tab and button) walk around ZT KELD";

// One built-in theme's tile, painted only from `t`'s own slots.
void theme_tile(const Ui& ui, EditorState& state, const ControlRect& rect, std::size_t i, const Theme& t,
                bool chosen) {
    // The response comes before the painting because the outline depends on hovering. The id is
    // built from the tile's index, the learnable name from the theme's name.
    const ControlResponse r = learnable_control(
        ui,
        control_response(combine_id(combine_id(area_id(), "theme"), static_cast<std::int32_t>(i)), rect,
                         Sense::Click),
        fmt::format("Theme {}", t.name));
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const Painter painter = ui_painter(ui);
    const float x = rect.x0, y = rect.y0, w = rect.width();

    // ImGui has no rounded rectangle with a gradient, so a white one is drawn and the vertices it
    // added, from first onwards, are recoloured from top to bottom. Nothing else may be drawn in
    // between, or it would be tinted too. Keeping the alpha preserves the smoothed edges.
    const int first = dl.VtxBuffer.Size;
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), IM_COL32_WHITE, TILE_RADIUS);
    ImGui::ShadeVertsLinearColorGradientKeepAlpha(&dl, first, dl.VtxBuffer.Size, v2(x, rect.y0),
                                                  v2(x, rect.y1), im_color(t[BACKGROUND_TOP]),
                                                  im_color(t[BACKGROUND_BOTTOM]));
    // The active theme's outline wins over hovering, so pointing at the active tile changes
    // nothing.
    if (chosen)
        dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(t[ACCENT_2]), TILE_RADIUS, 0, 2.5f);
    else if (r.hovered)
        dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(t[ACCENT_1]), TILE_RADIUS, 0, 1.5f);
    else
        dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(t[EDGES]), TILE_RADIUS, 0, 1.0f);

    dl.AddRectFilled(v2(x + 12, y + 10), v2(x + w - 12, y + 46), im_color(t[PANELS]), SCREEN_RADIUS);
    std::array<ImVec2, KNOB_ARC_POINTS> arc;
    for (int k = 0; k < KNOB_ARC_POINTS; ++k) {
        // Dividing by one less than the number of points puts the last one exactly on the end
        // angle: k = 0 lies at 135 degrees, k = 17 at 360.
        const float a =
            KNOB_ARC_FROM + (KNOB_ARC_TO - KNOB_ARC_FROM) * static_cast<float>(k) / (KNOB_ARC_POINTS - 1);
        arc[static_cast<std::size_t>(k)] = v2(x + 36 + 13 * std::cos(a), y + 28 + 13 * std::sin(a));
    }
    dl.AddPolyline(arc.data(), KNOB_ARC_POINTS, im_color(t[ACCENT_2]), ImDrawFlags_None, 3.0f);
    dl.AddCircleFilled(v2(x + 36, y + 28), 9.0f, im_color(t[KNOB]), 24);
    for (std::size_t j = 0; j < METER_SLOTS.size(); ++j) {
        const float bx = x + 64 + 9 * static_cast<float>(j);
        dl.AddRectFilled(v2(bx, y + 24), v2(bx + 7, y + 32), im_color(t[METER_SLOTS[j]]), 1.0f);
    }
    painter_fit_text(painter, x + w - 22, y + 28, {2, 1}, "C#3", {FontFamily::Monospace, 16.0f}, t[ACCENT_2]);
    painter_fit_text(painter, x + 14, y + 58, {0, 1}, t.name, {FontFamily::Proportional, 13.0f}, t[TEXT]);
    painter_fit_text(painter, x + 14, y + 73, {0, 1}, chosen ? "ACTIVE" : "click to apply",
                     {FontFamily::Proportional, 10.0f}, chosen ? t[ACCENT_2] : t[TEXT_DIM]);

    // Last, so the whole tile is painted from one state; the ACTIVE mark follows in the next
    // frame.
    if (r.clicked) choose_theme(state, i);
}

}  // namespace

ControlRect theme_tile_rect(const ControlRect& m, std::size_t i) noexcept {
    // Four tiles share what the two margins and three gaps leave; the 3 is one less than the tiles
    // per row and has to change with it. On a page 836 wide starting at 0, 836 - 36 - 30 = 770
    // gives tiles of 192.5, and tile 5, in row 1 and column 1, starts at x = 18 + 202.5 = 220.5
    // and y = 204 + 94 = 298.
    const float w = ((m.x1 - MARGIN) - (m.x0 + MARGIN) - 3 * THEME_TILE_GAP) / THEME_TILES_PER_ROW;
    const auto row = static_cast<float>(i / THEME_TILES_PER_ROW);
    const auto column = static_cast<float>(i % THEME_TILES_PER_ROW);
    const float x = m.x0 + MARGIN + column * (w + THEME_TILE_GAP);
    const float y = m.y0 + GRID_TOP + row * (THEME_TILE_HEIGHT + THEME_TILE_GAP);
    return {x, y, x + w, y + THEME_TILE_HEIGHT};
}

void choose_theme(EditorState& state, std::uint64_t index) {
    // Without a write handle the project's theme stays as it was, but the user's setting is still
    // saved. The handle lives only for this statement, so it is released before the settings file
    // is written.
    if (auto theme = instance_fields(state).theme.write()) *theme = index;
    say_file_write(state, save_theme_index_setting(index));
}

void settings_page(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& m) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    // Comes first because later drawing lands on top of it.
    draw_raised_panel(painter, m, theme[PANELS], PAGE_RADIUS);
    draw_glow_text(painter, m.x0 + MARGIN, m.y0 + 24, {0, 1}, "SETTINGS", {FontFamily::Proportional, 20.0f},
                   theme[TEXT]);
    // Needed before the subtitle, whose width ends 10 points left of this button: on a page from 0
    // to 836 the button starts at 600 and the subtitle may take 600 - 10 - 140 = 450.
    const ControlRect tour_rect{m.x1 - 236, m.y0 + 10, m.x1 - 108, m.y0 + 38};
    draw_fit_text(painter, m.x0 + 140, m.y0 + 25, {0, 1}, SUBTITLE, {FontFamily::Proportional, 11.5f},
                  theme[TEXT_DIM], tour_rect.x0 - 10 - (m.x0 + 140));
    painter_fit_text(painter, m.x0 + MARGIN, m.y0 + 190, {0, 1}, THEME_HEADING,
                     {FontFamily::Proportional, 11.0f}, theme[ACCENT_1]);

    const ControlResponse tour = button_at(ui, tour_rect, "TAKE THE TOUR", false, theme[ACCENT_1]);
    if (tour.hovered) state.hint = TOUR_HINT;
    if (tour.clicked) start_tour(state);
    // Only clears the flag; the rest of the page is still drawn in this frame.
    if (button_at(ui, {m.x1 - 100, m.y0 + 10, m.x1 - 14, m.y0 + 38}, "CLOSE", false, theme[ACCENT_1]).clicked)
        state.settings_open = false;
    chain_question_button(ui, state, {m.x1 - 338, m.y0 + 44, m.x1 - 172, m.y0 + 66});
    tour_at_start_button(ui, state, {m.x1 - 164, m.y0 + 44, m.x1 - 14, m.y0 + 66});
    settings_panel(ui, setter, state, {m.x0 + MARGIN, m.y0 + 52, m.x1 - MARGIN, m.y0 + 132});
    cpu_meter(ui, state, {m.x0 + MARGIN, m.y1 - 150, m.x1 - MARGIN, m.y1 - 14});

    // If the stored theme can't be read this stays empty, and an empty optional equals no index,
    // so no tile is marked as active.
    std::optional<std::uint64_t> chosen;
    if (const auto stored = instance_fields(state).theme.read()) chosen = *stored;
    const auto& themes = builtin_themes();
    for (std::size_t i = 0; i < themes.size(); ++i)
        theme_tile(ui, state, theme_tile_rect(m, i), i, themes[i], chosen == i);
    // The tile's place follows the number of built-in themes, but whether it is active is decided
    // by its own stored index, not by its place in the grid.
    custom_theme_tile(ui, state, theme_tile_rect(m, themes.size()), chosen == CUSTOM_THEME_INDEX);
}

}  // namespace keld
