/*
 * Draws two labelled knob rows from the layout's cursor, each row closed into one ImGui group. Its
 * single knobs go through tone_knob, which looks the parameter up by id at each call, while the
 * two type columns receive ids and do their own work. Values live in the parameters, so nothing is
 * kept here between frames.
 */
#include "keld/editor/panels/tone_drawer.h"

#include <array>
#include <cstdint>
#include <string_view>

#include <imgui.h>

#include "keld/editor/core/param_change.h"
#include "keld/editor/panels/section_knob_rows.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/knob.h"

namespace keld {

namespace {

constexpr float TONE_KNOB_SCALE = 1.15f;
constexpr float TYPE_TOP = 20.0f, TYPE_FIELD = 92.0f;
constexpr float GROUP_GAP = 18.0f;
// "Off": no second saturation type.
constexpr std::int32_t SAT_TYPE_B_NONE = 5;

struct ToneKnob {
    std::string_view id;
    std::string_view caption;
    ThemeSlot accent;
};

// An id that is not found still takes up a knob's size, so the knobs after it keep their places.
void tone_knob(const Ui& ui, HostSetter& setter, EditorState& state, const ToneKnob& k) {
    if (const auto param = find_param(state, k.id))
        knob(ui, setter, state, *param, k.caption, current_palette()[k.accent], TONE_KNOB_SCALE);
    else
        ImGui::Dummy(knob_size(TONE_KNOB_SCALE));
}

}  // namespace

void saturation_row(const Ui& ui, HostSetter& setter, EditorState& state) {
    // The group turns the row into one layout item. What follows starts below its tallest part
    // instead of below its last knob.
    ImGui::BeginGroup();
    type_a_column(ui, setter, state, "satk", TYPE_TOP, TYPE_FIELD);
    same_row();
    tone_knob(ui, setter, state, {"drive", "Saturation", ACCENT_2});
    same_row();
    // This column gets the blend's id besides its own, as picking a type here can also move the
    // blend.
    type_b_column(ui, setter, state, "satk2", SAT_TYPE_B_NONE, "satbl", TYPE_TOP, TYPE_FIELD);
    same_row();
    tone_knob(ui, setter, state, {"satbl", "Blend A \u2194 B", ACCENT_3});
    same_row(GROUP_GAP);
    tone_knob(ui, setter, state, {"exc", "Exciter", ACCENT_2});
    same_row();
    tone_knob(ui, setter, state, {"excf", "Exciter Freq", ACCENT_2});
    ImGui::EndGroup();
}

void sweetening_eq_row(const Ui& ui, HostSetter& setter, EditorState& state) {
    ImGui::BeginGroup();
    tone_knob(ui, setter, state, {"low", "Warmth", ACCENT_1});
    same_row();
    tone_knob(ui, setter, state, {"pres", "Presence", ACCENT_3});
    same_row();
    tone_knob(ui, setter, state, {"air", "Air", ACCENT_3});
    same_row(GROUP_GAP);
    tone_knob(ui, setter, state, {"tilt", "Tilt", ACCENT_1});
    ImGui::EndGroup();
}

void tone_drawer(const Ui& ui, HostSetter& setter, EditorState& state) {
    accent_label(ui, "SATURATION");
    saturation_row(ui, setter, state);
    accent_label(ui, "SWEETENING EQ");
    sweetening_eq_row(ui, setter, state);
}

}  // namespace keld
