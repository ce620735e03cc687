/*
 * Lays out the delay controls as one horizontal strip and as a column of tap rows matched to the
 * timeline's lanes. Both look parameters up by id on each draw and put an empty item of equal size
 * where a knob or tap value is missing, so its neighbours keep their places. The grid picker
 * differs: it edits a plain index owned by the caller and keeps its open flag in toolkit memory
 * between frames. Vertical item spacing is set to zero in both layouts, so heights and explicit
 * spacers alone decide where things land.
 */
#include "keld/editor/panels/delay_strip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/delay_strip_grid.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/child_area.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/floating_window.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/pickers.h"

// Index
// - [SECTION] Helpers
// - [SECTION] Strip
// - [SECTION] GRID picker
// - [SECTION] Tap settings

namespace keld {

namespace {

constexpr float KNOB_SCALE = 0.72f;
constexpr float ECHO_TIME_FIELD = 54.0f;
constexpr float GRID_W = 96.0f, GRID_H = 24.0f;
constexpr float POPUP_GAP = 4.0f;
// Seven rows at this step, with 4 points above and below, make up the popup height: 7 * 24 + 8 =
// 176. Another grid needs a taller popup.
constexpr float GRID_ROW_STEP = 24.0f;
constexpr float TAP_VALUE_W = 90.0f, TAP_ROW_H = 24.0f, HEADER_H = 14.0f;
constexpr FitFont GRID_LABEL_FONT{FontFamily::Proportional, 10.0f};
constexpr FitFont PING_PONG_FONT{FontFamily::Proportional, 9.0f};
constexpr FitFont HEADER_FONT{FontFamily::Proportional, 10.0f};

constexpr std::string_view GRID_HINT =
    "Tap grid: where dragged taps snap to (1/16 down to 1/64 triplets, or FREE)";

// The accent is a theme slot, resolved when the knob is drawn, so the tables can be constexpr and
// still follow the palette.
struct StripKnob {
    std::string_view id;
    std::string_view caption;
    ThemeSlot accent;
};
constexpr std::array TAP_KNOBS{StripKnob{"tapmix", "Taps", ACCENT_1},
                               StripKnob{"tapmr", "Mod Rate", ACCENT_3},
                               StripKnob{"tapmd", "Mod Depth", ACCENT_3}};
constexpr StripKnob ECHO_KNOB{"dly", "Echo", ACCENT_2};
constexpr std::array TONE_KNOBS{StripKnob{"dlyfb", "Feedback", ACCENT_2},
                                StripKnob{"dlytone", "Tone", ACCENT_2}};
constexpr StripKnob DUCK_KNOB{"dlyduck", "Ducking", ACCENT_2};

// Prefixes that tap_values_row completes with the tap number, as in "plev_1". The order must match
// TAP_HEADERS, since column i stands under header i.
constexpr std::array<std::string_view, 3> TAP_VALUE_IDS{"plev", "ppan", "pcut"};
constexpr std::array<std::string_view, 3> TAP_HEADERS{"LEVEL", "PAN", "TONE"};

// [SECTION] Helpers

// A caption laid out as an item of its own.
void text_item(const Ui& ui, std::string_view text, const FitFont& font) {
    const Painter painter = ui_painter(ui);
    // The text is measured first because the layout has to reserve its rectangle before anything
    // is painted there.
    const TextSize size = painter.measure.measure(text, font);
    const ControlRect r = take_rect(size.w, size.h);
    painter_fit_text(painter, r.x0, r.y0, {0, 0}, text, font, current_palette()[TEXT_DIM]);
}

// The fallback item also gives the next SameLine something to follow, so the strip's order and
// spacing hold without the parameter.
void strip_knob(const Ui& ui, HostSetter& setter, EditorState& state, const StripKnob& k) {
    if (const auto ref = find_param(state, k.id))
        knob(ui, setter, state, *ref, k.caption, current_palette()[k.accent], KNOB_SCALE);
    else
        ImGui::Dummy(knob_size(KNOB_SCALE));
}

float on_32nd_grid(float points) noexcept {
    // 15.3 * 32 = 489.6 rounds to 490, giving 15.3125. Multiples of 1/32 are exact in a float, so
    // adding them row after row collects no rounding error at layout sizes.
    return std::max(std::round(points * 32.0f) / 32.0f, 0.0f);
}

}  // namespace

// [SECTION] Strip

void delay_strip_row(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area) {
    child_area(combine_id(area_id(), "delaystrip"), area, [&] { delay_strip(ui, setter, state); });
}

void delay_strip(const Ui& ui, HostSetter& setter, EditorState& state) {
    constexpr float SPACING = 2.0f, GAP = 8.0f;
    // Zero vertical spacing also reaches the grouped columns below, where the spacer heights are
    // therefore exact.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, v2(SPACING, 0.0f));
    for (std::size_t i = 0; i < TAP_KNOBS.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        strip_knob(ui, setter, state, TAP_KNOBS[i]);
    }
    // An explicit spacing replaces the style's spacing instead of adding to it, so the regular 2
    // points are included to get 10 in all.
    ImGui::SameLine(0.0f, SPACING + GAP);
    // The picker submits a caption and a dropdown; grouped, they count as one item and the
    // separator bar lands beside both.
    ImGui::BeginGroup();
    tap_grid_picker(ui, state.hint, state.tap_grid);
    ImGui::EndGroup();
    ImGui::SameLine(0.0f, SPACING + GAP);
    const ControlRect bar = take_rect(2.0f, 70.0f);
    ImGui::GetWindowDrawList()->AddRectFilled(v2(bar.x0, bar.y0), v2(bar.x1, bar.y1),
                                              im_color(current_palette()[EDGES]));
    ImGui::SameLine(0.0f, SPACING + GAP);
    strip_knob(ui, setter, state, ECHO_KNOB);
    ImGui::SameLine();
    echo_time_column(ui, setter, state);
    for (const StripKnob& k : TONE_KNOBS) {
        ImGui::SameLine();
        strip_knob(ui, setter, state, k);
    }
    ImGui::SameLine();
    ping_pong_column(ui, setter, state);
    ImGui::SameLine();
    strip_knob(ui, setter, state, DUCK_KNOB);
    ImGui::PopStyleVar();
}

void echo_time_column(const Ui& ui, HostSetter& setter, EditorState& state) {
    ImGui::BeginGroup();
    ImGui::Dummy(v2(0.0f, 2.0f));
    if (const auto div = find_param(state, "dlydiv"))
        arrow_picker(ui, setter, state, *div, "Echo Time", ECHO_TIME_FIELD);
    ImGui::EndGroup();
}

void ping_pong_column(const Ui& ui, HostSetter& setter, EditorState& state) {
    ImGui::BeginGroup();
    ImGui::Dummy(v2(0.0f, 14.0f));
    // Without the parameter the caption still appears, moved up to where the switch would be.
    if (const auto pp = find_param(state, "pp")) power_switch(ui, setter, state, *pp);
    text_item(ui, "PING-PONG", PING_PONG_FONT);
    ImGui::EndGroup();
}

// [SECTION] GRID picker

void tap_grid_picker(const Ui& ui, std::string& hint, std::uint8_t& tap_grid) {
    text_item(ui, "GRID", GRID_LABEL_FONT);
    ImGuiStorage& memory = toolkit_memory();
    // Keyed by the surrounding area, so pickers in different areas open and close independently.
    const ImGuiID open_key = combine_id(area_id(), "tapgrid");
    const bool was_open = memory.GetBool(open_key, false);
    // was_open decides whether the popup is drawn this frame, open what is stored for the next.
    // The list therefore appears one frame after the click and is drawn once more in the frame
    // that closes it.
    bool open = was_open;
    const ControlRect rect = take_rect(GRID_W, GRID_H);
    // A stored index past the table is shown as FREE here, and the std::min below lights the same
    // last row. The index itself stays unchanged until a row is picked.
    const ControlResponse r = dropdown_button(ui, rect, delay_grid_at(tap_grid).name, open);
    if (r.hovered) hint = GRID_HINT;
    if (r.clicked) open = !open;
    if (!was_open) {
        memory.SetBool(open_key, open);
        return;
    }

    const ControlRect popup{rect.x0, rect.y1 + POPUP_GAP, rect.x0 + TAP_GRID_POPUP_W,
                            rect.y1 + POPUP_GAP + TAP_GRID_POPUP_H};
    // ImGui hides what follows "##" but uses it for the window's identity; the hex key keeps that
    // identity distinct per area. The named string keeps c_str() valid during the call.
    const std::string name = fmt::format("##tapgrid{:08x}", open_key);
    std::optional<std::size_t> chosen;
    floating_window(name.c_str(), popup, [&] {
        chosen = tap_grid_popup(ui, popup, std::min<std::size_t>(tap_grid, DELAY_GRIDS.size() - 1));
    });

    // A press in the 4-point gap between dropdown and popup counts as outside. Presses on the
    // dropdown are excluded because its own click has the toggle above to close the list.
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    if (chosen) {
        tap_grid = static_cast<std::uint8_t>(*chosen);
        open = false;
    } else if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ImGui::IsMousePosValid() &&
               !rect.contains(pointer) && !popup.contains(pointer)) {
        open = false;
    }
    memory.SetBool(open_key, open);
}

