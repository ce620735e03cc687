/*
 * Draws the reverb tab as nested ImGui groups, so each part lays itself out from the cursor and
 * the next is placed beside or below it as one item. Parameters are looked up by string id on each
 * draw, and a failed lookup leaves the rest of the drawer in place. Switch clicks made here go
 * through toggle_switch or toggle_freeze, which record the undo step before the first write. The
 * layer tabs write state.reverb_layer and the type picker and knobs drawn after them read it, so
 * the tabs must come first.
 */
#include "keld/editor/panels/reverb_drawer.h"

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/panels/duck_sources.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/pickers.h"

namespace keld {

namespace {

constexpr float MAIN_KNOB_SCALE = 1.0f, LAYER_KNOB_SCALE = 0.72f;
constexpr float FREEZE_W = 112.0f, FREEZE_H = 40.0f, FOLLOW_H = 22.0f, FOLLOW_GAP = 4.0f;
constexpr float LAYER_TAB_W = 78.0f, LAYER_TAB_H = 24.0f;

constexpr std::string_view FREEZE_HINT =
    "Freeze: grabs what you are singing and holds it as an endless pad under the beat. Map it to MIDI, "
    "automate it, or let it follow your VOCAL / the BEAT.";
constexpr std::string_view VOCAL_HINT =
    "FREEZE follows your VOCAL: it holds in the gaps and takes in each new phrase (needs FREEZE on)";
constexpr std::string_view BEAT_HINT =
    "FREEZE follows the BEAT (sidechain): a fresh grab of sound on every hit, held in between (needs "
    "FREEZE on)";

// Holds a theme slot instead of a colour, so the knob tables can be compile-time constants while
// knob_row looks up the colour in the current palette.
struct ReverbKnob {
    std::string_view id;
    std::string_view caption;
    ThemeSlot accent;
};

// Draws the knob, or an empty item of the same size when the id is not found. The neighbours then
// keep their places, and a following same_row still has an item to continue from.
void reverb_knob(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id,
                 std::string_view caption, Rgba colour, float scale) {
    if (const auto param = find_param(state, id))
        knob(ui, setter, state, *param, caption, colour, scale);
    else
        ImGui::Dummy(knob_size(scale));
}

// `first` tells whether the first knob starts at the cursor; with false it would join the previous
// item's line. The callers here pass true because they have just opened a group or called same_row
// themselves.
void knob_row(const Ui& ui, HostSetter& setter, EditorState& state, std::span<const ReverbKnob> knobs,
              bool first) {
    const Theme theme = current_palette();
    for (const ReverbKnob& k : knobs) {
        if (!first) same_row();
        first = false;
        reverb_knob(ui, setter, state, k.id, k.caption, theme[k.accent], MAIN_KNOB_SCALE);
    }
}

// One undo step, then the switch flipped.
void toggle_switch(HostSetter& setter, EditorState& state, std::string_view id) {
    // The lookup comes before the undo step, so an unknown id leaves no empty step in the history.
    const auto param = find_param(state, id);
    if (!param) return;
    push_undo_step(state);
    // The unmodulated value decides the flip, so modulation cannot turn a click round. A plain
    // value of 1 is above 0.5 and becomes 0; a plain value of 0 becomes 1.
    set_param_normalized(setter, *param, param->param->unmodulated_plain() > 0.5f ? 0.0f : 1.0f);
}

// Does not look at FREEZE: a click flips the follow parameter even while FREEZE is off, and only
// the hint tells the user that it needs FREEZE.
void follow_button(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect,
                   std::string_view caption, std::string_view id, Rgba colour, std::string_view hint) {
    const ControlResponse r = button_at(ui, rect, caption, param_switch_on(state, id), colour);
    if (r.hovered) state.hint = hint;
    if (r.clicked) toggle_switch(setter, state, id);
}

}  // namespace

void toggle_freeze(HostSetter& setter, EditorState& state) {
    const auto freeze = find_param(state, "freeze");
    if (!freeze) return;
    // Read before the write, because the old value also decides below whether the other two
    // switches are touched.
    const bool was_on = freeze->param->unmodulated_plain() > 0.5f;
    // One step is recorded ahead of up to three writes, so the freeze and the switches it turns on
    // belong to the same undo step.
    push_undo_step(state);
    set_param_normalized(setter, *freeze, was_on ? 0.0f : 1.0f);
    // Switching off ends here: "s_on" and "rev_on" stay on, even if an earlier freeze turned them
    // on.
    if (was_on) return;
    // A freeze is heard only through the space switch and the section.
    for (const std::string_view id : {"s_on", "rev_on"})
        if (const auto sw = find_param(state, id); sw && !(sw->param->unmodulated_plain() > 0.5f))
            set_param_normalized(setter, *sw, 1.0f);
}

// The group is opened even when "revk" is not found, so the same_row that follows in
// reverb_main_row still has an item to stand beside.
void reverb_type_picker(const Ui& ui, HostSetter& setter, EditorState& state) {
    ImGui::BeginGroup();
    column_space(18.0f);
    if (const auto type = find_param(state, "revk")) arrow_picker(ui, setter, state, *type, "Type", 80.0f);
    ImGui::EndGroup();
}

void reverb_main_row(const Ui& ui, HostSetter& setter, EditorState& state) {
    static constexpr std::array KNOBS{
        ReverbKnob{"rev", "Amount", ACCENT_3}, ReverbKnob{"rsize", "Size", ACCENT_3},
        ReverbKnob{"rdamp", "Damping", ACCENT_3}, ReverbKnob{"rpre", "Pre-Delay", ACCENT_3},
        ReverbKnob{"revwid", "Width", ACCENT_1}};
    ImGui::BeginGroup();
    reverb_type_picker(ui, setter, state);
    same_row();
    knob_row(ui, setter, state, KNOBS, true);
    ImGui::EndGroup();
}

void freeze_controls(const Ui& ui, HostSetter& setter, EditorState& state) {
    const Theme theme = current_palette();
    ImGui::BeginGroup();
    column_space(20.0f);
    // Read once before the button, so its caption and its lit state agree within the frame; a
    // click shows from the next frame on.
    const bool frozen = param_switch_on(state, "freeze");
    const ControlResponse freeze =
        button_at(ui, take_rect(FREEZE_W, FREEZE_H), frozen ? "FROZEN" : "FREEZE", frozen, theme[ACCENT_1]);
    if (freeze.hovered) state.hint = FREEZE_HINT;
    if (freeze.clicked) toggle_freeze(setter, state);
    column_space(4.0f);
    const ControlRect row = take_rect(FREEZE_W, FOLLOW_H);
    // The two follow buttons share FREEZE's width: (112 - 4) / 2 = 54 each. VOCAL is measured from
    // the left edge and BEAT from the right, which leaves the gap of 4 between them.
    const float half = (FREEZE_W - FOLLOW_GAP) / 2;
    follow_button(ui, setter, state, {row.x0, row.y0, row.x0 + half, row.y1}, "VOCAL", "frzvoc",
                  theme[ACCENT_2], VOCAL_HINT);
    follow_button(ui, setter, state, {row.x1 - half, row.y0, row.x1, row.y1}, "BEAT", "frzbt",
                  theme[ACCENT_3], BEAT_HINT);
    ImGui::EndGroup();
}

void reverb_second_row(const Ui& ui, HostSetter& setter, EditorState& state) {
    static constexpr std::array CUTS{ReverbKnob{"revlc", "Low Cut", ACCENT_1},
                                     ReverbKnob{"revhc", "High Cut", ACCENT_1},
                                     ReverbKnob{"revduck", "Ducking", ACCENT_2}};
    static constexpr std::array COLOUR{ReverbKnob{"shim", "Shimmer", ACCENT_2},
                                       ReverbKnob{"revrev", "Reverse", ACCENT_2}};
    ImGui::BeginGroup();
    knob_row(ui, setter, state, CUTS, true);
    same_row();
    // A group of its own makes whatever the hint draws count as one item, so the same_row(12)
    // after it places the Shimmer knob beside the whole of it.
    ImGui::BeginGroup();
    sidechain_hint(ui, setter, state, 12.0f, ImGui::GetTime());
    ImGui::EndGroup();
    same_row(12.0f);
    knob_row(ui, setter, state, COLOUR, true);
    same_row();
    freeze_controls(ui, setter, state);
    ImGui::EndGroup();
}

// The power switch and the tab are independent: the switch changes the layer's on parameter, the
// tab only which layer is shown. A layer can therefore be edited while it is off.
void reverb_layer_tab(const Ui& ui, HostSetter& setter, EditorState& state, unsigned layer) {
    const ReverbLayerView& view = reverb_layer(layer);
    ImGui::BeginGroup();
    if (const auto on = find_param(state, view.on))
        power_switch(ui, setter, state, *on);
    else
        ImGui::Dummy(ImVec2(POWER_SWITCH_SIZE, POWER_SWITCH_SIZE));
    same_row();
    // Compares "is zero" on both sides, so any non-zero state counts as layer C, just as
    // reverb_layer() reads it. With state 3 and layer 1 both sides are false, and the tab is lit.
    const bool shown = (state.reverb_layer == 0) == (layer == 0);
    const ControlResponse tab =
        button_at(ui, take_rect(LAYER_TAB_W, LAYER_TAB_H), view.title, shown, view.colour);
    if (tab.hovered)
        state.hint = fmt::format("{}: show this reverb layer's controls (the power button turns it on / off)",
                                 view.title);
    // This is view state and no parameter, so there is no undo step and no write to the host.
    if (tab.clicked) state.reverb_layer = layer == 0 ? 0 : 1;
    ImGui::EndGroup();
}

void reverb_layer_tabs(const Ui& ui, HostSetter& setter, EditorState& state) {
    ImGui::BeginGroup();
    reverb_layer_tab(ui, setter, state, 0);
    column_space(2.0f);
    reverb_layer_tab(ui, setter, state, 1);
    column_space(2.0f);
    // Looked up after both tabs have run, so a click on a tab changes this picker in the same
    // frame.
    if (const auto type = find_param(state, reverb_layer(state.reverb_layer).type))
        arrow_picker(ui, setter, state, *type, "", 108.0f);
    ImGui::EndGroup();
}

void reverb_layer_controls(const Ui& ui, HostSetter& setter, EditorState& state) {
    ImGui::BeginGroup();
    reverb_layer_tabs(ui, setter, state);
    const ReverbLayerView& view = reverb_layer(state.reverb_layer);
    same_row(2.0f);
    // Knob ids and labels are parallel arrays of ten, so an entry moved in one must move in the
    // other. The first knob is already placed by the same_row above; the others follow with zero
    // spacing.
    for (std::size_t i = 0; i < view.knobs.size(); ++i) {
        if (i > 0) ImGui::SameLine(0.0f, 0.0f);
        reverb_knob(ui, setter, state, view.knobs[i], REVERB_LAYER_LABELS[i], view.colour, LAYER_KNOB_SCALE);
    }
    ImGui::EndGroup();
}

void reverb_layers_drawer(const Ui& ui, HostSetter& setter, EditorState& state) {
    reverb_main_row(ui, setter, state);
    reverb_second_row(ui, setter, state);
    accent_label(
        ui,
        "MORE REVERBS \u00b7 blend up to 3 reverbs at once (A = the main reverb above); B and C have "
        "every control A has");
    reverb_layer_controls(ui, setter, state);
}

}  // namespace keld
