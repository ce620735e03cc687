/*
 * Builds the TUNE and FX rows cell by cell through Row. Knob tables name an accent role, and
 * accent_of resolves it against the colours the caller passes in. A knob whose parameter is not
 * found is not handed to the row at all. The type columns take their ids and sizes as arguments,
 * so other panels can draw them for their own parameters. type_b_picker reports a change to
 * type_b_changed, the one place here that moves a blend by itself.
 */
#include "keld/editor/panels/section_knob_rows.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/panels/panel_layout.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/pickers.h"
#include "keld/editor/toolkit/sync_knob.h"

namespace keld {

namespace {

// Dist Type B's value for "no second type" (also its default).
constexpr std::int32_t DIST_TYPE_B_NONE = 11;
constexpr float DIST_TYPE_TOP = 14.0f, DIST_TYPE_FIELD = 78.0f;
// Compared with the plain value in percent, not the normalized one.
constexpr float BLEND_QUIET_PERCENT = 1.0f;

// A role instead of a colour: the tables below are compile-time constants, while the colours
// depend on the current theme.
enum class Accent : std::uint8_t { A1, A2, A3 };

struct SectionKnob {
    std::string_view id;
    std::string_view caption;
    Accent accent;
};

// The order here is the order on screen, from left to right after the key and scale column.
constexpr std::array TUNE_KNOBS{
    SectionKnob{"speed", "Retune Speed", Accent::A2}, SectionKnob{"amt", "Amount", Accent::A2},
    SectionKnob{"human", "Humanize", Accent::A2},     SectionKnob{"shift", "Pitch", Accent::A3},
    SectionKnob{"formant", "Formant", Accent::A3},    SectionKnob{"octdn", "Oct Down", Accent::A1},
    SectionKnob{"octup", "Oct Up", Accent::A1},
};

// Ensemble, chorus and phaser: amount, rate with its sync switch and division, depth (none for
// the phaser).
struct ModulationGroup {
    SectionKnob amount;
    std::string_view rate, sync, division;
    std::string_view depth;
};
constexpr std::array MODULATION_GROUPS{
    ModulationGroup{{"ens", "Ensemble", Accent::A1}, "ensrate", "enssync", "ensdiv", "ensdep"},
    ModulationGroup{{"cho", "Chorus", Accent::A3}, "chorate", "chosync", "chodiv", "chodep"},
    ModulationGroup{{"pha", "Phaser", Accent::A2}, "pharate", "phasync", "phadiv", ""},
};
constexpr float MODULATION_GROUP_GAP = 12.0f;

// A1 and A2 are tested and everything else yields a3, so a new role needs its own case here.
Rgba accent_of(const BodyAccents& accents, Accent a) noexcept {
    return a == Accent::A1 ? accents.a1 : a == Accent::A2 ? accents.a2 : accents.a3;
}

// The lookup is done outside the cell, so a missing parameter adds no cell. The parameter id
// doubles as the cell's id and so should occur once per row.
void section_knob_item(Row& row, const Ui& ui, HostSetter& setter, EditorState& state,
                       const SectionKnob& cell, const BodyAccents& accents) {
    if (const auto param = find_param(state, cell.id))
        row.item(cell.id, [&] {
            knob(ui, setter, state, *param, cell.caption, accent_of(accents, cell.accent), 1.0f);
        });
}

}  // namespace

BodyAccents body_accents() noexcept {
    const Theme theme = current_palette();
    return {theme[ACCENT_1], theme[ACCENT_2], theme[ACCENT_3]};
}

// [SECTION] TUNE

void key_scale_column(const Ui& ui, HostSetter& setter, EditorState& state) {
    ImGui::BeginGroup();
    column_space(4);
    if (const auto key = find_param(state, "key")) arrow_picker(ui, setter, state, *key, "Key", 60);
    column_space(8);
    if (const auto scale = find_param(state, "scale")) arrow_picker(ui, setter, state, *scale, "Scale", 100);
    ImGui::EndGroup();
}

void tune_knob_row(const Ui& ui, HostSetter& setter, EditorState& state, const BodyAccents& accents) {
    // The row is as tall as a full-size knob, and the last argument centres the shorter picker
    // column against the knobs.
    Row row("tune_row", knob_size(1.0f).y, true);
    row.item("key_scale", [&] { key_scale_column(ui, setter, state); });
    row.space(12);
    for (const SectionKnob& cell : TUNE_KNOBS) section_knob_item(row, ui, setter, state, cell, accents);
}

// [SECTION] FX

void type_a_column(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view type_a, float top,
                   float field_width) {
    ImGui::BeginGroup();
    column_space(top);
    if (const auto param = find_param(state, type_a))
        arrow_picker(ui, setter, state, *param, "Type A", field_width);
    ImGui::EndGroup();
}

void type_b_column(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view type_b,
                   std::int32_t none_value, std::string_view blend, float top, float field_width) {
    ImGui::BeginGroup();
    column_space(top);
    // Both parameters are required: without the blend the picker could not keep the second type
    // audible, so Type B is left out altogether. The group is still opened and closed, which keeps
    // the column in the row.
    const auto type_b_param = find_param(state, type_b);
    const auto blend_param = find_param(state, blend);
    if (type_b_param && blend_param)
        type_b_picker(ui, setter, state, *type_b_param, none_value, *blend_param, "Type B", field_width);
    ImGui::EndGroup();
}

void fx_drive_row(const Ui& ui, HostSetter& setter, EditorState& state, const BodyAccents& accents) {
    Row row("fx_drive_row", knob_size(1.0f).y, true);
    section_knob_item(row, ui, setter, state, {"dist", "Distortion", Accent::A2}, accents);
    section_knob_item(row, ui, setter, state, {"distdrv", "Drive", Accent::A2}, accents);
    row.item("type_a", [&] { type_a_column(ui, setter, state, "disttype", DIST_TYPE_TOP, DIST_TYPE_FIELD); });
    // The blend passed here, "distbl", is the same parameter as the next knob, so picking a second
    // type at blend 0 moves that knob to 50%.
    row.item("type_b", [&] {
        type_b_column(ui, setter, state, "disttype2", DIST_TYPE_B_NONE, "distbl", DIST_TYPE_TOP,
                      DIST_TYPE_FIELD);
    });
    section_knob_item(row, ui, setter, state, {"distbl", "Blend A \u2194 B", Accent::A3}, accents);
    section_knob_item(row, ui, setter, state, {"disttone", "Tone", Accent::A2}, accents);
    row.space(16);
    section_knob_item(row, ui, setter, state, {"lofi", "Lo-Fi", Accent::A3}, accents);
}

void fx_modulation_row(const Ui& ui, HostSetter& setter, EditorState& state, const BodyAccents& accents) {
    Row row("fx_modulation_row", knob_size(1.0f).y, false);
    for (std::size_t g = 0; g < MODULATION_GROUPS.size(); ++g) {
        const ModulationGroup& group = MODULATION_GROUPS[g];
        // The gap goes between groups only: three groups get two gaps of 12, and none before the
        // first.
        if (g > 0) row.space(MODULATION_GROUP_GAP);
        section_knob_item(row, ui, setter, state, group.amount, accents);
        const auto sync = find_param(state, group.sync);
        const auto rate = find_param(state, group.rate);
        const auto division = find_param(state, group.division);
        // The sync knob takes the switch, the free rate and the division together, so the cell is
        // dropped if one of them is missing. It borrows the accent of the group's amount knob, as
        // Depth does.
        if (sync && rate && division)
            row.item(group.rate, [&] {
                sync_knob(ui, setter, state, *sync, *rate, *division, "Rate",
                          accent_of(accents, group.amount.accent), 1.0f);
            });
        if (!group.depth.empty())
            section_knob_item(row, ui, setter, state, {group.depth, "Depth", group.amount.accent}, accents);
    }
}

// [SECTION] Type B

void type_b_changed(HostSetter& setter, EditorState& state, const ParamRef& type_b, std::int32_t none_value,
                    const ParamRef& blend, std::int32_t value) {
    // With blend at 0, choosing type 3 goes on to move it, while choosing the none value returns.
    // A blend of exactly 1 is left alone and 0.99 is not. The unmodulated value is tested, so a
    // blend raised only by modulation still counts as quiet. The negated comparison also leaves a
    // NaN blend untouched.
    if (value == none_value || !(blend.param->unmodulated_plain() < BLEND_QUIET_PERCENT)) return;
    // The setter takes a normalized value, so the 50% goes through the parameter's own range.
    set_param_normalized(setter, blend,
                         static_cast<float>(blend.param->plain_to_normalized(BLEND_BOTH_PERCENT)));
    // The text spells out 50%, so it must change together with BLEND_BOTH_PERCENT.
    state.assist_log.push_back(AssistLine{
        false, fmt::format("{} set: blend moved to 50% so you hear both (BLEND knob: 0% = only Type A, "
                           "100% = only Type B).",
                           type_b.param->name())});
}

void type_b_picker(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& type_b,
                   std::int32_t none_value, const ParamRef& blend, std::string_view label,
                   float field_width) {
    const ArrowPick pick = arrow_picker(ui, setter, state, type_b, label, field_width);
    // Runs only when the picker reports a change, not whenever a second type is selected. The user
    // can therefore turn the blend back to 0 afterwards and it stays there.
    if (pick.changed != 0) type_b_changed(setter, state, type_b, none_value, blend, pick.value);
}

}  // namespace keld
