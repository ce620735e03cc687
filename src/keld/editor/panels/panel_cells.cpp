/*
 * Draws two short rows of parameter controls from small tables. Each row looks its parameters up
 * in the editor state, skips those it does not find, and hands the rest with their theme colour to
 * the toolkit, which draws them and gets the setter for changes. Items are joined with SameLine,
 * so the caller's cursor decides where a row starts.
 */
#include "keld/editor/panels/panel_cells.h"

#include <array>

#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/knob.h"

namespace keld {

namespace {

struct KnobCell {
    std::string_view id;
    std::string_view caption;
    ThemeSlot accent;
};
constexpr std::array HB_KNOBS{KnobCell{"hbtone", "Tone", ACCENT_3}, KnobCell{"hbdist", "Distance", ACCENT_2},
                              KnobCell{"hbglue", "Glue", ACCENT_1}};

}  // namespace

void mic_modeler_cells(const Ui& ui, HostSetter& setter, EditorState& state) {
    const Theme theme = current_palette();
    if (const auto on = find_param(state, "micon")) {
        power_switch(ui, setter, state, *on);
        ImGui::SameLine();
    }
    struct DragCell {
        std::string_view id;
        ThemeSlot accent;
        std::string_view hint;
    };
    constexpr std::array cells{DragCell{"micamt", ACCENT_3, MIC_AMOUNT_HINT},
                               DragCell{"micdist", ACCENT_2, MIC_DISTANCE_HINT}};
    // The switch has already asked for the same line, so only a second box needs to; a skipped
    // parameter leaves no gap.
    bool first = true;
    for (const DragCell& cell : cells) {
        const auto param = find_param(state, cell.id);
        if (!param) continue;
        if (!first) ImGui::SameLine();
        first = false;
        // The box writes its own hint when hovered; this window's wording replaces it.
        if (vertical_drag_value(ui, setter, state, *param, MIC_CELL_WIDTH, theme[cell.accent]).hovered)
            state.hint = std::string(cell.hint);
    }
}

void hb_knob_row(const Ui& ui, HostSetter& setter, EditorState& state) {
    const Theme theme = current_palette();
    // Pushed before the first knob and popped after the last; a return in between would leave the
    // zero spacing on ImGui's style stack.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    bool first = true;
    for (const KnobCell& cell : HB_KNOBS) {
        const auto param = find_param(state, cell.id);
        if (!param) continue;
        if (!first) ImGui::SameLine();
        first = false;
        knob(ui, setter, state, *param, cell.caption, theme[cell.accent], HB_KNOB_SCALE);
    }
    ImGui::PopStyleVar();
}

}  // namespace keld
