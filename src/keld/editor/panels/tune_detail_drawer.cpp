/*
 * Builds the detail row as a series of items: a MIDI column, groups of small knobs from a table,
 * and a key column. Values are read afresh from the parameters on each draw, and clicks write them
 * back through the host setter. The label, successor and hint functions need no window, so the
 * MIDI OUT click logic can run without drawing. MIDI TUNE and a plain MIDI OUT click push an undo
 * step before they write.
 */
#include "keld/editor/panels/tune_detail_drawer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/held_notes.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/panels/key_detect.h"
#include "keld/editor/panels/panel_layout.h"
#include "keld/editor/panels/quick_view.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/param_menu.h"

namespace keld {

namespace {

constexpr float ROW_SPACING = 3.0f;
constexpr float GROUP_GAP = 8.0f;
constexpr float TUNE_KNOB_SCALE = 0.72f;
constexpr float COLUMN_W = 118.0f, MIDI_TUNE_H = 28.0f, MIDI_OUT_H = 24.0f;
constexpr float AUTO_KEY_W = 96.0f, AUTO_KEY_H = 28.0f;
constexpr FitFont HELD_FONT{FontFamily::Proportional, 9.5f};
constexpr std::array<std::string_view, 4> MIDI_OUT_NAMES{"OFF", "VOICE", "ARP", "BOTH"};

constexpr std::string_view MIDI_TUNE_HINT =
    "MIDI Tune: route a MIDI track into ZT KELD and the vocal snaps to the notes you play";

// Groups with fewer than three knobs leave the rest of their array value-initialised. An empty id
// therefore marks an unused slot, and the drawing loop skips it.
struct DrawerKnob {
    std::string_view id, caption;
    ThemeSlot accent;
};
// Groups of knobs, 8 points apart.
constexpr std::array<std::array<DrawerKnob, 3>, 4> KNOB_GROUPS{{
    {{{"trans", "Transition", ACCENT_2}}},
    {{{"vibd", "Vibrato", ACCENT_3}, {"vibr", "Vib Rate", ACCENT_3}, {"vibdl", "Vib Delay", ACCENT_3}}},
    {{{"throat", "Throat", ACCENT_1}, {"nasal", "Nasal", ACCENT_1}}},
    {{{"octdnf", "Dn Char", ACCENT_3}, {"octupf", "Up Char", ACCENT_3}}},
}};

}  // namespace

// The clamp keeps the array index in range: a mode of 7 reads as BOTH and -1 as OFF.
std::string midi_out_label(std::int32_t mode) {
    return fmt::format("MIDI OUT: {}", MIDI_OUT_NAMES[static_cast<std::size_t>(std::clamp(mode, 0, 3))]);
}

// Clamping comes before the step. 3 gives (3 + 1) % 4 = 0, a stray 9 also gives 0, and -2 counts
// as 0 and gives 1.
std::int32_t midi_out_next(std::int32_t mode) noexcept {
    return (std::clamp(mode, 0, 3) + 1) % 4;
}

std::string midi_out_hint(bool in_key) {
    return fmt::format(
        "MIDI OUT (click to change): sends the note you sing (channel 1) and/or the arp's notes (channel 2) "
        "as MIDI, to play any instrument with your voice. In your DAW, route ZT KELD's MIDI output to the "
        "instrument's track (in FL Studio: ZT KELD's wrapper settings > MIDI output port, and the same port "
        "on the instrument). Shift+click: notes snap to your key or stay free (now {}). Right-click: menu.",
        in_key ? "in key" : "free");
}

void midi_out_clicked(HostSetter& setter, EditorState& state, bool shift) {
    if (shift) {
        // The flip starts from the unmodulated value, so modulation from the host does not decide
        // which way it goes.
        if (const auto key = find_param(state, "midikey"))
            set_param_normalized(setter, *key, key->param->unmodulated_plain() > 0.5f ? 0.0f : 1.0f);
        return;
    }
    // The parameter is a float. Rounding makes 1.9999 mode 2, where a plain cast would cut it to
    // 1.
    const auto mode = static_cast<std::int32_t>(std::lround(param_plain(state, "midiout")));
    push_undo_step(state);
    set_param_plain(setter, state, "midiout", static_cast<float>(midi_out_next(mode)));
}

void midi_tune_column(const Ui& ui, EditorState& state, HostSetter& setter) {
    const Theme theme = current_palette();
    ImGui::BeginGroup();
    column_space(GROUP_GAP);

    // Read once, before the button: the label, the lit state and the value written on a click all
    // follow from the same reading.
    const bool tune_on = param_plain(state, "tmidi") > 0.5f;
    const ControlResponse tune =
        button_at(ui, claim_rect(COLUMN_W, MIDI_TUNE_H), tune_on ? "MIDI TUNE: ON" : "MIDI TUNE: OFF",
                  tune_on, theme[ACCENT_2]);
    param_menu_on_right_click(state, tune, "tmidi");
    if (tune.hovered) state.hint = MIDI_TUNE_HINT;
    if (tune.clicked)
        if (const auto ref = find_param(state, "tmidi")) {
            // The step is pushed inside the lookup, so a click without the parameter leaves no
            // empty step in the history.
            push_undo_step(state);
            set_param_normalized(setter, *ref, tune_on ? 0.0f : 1.0f);
        }

    const std::string held = shared_text_words(state);
    const std::string line = held.empty() ? std::string{"no MIDI notes held"} : "held: " + held;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const FitRect text =
        painter_fit_text(ui_painter(ui), at.x, at.y, {0, 0}, line, HELD_FONT, theme[TEXT_DIM]);
    // The text is painted at a position, so this claims its space in the layout. The claimed width
    // stops at COLUMN_W, so a long list of held notes does not widen the column.
    ImGui::Dummy(ImVec2(std::min(text.max_x - text.min_x, COLUMN_W), text.max_y - text.min_y));

    const auto mode = static_cast<std::int32_t>(std::lround(param_plain(state, "midiout")));
    const ControlResponse out =
        button_at(ui, claim_rect(COLUMN_W, MIDI_OUT_H), midi_out_label(mode), mode > 0, theme[ACCENT_1]);
    param_menu_on_right_click(state, out, "midiout");
    if (out.hovered) state.hint = midi_out_hint(param_plain(state, "midikey") > 0.5f);
    if (out.clicked) midi_out_clicked(setter, state, ImGui::GetIO().KeyShift);
    ImGui::EndGroup();
}

void key_column(const Ui& ui, HostSetter& setter, EditorState& state) {
    ImGui::BeginGroup();
    column_space(GROUP_GAP);
    key_detect_panel(ui, setter, state);
    auto_key_button(ui, setter, state, claim_rect(AUTO_KEY_W, AUTO_KEY_H));
    ImGui::EndGroup();
}

void tune_detail_drawer(const Ui& ui, HostSetter& setter, EditorState& state) {
    const Theme theme = current_palette();
    // The braces below end the Row before PopStyleVar, so the 3 point spacing holds for the Row's
    // whole life. A return between push and pop would leave the style stack unbalanced.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ROW_SPACING, ImGui::GetStyle().ItemSpacing.y));
    {
        // The height is that of a small knob, so both button columns have to fit into it.
        Row row("tune_drawer_row", knob_size(TUNE_KNOB_SCALE).y, false);
        row.item("midi_tune", [&] { midi_tune_column(ui, state, setter); });
        for (const auto& group : KNOB_GROUPS) {
            row.space(GROUP_GAP);
            for (const DrawerKnob& k : group) {
                if (k.id.empty()) continue;
                // A knob whose parameter is not found is left out without a placeholder, and the
                // later items move left.
                if (const auto ref = find_param(state, k.id))
                    row.item(k.id, [&] {
                        knob(ui, setter, state, *ref, k.caption, theme[k.accent], TUNE_KNOB_SCALE);
                    });
            }
        }
        row.space(GROUP_GAP);
        row.item("key_column", [&] { key_column(ui, setter, state); });
    }
    ImGui::PopStyleVar();
}

}  // namespace keld
