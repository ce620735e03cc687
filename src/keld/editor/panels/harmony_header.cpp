// The HARMONY tab's header row: MIDI CHORD, the chord shapes, VOICINGS with its popup and the
// five harmony snapshot slots with STORE.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/harmony_actions.h"
#include "keld/editor/panels/harmony_panel.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/learnable.h"

namespace keld {

namespace {

// Groups in the row stand GAP + GROUP_GAP = 8 px apart, buttons within a group 4 px.
constexpr float GAP = 4.0f, GROUP_GAP = 4.0f, HEADER_ROW_H = 26.0f;
constexpr float MIDI_W = 84.0f, SHAPE_W = 44.0f, VOICINGS_W = 84.0f, STORE_W = 46.0f;
constexpr float SLOT_MIN_W = 14.0f, SLOT_MAX_W = 22.0f;
constexpr float HEADER_POPUP_W = 220.0f, POPUP_ITEM_PITCH = 24.0f;

// Draws the list as an ordinary ImGui window and returns the index of the entry clicked in this
// frame, or nullopt. It shows in each frame it is called, so the caller has to keep the open flag.
// The index counts into the items passed in and must be used with that same list.
std::optional<std::size_t> voicing_library_popup(const Ui& ui, ImGuiID popup_id, float left, float top,
                                                 std::span<const Voicing> items) {
    const Theme theme = current_palette();
    // Ten px of padding are added to the rows: 3 items give 3 * 24 + 10 = 82 px.
    const float h = static_cast<float>(items.size()) * POPUP_ITEM_PITCH + 10.0f;
    std::optional<std::size_t> picked;
    ImGui::SetNextWindowPos(v2(left, top));
    ImGui::SetNextWindowSize(v2(HEADER_POPUP_W, h));
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    const std::string name = fmt::format("##voicings{:08x}", popup_id);
    if (ImGui::Begin(name.c_str(), nullptr, FLAGS)) {
        // NoFocusOnAppearing means that opening the list does not raise it. Raising it in each
        // frame keeps it above a panel that was clicked in the meantime.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ImDrawList& dl = *ImGui::GetWindowDrawList();
        dl.AddRectFilled(v2(left, top), v2(left + HEADER_POPUP_W, top + h), im_color(theme[PANELS]), 8.0f);
        dl.AddRect(v2(left, top), v2(left + HEADER_POPUP_W, top + h), im_color(theme[ACCENT_2]), 8.0f, 0,
                   1.0f);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const float y = top + 5 + POPUP_ITEM_PITCH * static_cast<float>(i);
            if (button_at(ui, {left + 5, y, left + 215, y + 22}, items[i].name, false, theme[ACCENT_2])
                    .clicked)
                picked = i;
        }
    }
    // ImGui wants End after Begin even when Begin returned false, so this stays outside the if.
    ImGui::End();
    return picked;
}

void snapshot_slots(const Ui& ui, HostSetter& setter, EditorState& state, float& x, float y, float width) {
    const Theme theme = current_palette();
    const std::array<bool, HARMONY_SNAPSHOT_SLOTS> filled = harmony_snapshot_filled(state);
    // STORE takes 46 px, and 24 px cover the five gaps of 4 px with 4 to spare. A width of 160
    // gives (160 - 70) / 5 = 18 px a slot; from 180 up the slots stay at 22, below 140 at 14.
    const float w = std::clamp((width - STORE_W - 24.0f) / 5.0f, SLOT_MIN_W, SLOT_MAX_W);
    // Read once before the loop, so the slots and STORE are drawn with the same state even if a
    // store call changes the flag in between.
    const bool armed = state.harmony_store_armed;
    for (std::size_t i = 0; i < HARMONY_SNAPSHOT_SLOTS; ++i) {
        const ControlRect rect{x, y, x + w, y + HEADER_ROW_H};
        x += w + GAP;
        const ControlResponse r = button_at(ui, rect, fmt::format("{}", i + 1), filled[i],
                                            armed ? theme[HIGHLIGHT] : theme[ACCENT_3]);
        if (r.hovered)
            state.hint =
                armed ? fmt::format("Save the current harmony setup into snapshot {}", i + 1)
                : filled[i]
                    ? fmt::format(
                          "SNAPSHOT {}: click = bring back this saved harmony setup (voices, intervals, "
                          "places, "
                          "levels) \u00b7 right-click = empty it",
                          i + 1)
                    : fmt::format(
                          "SNAPSHOT {} is empty: click to save your current harmony setup here, then switch "
                          "between snapshots with one click",
                          i + 1);
        // Tested before the click, so a frame that reports both empties the slot and does not also
        // store or recall.
        if (r.secondary_clicked || r.long_touched) {
            // The right-click is the slot's own: it never arms MIDI learn of the button.
            clear_learn_candidate(ui);
            if (filled[i]) clear_harmony_snapshot(state, i);
        } else if (r.clicked) {
            // An empty slot stores at once, without STORE. A filled one is overwritten while armed
            // and recalled otherwise.
            if (!filled[i] || armed)
                store_harmony_snapshot(state, i);
            else
                recall_harmony_snapshot(setter, state, i);
        }
    }
    const ControlResponse store =
        button_at(ui, {x, y, x + STORE_W, y + HEADER_ROW_H}, "STORE", armed, theme[HIGHLIGHT]);
    if (store.clicked) state.harmony_store_armed = !armed;
    // x is the caller's cursor: it ends at the right edge of STORE, from which the caller measures
    // the width of the row.
    x += STORE_W;
}

}  // namespace

