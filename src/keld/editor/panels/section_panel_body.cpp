/*
 * Draws the body of the selected section and then dims it when the section is off or frozen.
 * section_panel_body notes where the window's vertex list ends, lets dispatch draw, and scales the
 * alpha of what was added, including the draw lists of nested child areas. The dimming must
 * therefore follow the drawing in the same frame. Blocking input is a separate step, done by
 * ImGui's disabled state. The text helpers at the end shrink a font to fit a width.
 */
#include "keld/editor/panels/section_panel_body.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/panels/arp_panel.h"
#include "keld/editor/panels/cleanup_panel.h"
#include "keld/editor/panels/delay_taps_timeline.h"
#include "keld/editor/panels/doubler_panel.h"
#include "keld/editor/panels/dynamics_panel.h"
#include "keld/editor/panels/eq_node_view.h"
#include "keld/editor/panels/harmony_panel.h"
#include "keld/editor/panels/imager_panel.h"
#include "keld/editor/panels/note_map_panel.h"
#include "keld/editor/panels/rack_panel.h"
#include "keld/editor/panels/reverb_drawer.h"
#include "keld/editor/panels/section_knob_rows.h"
#include "keld/editor/panels/tone_drawer.h"
#include "keld/editor/panels/tune_detail_drawer.h"
#include "keld/editor/pitchedit/pitch_editor_panel.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

namespace {

constexpr float BODY_SPACING = 4.0f;
constexpr float TUNE_NOTE_MAP_GAP = 4.0f;

// The current window's remaining content area.
ControlRect remaining_area() {
    // Screen coordinates: the available space is a size, so it is added to the cursor to get the
    // far corner. The result depends on what has been drawn so far, so it is asked for right at
    // the call that uses it.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    return {p.x, p.y, p.x + avail.x, p.y + avail.y};
}

// Every vertex alpha from `from` on times f: Dear ImGui's style alpha reaches only its own
// widgets, the panels paint most of their shapes with explicit colours.
void fade_vertices(ImDrawList& list, int from, float f) {
    for (int i = std::max(from, 0); i < list.VtxBuffer.Size; ++i) {
        ImU32& col = list.VtxBuffer[i].col;
        const auto a = static_cast<float>((col & IM_COL32_A_MASK) >> IM_COL32_A_SHIFT);
        // The alpha is scaled, not replaced, so translucent shapes stay fainter than solid ones:
        // 200 at 0.5 becomes 100. The clamp keeps the result in eight bits, so it cannot spill
        // into the colour channels. A second pass over the same vertices would dim them twice.
        const auto faded = static_cast<ImU32>(std::clamp(std::lround(a * f), 0L, 255L));
        col = (col & ~IM_COL32_A_MASK) | faded << IM_COL32_A_SHIFT;
    }
}

// A child area nested (through child areas only) in `body`.
bool nested_in(const ImGuiWindow* window, const ImGuiWindow* body) {
    // Climbs the parents while each window is a child area, so a grandchild of `body` is found
    // through its parent. A popup lacks the flag and ends the climb, so popups opened from the
    // body keep full brightness. `body` does not count as nested in itself.
    for (; window != nullptr && (window->Flags & ImGuiWindowFlags_ChildWindow) != 0;
         window = window->ParentWindow)
        if (window->ParentWindow == body) return true;
    return false;
}

// The body's shapes from `from` on, and those of the child areas it opened this frame, times f.
void fade_body(ImGuiWindow* body, int from, float f) {
    // Each child area has its own draw list, which the body's list does not contain. The body's
    // list is scaled from the mark on, to spare what was drawn earlier in the window, and the
    // children's lists from 0. Inactive windows were not drawn this frame and are skipped.
    fade_vertices(*body->DrawList, from, f);
    for (ImGuiWindow* window : GImGui->Windows)
        if (window->Active && nested_in(window, body)) fade_vertices(*window->DrawList, 0, f);
}

// The case numbers are the values of state.selected_tab, so the two must be renumbered together.
// Panels that take a rectangle get all the space left; the others lay themselves out from the
// cursor.
void dispatch(const Ui& ui, HostSetter& setter, EditorState& state) {
    const BodyAccents accents = body_accents();
    switch (state.selected_tab) {
        case 0:
            cleanup_activity_panel(ui, setter, state);
            break;
        case 1:
            eq_node_view(ui, setter, state, remaining_area());
            break;
        case 2:
            compressors_panel(ui, setter, state);
            break;
        case 3:
            tune_knob_row(ui, setter, state, accents);
            tune_detail_drawer(ui, setter, state);
            // Adds 4 points to the item spacing that already separates the drawer from the note
            // map.
            ImGui::SetCursorPosY(ImGui::GetCursorPosY() + TUNE_NOTE_MAP_GAP);
            note_map_panel(ui, setter, state);
            break;
        case 4:
            voices_stage_view(ui, setter, state, remaining_area());
            break;
        case 5:
            tone_drawer(ui, setter, state);
            break;
        case 6:
            fx_drive_row(ui, setter, state, accents);
            fx_modulation_row(ui, setter, state, accents);
            break;
        case 7:
            rack_panel(ui, setter, state, remaining_area());
            break;
        case 8:
            doubler_panel(ui, setter, state, remaining_area());
            break;
        case 9:
            delay_taps_timeline(ui, setter, state, remaining_area());
            break;
        case 10:
            reverb_layers_drawer(ui, setter, state);
            break;
        case 11:
            imager_width_panel(ui, setter, state, remaining_area());
            break;
        case 12:
            arp_panel(ui, setter, state, remaining_area());
            break;
        case 13:
            pitch_editor_panel(ui, setter, state, remaining_area());
            break;
        default:
            // The other sections' bodies are drawn by their own panels.
            break;
    }
}

}  // namespace

