/*
 * Draws the popup in which an effect is browsed and a preset, its defaults or an empty slot is
 * chosen for one rack slot. It changes no parameters: the choice is returned in RackPickerOutput
 * and the caller applies it and closes the popup. rack_slot_picker recalls the effect last browsed
 * for the slot, has rack_picker_body draw the popup and stores the effect again for the next
 * frame. The effect list is drawn first, so the details and presets beside it follow a click in
 * the same frame.
 */
#include "keld/editor/panels/rack_picker.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/rack_actions.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/floating_window.h"
#include "keld/editor/toolkit/scroll_area.h"
#include "keld/stages/rack/rack_catalogue.h"

namespace keld {

namespace {

// The steps exceed the heights, which leaves 3 points between list rows and 4 between grid rows.
constexpr float LIST_ROW_STEP = 22.0f, LIST_ROW_W = 136.0f, LIST_ROW_H = 19.0f;
constexpr float GRID_ROW_STEP = 26.0f, GRID_CELL_H = 22.0f, GRID_GAP = 6.0f;
constexpr std::size_t GRID_COLUMNS = 3;
constexpr FitFont PICKER_TITLE_FONT{FontFamily::Proportional, 13.0f};
constexpr FitFont DETAIL_FONT{FontFamily::Proportional, 11.0f};
constexpr FitFont REPLACE_FONT{FontFamily::Proportional, 10.0f};

}  // namespace

ControlRect rack_picker_rect(const ControlRect& screen) noexcept {
    // Leaves 80 points above and 40 below: a screen 500 high gives a height of 380, unless the
    // maximum is smaller.
    const float h = std::min(screen.height() - 120.0f, RACK_PICKER_MAX_H);
    // Centred, but on a screen too narrow for that the left edge stays 6 points inside and the
    // right side gives way.
    const float left = std::max(screen.x0 + 6.0f, screen.cx() - RACK_PICKER_W / 2);
    const float top = screen.y0 + 80.0f;
    return {left, top, left + RACK_PICKER_W, top + h};
}

// `browsed` is both input and output: it lights its row, and a click replaces it. The slot itself
// is not touched.
void rack_effect_list(const Ui& ui, const ControlRect& rect, std::uint64_t slot_kind,
                      std::uint64_t& browsed) {
    const Theme theme = current_palette();
    scroll_area_with_max_height(
        ui, rect, LIST_ROW_STEP * RACK_KIND_MAX, "rk_fx_list", [&](const Ui& u, const ControlRect& canvas) {
            // Starts at 1 because 0 is the empty slot, which has its own NONE button; effect 1
            // therefore sits in row 0.
            for (std::uint64_t i = 1; i <= RACK_KIND_MAX; ++i) {
                const float y = canvas.y0 + LIST_ROW_STEP * static_cast<float>(i - 1);
                const std::string_view name = RACK_CATALOGUE[i].name;
                // The dot marks the effect in the slot while the lit row is the browsed one, so
                // both can be seen when they differ.
                const std::string label =
                    i == slot_kind ? fmt::format("{}  \u2022", name) : std::string(name);
                const ControlResponse r =
                    button_at(u, {canvas.x0, y, canvas.x0 + LIST_ROW_W, y + LIST_ROW_H}, label, i == browsed,
                              theme[i == slot_kind ? ACCENT_1 : ACCENT_3]);
                if (r.clicked) browsed = i;
            }
        });
}

// `picked` and `hint` are written only on a click or a hover and otherwise keep the caller's
// values.
void rack_preset_grid(const Ui& ui, const ControlRect& rect, std::uint64_t kind, const RackPreset*& picked,
                      std::string& hint) {
    const auto presets = rack_effect_presets(kind);
    // A grid 500 points wide gives 490 / 3 - 6 = 157.33, rounded down to 157 so that columns fall
    // on whole steps.
    const float cw = std::floor((rect.width() - 10.0f) / static_cast<float>(GRID_COLUMNS) - GRID_GAP);
    // Rounds up so that a partly filled last row counts: 25 presets give 27 / 3 = 9 rows, 234
    // points high.
    const auto rows = static_cast<float>((presets.size() + GRID_COLUMNS - 1) / GRID_COLUMNS);
    scroll_area_with_max_height(
        ui, rect, rows * GRID_ROW_STEP, "rk_fx_presets", [&](const Ui& u, const ControlRect& canvas) {
            for (std::size_t j = 0; j < presets.size(); ++j) {
                // Filled row by row: index 7 lands in column 1 of row 2.
                const float x = canvas.x0 + (cw + GRID_GAP) * static_cast<float>(j % GRID_COLUMNS);
                const float y = canvas.y0 + GRID_ROW_STEP * static_cast<float>(j / GRID_COLUMNS);
                const ControlResponse r =
                    button_at(u, {x, y, x + cw, y + GRID_CELL_H}, presets[j]->name, false, Rgba{});
                if (r.hovered) hint = rack_preset_hover(kind, *presets[j]);
                // Hands out the pointer, not a copy of the preset.
                if (r.clicked) picked = presets[j];
            }
        });
}

void rack_picker_body(const Ui& ui, const ControlRect& popup, std::uint64_t slot_kind, std::size_t slot,
                      RackPickerOutput& out, std::string& hint) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const float X0 = popup.x0, Y0 = popup.y0, X1 = popup.x1, Y1 = popup.y1;
    dl.PushClipRectFullScreen();  // the shadow reaches below the popup's own area
    // Drawn before the panel and 5 points lower, so just its lower edge shows.
    dl.AddRectFilled(v2(X0, Y0 + 5.0f), v2(X1, Y1 + 5.0f), im_color(Rgba{0, 0, 0, 150}), 10.0f);
    dl.PopClipRect();
    dl.AddRectFilled(v2(X0, Y0), v2(X1, Y1), im_color(theme[PANELS]), 10.0f);
    dl.AddRect(v2(X0, Y0), v2(X1, Y1), im_color(theme[ACCENT_3]), 10.0f, 0, 1.5f);