// Paints into the current window's draw list, so it has to run inside the floating window's body.
// Returns nothing in frames without a click, and picking the lit row again still counts as a
// choice.
std::optional<std::size_t> tap_grid_popup(const Ui& ui, const ControlRect& popup, std::size_t current) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(v2(popup.x0, popup.y0), v2(popup.x1, popup.y1), im_color(theme[PANELS]), 8.0f);
    dl.AddRect(v2(popup.x0, popup.y0), v2(popup.x1, popup.y1), im_color(theme[ACCENT_1]), 8.0f, 0, 1.5f);
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < DELAY_GRIDS.size(); ++i) {
        const float y = popup.y0 + 4.0f + GRID_ROW_STEP * static_cast<float>(i);
        // Rows are 21 points high on a 24-point step: the first spans 4 to 25 below the popup's
        // top, the last 148 to 169.
        const ControlRect row{popup.x0 + 6.0f, y, popup.x0 + 104.0f, y + 21.0f};
        if (button_at(ui, row, DELAY_GRIDS[i].name, i == current, theme[ACCENT_1]).clicked) chosen = i;
    }
    return chosen;
}

// [SECTION] Tap settings

float tap_rows_first_space(float lane_pitch) noexcept {
    // For a pitch of 40 this gives (40 - 24) / 2 + 2 = 10, and tap_rows_space gives 16, so
    // 24-point rows repeat every 40 points. Below a pitch of 24 the space between rows stops at
    // zero and they no longer keep step with the lanes.
    return on_32nd_grid((lane_pitch - TAP_ROW_H) / 2.0f + 2.0f);
}