void section_panel_body(const Ui& ui, HostSetter& setter, EditorState& state, bool section_on, bool frozen) {
    ImGuiWindow* body = ImGui::GetCurrentWindow();
    // Must be taken before dispatch: vertices below this index belong to what the window drew
    // earlier and are not dimmed.
    const int first_vertex = body->DrawList->VtxBuffer.Size;
    const float alpha = ImGui::GetStyle().Alpha;
    // Disabled for input; the dimming is done below for every shape alike, not by the style.
    ImGui::BeginDisabled(frozen);
    // BeginDisabled has just multiplied the style alpha, so the alpha saved before it is put back.
    // Otherwise ImGui's own widgets would be dimmed twice, for example 0.6 * 0.6 = 0.36, while the
    // painted shapes got 0.6.
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, alpha);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(BODY_SPACING, BODY_SPACING));
    dispatch(ui, setter, state);
    // Popped before EndDisabled, in reverse order of the pushes; the other way round the pop would
    // bring back the dimmed alpha and leave it in the style.
    ImGui::PopStyleVar(2);
    ImGui::EndDisabled();

    // The two reasons multiply, so a section that is both off and frozen is fainter than one that
    // is only off.
    const float opacity =
        (section_on ? 1.0f : OFF_BODY_OPACITY) * (frozen ? ImGui::GetStyle().DisabledAlpha : 1.0f);
    if (opacity < 1.0f) fade_body(body, first_vertex, opacity);
}

// Assumes that width grows in proportion to size: 12 points at width 100 with a limit of 80 gives
// 9.6, or MIN_FIT_POINTS if that is larger. At that minimum the text may still be wider than the
// limit. A limit of 4 or less means none, which also keeps the divisor above zero.
FitFont fit_text_font(const FitFont& font, float text_width, float max_width) noexcept {
    constexpr float NO_WIDTH_LIMIT = 4.0f;
    FitFont fitted = font;
    if (max_width > NO_WIDTH_LIMIT && text_width > max_width)
        fitted.size = std::max(MIN_FIT_POINTS, font.size * max_width / text_width);
    return fitted;
}

void fit_text(const Painter& painter, float x, float y, FitAnchor anchor, std::string_view text,
              const FitFont& font, Rgba color, float max_width) {
    // Measured at the unfitted size, which is what fit_text_font expects for its ratio.
    const float width = painter.measure.measure(text, font).w;
    draw_glow_text(painter, x, y, anchor, text, fit_text_font(font, width, max_width), color);
}

}  // namespace keld