    // Texts count slots from 1; `slot` counts from 0.
    const std::size_t number = slot + 1;
    const std::string title =
        slot_kind != 0
            ? fmt::format("SLOT {} PRESETS  \u00b7  now: {}", number, RACK_CATALOGUE[slot_kind].name)
            : fmt::format("SLOT {} PRESETS  \u00b7  empty: pick an effect and a preset", number);
    painter_fit_text(painter, X0 + 12.0f, Y0 + 16.0f, {0, 1}, title, PICKER_TITLE_FONT, theme[TEXT]);
    if (button_at(ui, {X1 - 76.0f, Y0 + 6.0f, X1 - 8.0f, Y0 + 28.0f}, "CLOSE", false, Rgba{}).clicked)
        out.close = true;

    // Must come before `p` is read below, or the right side would show the previous effect for one
    // frame after a click.
    rack_effect_list(ui, {X0 + 10.0f, Y0 + 34.0f, X0 + 160.0f, Y1 - 8.0f}, slot_kind, out.browsed);

    const std::uint64_t p = out.browsed;
    const std::string_view name = RACK_CATALOGUE[p].name;
    painter_fit_text(painter, X0 + 172.0f, Y0 + 44.0f, {0, 1}, rack_effect_detail(p), DETAIL_FONT,
                     theme[ACCENT_1]);
    // Warns that choosing here changes the slot's effect, not just its settings.
    if (p != slot_kind)
        painter_fit_text(painter, X1 - 12.0f, Y0 + 44.0f, {2, 1},
                         slot_kind != 0 ? "replaces the effect in this slot" : "puts this effect in the slot",
                         REPLACE_FONT, theme[HIGHLIGHT]);

    const ControlResponse init = button_at(ui, {X0 + 172.0f, Y0 + 56.0f, X0 + 372.0f, Y0 + 78.0f},
                                           fmt::format("INIT  ({} defaults)", name), false, Rgba{});
    if (init.hovered)
        hint = fmt::format("INIT: put {} in slot {} with every control at its default", name, number);
    if (init.clicked) out.init = p;
    const ControlResponse none = button_at(ui, {X0 + 378.0f, Y0 + 56.0f, X0 + 528.0f, Y0 + 78.0f},
                                           "NONE  (empty slot)", slot_kind == 0, theme[TEXT_DIM]);
    if (none.hovered) hint = fmt::format("NONE: empty slot {} (no effect)", number);
    // 0 asks for an empty slot, while an `init` without a value means that neither button was
    // clicked.
    if (none.clicked) out.init = 0;

    rack_preset_grid(ui, {X0 + 172.0f, Y0 + 86.0f, X1 - 8.0f, Y1 - 8.0f}, p, out.picked, hint);
}

RackPickerOutput rack_slot_picker(const Ui& ui, const ControlRect& popup, std::uint64_t slot_kind,
                                  std::size_t slot, bool opened_now, std::string& hint) {
    RackPickerOutput out;
    out.rect = popup;
    // Keeps the index within the catalogue, which is read with it for the title.
    slot_kind = std::min(slot_kind, RACK_KIND_MAX);
    ImGuiStorage& memory = toolkit_memory();
    // Each slot has its own key, so it remembers its own browsed effect. The fixed seed of 0 makes
    // the key independent of the ImGui window being drawn.
    const ImGuiID key = combine_id(combine_id(0, "ztkeld_rk_browse"), static_cast<std::int32_t>(slot));
    const int stored = memory.GetInt(key, 0);
    // Nothing stored reads as 0, which is no effect to browse, so it is passed on as no value and
    // rack_browsed_kind decides from the slot and `opened_now`.
    out.browsed = rack_browsed_kind(stored > 0 ? std::optional<std::int64_t>(stored) : std::nullopt,
                                    slot_kind, opened_now);

    floating_window("##rkmenu", popup, [&] { rack_picker_body(ui, popup, slot_kind, slot, out, hint); });

    // Stored after the body has run, so that a click in the list is kept for the next frame.
    memory.SetInt(key, static_cast<int>(out.browsed));
    return out;
}

}  // namespace keld