float tap_rows_space(float lane_pitch) noexcept {
    return on_32nd_grid(lane_pitch - TAP_ROW_H);
}

void tap_settings_rows(const Ui& ui, HostSetter& setter, EditorState& state, float lane_pitch,
                       std::span<const Rgba, DELAY_TAP_COUNT> colours) {
    // The 6 points separate the cells of the header and of the rows alike. Vertical spacing must
    // stay zero, or each row would drift further from its lane.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, v2(6.0f, 0.0f));
    ImGui::BeginGroup();  // every row starts where the first one does
    tap_settings_header(ui);
    ImGui::Dummy(v2(0.0f, tap_rows_first_space(lane_pitch)));
    // Counts from 1 because the number becomes part of the parameter ids; the colours are indexed
    // from 0.
    for (std::size_t tap = 1; tap <= DELAY_TAP_COUNT; ++tap) {
        tap_values_row(ui, setter, state, tap, colours[tap - 1]);
        ImGui::Dummy(v2(0.0f, tap_rows_space(lane_pitch)));
    }
    ImGui::EndGroup();
    ImGui::PopStyleVar();
}

void tap_settings_header(const Ui& ui) {
    const Painter painter = ui_painter(ui);
    for (std::size_t i = 0; i < TAP_HEADERS.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        // Uses the same width as the value cells, and the caller's item spacing, to stay centred
        // over its column.
        const ControlRect cell = take_rect(TAP_VALUE_W, HEADER_H);
        painter_fit_text(painter, cell.cx(), cell.cy(), {1, 1}, TAP_HEADERS[i], HEADER_FONT,
                         current_palette()[TEXT_DIM]);
    }
}

void tap_values_row(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t tap, Rgba colour) {
    for (std::size_t i = 0; i < TAP_VALUE_IDS.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        // Tap 3 looks up "plev_3", "ppan_3" and "pcut_3". A missing one leaves an empty cell, so
        // the others stay under their headers.
        if (const auto ref = find_param(state, fmt::format("{}_{}", TAP_VALUE_IDS[i], tap)))
            vertical_drag_value(ui, setter, state, *ref, TAP_VALUE_W, colour);
        else
            ImGui::Dummy(v2(TAP_VALUE_W, DRAG_VALUE_HEIGHT));
    }
}

}  // namespace keld
