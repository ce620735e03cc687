/*
 * Draws the editing controls for one EQ band inside a frame the caller supplies, stacked from top
 * to bottom in a child area of their own. The band controls look up their parameter by a short id
 * and the band index on each frame, and one whose lookup finds nothing is left out. Parameter
 * edits go to the host through the setter, while the resonance toggle and the hints are written
 * straight into the editor state. The rows rely on ImGui's layout cursor, so the order of the
 * calls is the order on screen.
 */
#include "keld/editor/panels/eq_band_panel.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/eq_view_math.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/panels/match_eq.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/child_area.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/pickers.h"

namespace keld {

namespace {

constexpr float SIDE_INSET = 10.0f, TOP_INSET = 30.0f;
constexpr float ROW_GAP = 4.0f;
constexpr float BUTTON_HEIGHT = 24.0f;
constexpr float TYPE_FIELD_WIDTH = 86.0f;
constexpr float DYN_KNOB_SCALE = 0.72f;
constexpr FitFont ON_FONT{FontFamily::Proportional, 11.0f};
constexpr FitFont DYNAMIC_FONT{FontFamily::Proportional, 9.0f};
constexpr FitFont NOTICE_FONT{FontFamily::Proportional, 10.0f};
constexpr FitFont HEADING_FONT{FontFamily::Proportional, 10.0f};

constexpr std::string_view LINEAR_PHASE_HINT =
    "LINEAR PHASE: the same EQ curve with no phase shift at all, so big boosts and steep cuts never smear "
    "the vocal in time. Adds about 64 ms of latency, which your DAW lines up for you. Dynamic bands stay at "
    "their set gain in this mode.";
constexpr std::string_view COPY_NOTICE_HINT =
    "EQ copies always run in normal (zero-latency) mode; LINEAR PHASE is on the main EQ";
constexpr std::string_view RESONANCE_HINT =
    "Resonance finder: marks harsh/ringy peaks in your vocal. Click a marker to tame it with a dynamic "
    "band.";

// `id` is the part of a parameter's name that the bands share; find_numbered_param combines it
// with the band index, so one table serves whichever band is shown.
struct KnobRow {
    std::string_view id;
    std::string_view caption;
    ThemeSlot accent;
};
constexpr std::array MAIN_KNOBS{KnobRow{"f", "Freq", ACCENT_1}, KnobRow{"g", "Gain", ACCENT_2},
                                KnobRow{"q", "Q", ACCENT_3}};
constexpr std::array DYN_KNOBS{KnobRow{"dthr", "Threshold", HIGHLIGHT},
                               KnobRow{"drng", "Dyn Range", HIGHLIGHT}};

// A text laid out as an item of its own, `height` tall, the text centred vertically in it.
void text_item(const Ui& ui, std::string_view text, const FitFont& font, ThemeSlot slot, float height) {
    const Painter painter = ui_painter(ui);
    const float w = painter.measure.measure(text, font).w;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Painting text does not move ImGui's layout cursor, so the Dummy claims the space and the
    // text is painted at the position read before it.
    ImGui::Dummy(ImVec2(w, height));
    painter_fit_text(painter, at.x, at.y + height * 0.5f, {0, 1}, text, font, current_palette()[slot]);
}

// A row of `height` across the child area's whole width.
ControlRect take_row(float height) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The floor of 1 keeps the rectangle from collapsing when the area has no width left.
    const float w = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    ImGui::Dummy(ImVec2(w, height));
    return {at.x, at.y, at.x + w, at.y + height};
}

// The knobs side by side; with `follow` the first one also sits beside the item before it.
void knobs(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t band,
           std::span<const KnobRow> row, float scale, bool follow) {
    const Theme theme = current_palette();
    for (const KnobRow& k : row) {
        // With `follow` false the first knob starts a line of its own; the flag then turns true,
        // so the later ones join that line.
        if (follow) ImGui::SameLine();
        follow = true;
        if (const auto ref = find_numbered_param(state, k.id, band))
            knob(ui, setter, state, *ref, k.caption, theme[k.accent], scale);
    }
}

void switch_and_type_row(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t band) {
    // The group makes the switch and its label one item, so the SameLine after EndGroup sets the
    // type picker beside both of them.
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(1.0f, 4.0f));
    if (const auto on = find_numbered_param(state, "on", band)) power_switch(ui, setter, state, *on);
    ImGui::SameLine();
    text_item(ui, "ON", ON_FONT, TEXT_DIM, POWER_SWITCH_SIZE);
    ImGui::EndGroup();
    ImGui::SameLine(0.0f, 8.0f);
    if (const auto type = find_numbered_param(state, "t", band))
        arrow_picker(ui, setter, state, *type, "Type", TYPE_FIELD_WIDTH);
}