void harmony_voices_header(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    float x = rect.x0;
    const float y = rect.y0;

    if (const auto midi = find_param(state, "hmidi")) {
        // The button shows and flips the unmodulated value, so modulation does not decide what a
        // click sets.
        const bool on = midi->param->unmodulated_plain() > 0.5f;
        const ControlResponse r = button_at(ui, {x, y, x + MIDI_W, y + HEADER_ROW_H},
                                            on ? "MIDI CHORD" : "MIDI: OFF", on, theme[ACCENT_2]);
        if (r.hovered)
            state.hint =
                "MIDI Chord: play chords on a MIDI track routed to ZT KELD and the harmony voices sing those "
                "notes";
        if (r.clicked) set_param_normalized(setter, *midi, on ? 0.0f : 1.0f);
    }
    // The cursor moves on even when the parameter was not found, so the groups after it keep their
    // places.
    x += MIDI_W + GAP + GROUP_GAP;

    for (const ChordShape& shape : CHORD_SHAPES) {
        const ControlResponse r =
            button_at(ui, {x, y, x + SHAPE_W, y + HEADER_ROW_H}, shape.name, false, theme[ACCENT_1]);
        if (r.hovered)
            state.hint = fmt::format(
                "Chord shape {}: sets the harmony voices (in-scale intervals). Locked voices are left as "
                "they are.",
                shape.name);
        if (r.clicked) apply_chord_shape(setter, state, shape);
        x += SHAPE_W + GAP;
    }
    x += GROUP_GAP;

    // The seed is 0, so the id does not depend on the surrounding window. It is both the key of
    // the open flag in the toolkit memory and part of the popup's window name.
    const ImGuiID popup_id = combine_id(0, "harmvoicings");
    ImGuiStorage& memory = toolkit_memory();
    bool open = memory.GetBool(popup_id, false);
    const ControlRect voicings{x, y, x + VOICINGS_W, y + HEADER_ROW_H};
    const ControlResponse vb = button_at(ui, voicings, "VOICINGS  ", open, theme[ACCENT_2]);
    const float tx = voicings.x1 - 8, ty = voicings.cy();
    painter.draw_list->AddTriangleFilled(v2(tx - 4, ty - 2), v2(tx + 4, ty - 2), v2(tx, ty + 3),
                                         im_color(theme[ACCENT_2]));
    if (vb.hovered)
        state.hint =
            "VOICING LIBRARY: pro chord voicings for the harmony voices (close, drop 2, drop 3, spread, "
            "add9, sus, "
            "gospel, R&B 9th...). Locked voices stay as they are.";
    // The flag is flipped before the list is drawn, so it appears in the same frame as the click,
    // and is written back once after a pick or Escape may have cleared it.
    if (vb.clicked) open = !open;
    if (open) {
        // Built only while the list is open. The picked index is applied to this same vector, so
        // it is in range.
        const std::vector<Voicing> items = harmony_voicings();
        if (const auto picked = voicing_library_popup(ui, popup_id, voicings.x0, voicings.y1 + 4, items)) {
            apply_voicing(setter, state, items[*picked].values);
            open = false;
        } else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
            open = false;
        }
    }
    memory.SetBool(popup_id, open);
    x += VOICINGS_W + GAP + GROUP_GAP;

    // The remaining width is passed by value and worked out before the call moves x.
    snapshot_slots(ui, setter, state, x, y, rect.x1 - x);
    // The buttons are placed by position, so the layout gets the row as one item as wide as the
    // part used, even where that is wider than rect.
    ImGui::SetCursorScreenPos(v2(rect.x0, rect.y0));
    ImGui::Dummy(v2(std::max(x - rect.x0, 1.0f), HEADER_ROW_H));
}

}  // namespace keld