void knob_rows(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t band) {
    knobs(ui, setter, state, band, MAIN_KNOBS, 1.0f, false);

    // The switch and the label under it form one group, which is why the dynamic knobs are called
    // with `follow` true: they continue the line to the right of the whole group.
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(1.0f, 10.0f));
    if (const auto dyn = find_numbered_param(state, "dyn", band)) power_switch(ui, setter, state, *dyn);
    text_item(ui, "DYNAMIC", DYNAMIC_FONT, TEXT_DIM, DYNAMIC_FONT.size + 2.0f);
    ImGui::EndGroup();
    knobs(ui, setter, state, band, DYN_KNOBS, DYN_KNOB_SCALE, true);
}

void linear_phase_half(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    if (state.drawing_copy) {
        // Copies of the EQ have no linear-phase mode: a notice that only explains why.
        const ControlResponse r = control_response(combine_id(area_id(), "linphase_na"), rect, Sense::Hover);
        painter_fit_text(ui_painter(ui), rect.cx(), rect.cy(), {1, 1}, "zero latency", NOTICE_FONT,
                         theme[TEXT_DIM]);
        if (r.hovered) state.hint = COPY_NOTICE_HINT;
        return;
    }
    // Without an "eqlin" parameter this half of the row stays empty.
    const auto lin = find_param(state, "eqlin");
    if (!lin) return;
    const bool on = lin->param->unmodulated_plain() > 0.5f;
    const ControlResponse r =
        button_at(ui, rect, on ? "LINEAR PHASE: ON" : "LINEAR PHASE: OFF", on, theme[ACCENT_1]);
    if (r.clicked) {
        // The undo step has to come before the write, so that it records the mode as it was.
        push_undo_step(state);
        set_param_normalized(setter, *lin, on ? 0.0f : 1.0f);
    }
    if (r.hovered) state.hint = LINEAR_PHASE_HINT;
}

void action_rows(const Ui& ui, HostSetter& setter, EditorState& state) {
    const Theme theme = current_palette();
    // Gaps as above the knobs: the knob values and the two button rows stand apart.
    ImGui::Dummy(ImVec2(0.0f, ROW_GAP));
    const ControlRect row = take_row(BUTTON_HEIGHT);
    // The two halves leave 2 points each side of the middle: a row from 0 to 200 gives buttons at
    // 0..98 and 102..200.
    const float mid = row.cx();
    const ControlResponse find = button_at(ui, {row.x0, row.y0, mid - 2.0f, row.y1},
                                           state.show_resonances ? "HIDE RESONANCES" : "FIND RESONANCES",
                                           state.show_resonances, theme[ACCENT_2]);
    // The caption above was chosen before this toggle, so it changes on the next frame.
    if (find.clicked) state.show_resonances = !state.show_resonances;
    if (find.hovered) state.hint = RESONANCE_HINT;
    linear_phase_half(ui, setter, state, {mid + 2.0f, row.y0, row.x1, row.y1});

    ImGui::Dummy(ImVec2(0.0f, ROW_GAP));
    const ControlRect flat = take_row(BUTTON_HEIGHT);
    if (button_at(ui, flat, "FLATTEN ALL BANDS", false, theme[HIGHLIGHT]).clicked) {
        // One undo step is taken before the loop, so a single undo brings back the gains of all
        // bands. The loop resets gain alone; type, frequency, Q and the dynamic settings stay as
        // they are.
        push_undo_step(state);
        for (std::size_t band = 0; band < EQ_BAND_COUNT; ++band)
            if (const auto g = find_numbered_param(state, "g", band))
                set_param_normalized(setter, *g, g->param->default_normalized());
    }
}

}  // namespace

void eq_band_panel(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t band,
                   const ControlRect& panel) {
    // An index past the end falls back to the last band, so 12 becomes 11.
    band = std::min(band, EQ_BAND_COUNT - 1);
    const ControlRect inner{panel.x0 + SIDE_INSET, panel.y0 + TOP_INSET, panel.x1 - SIDE_INSET,
                            panel.y1 - TOP_INSET};
    child_area(combine_id(area_id(), "eqband"), inner, [&] {
        // Vertical item spacing is zero here, so the gaps between rows come from the Dummy items;
        // the 4 points across are what a plain SameLine leaves. The push and its pop must both
        // stay inside the child area's callback.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4.0f, 0.0f));
        switch_and_type_row(ui, setter, state, band);
        ImGui::Dummy(ImVec2(0.0f, ROW_GAP));
        knob_rows(ui, setter, state, band);
        action_rows(ui, setter, state);
        ImGui::Dummy(ImVec2(0.0f, 2.0f));
        text_item(ui, "REFERENCE MATCH", HEADING_FONT, ACCENT_1, HEADING_FONT.size + 4.0f);
        match_eq_capture_panel(ui, setter, state);
        ImGui::PopStyleVar();
    });
}

}  // namespace keld
