/*
 * Draws the visible page of the rack as three cards and turns what the user does on them into
 * parameter changes. rack_panel draws the page row, lets a running drag switch the page, draws the
 * cards and ends with finish_frame. Knobs, switches and preset steps act while their card is
 * drawn, but moves, swaps and the opening of the picker go into RackRequests, which lives for one
 * frame, so slots do not change places while cards are still being drawn. The page, the drag and
 * the open picker live in EditorState and carry over between frames.
 */
#include "keld/editor/panels/rack_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/rack_actions.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/rack_picker.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/child_area.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/pickers.h"
#include "keld/stages/rack/rack_catalogue.h"
#include "keld/stages/rack/rack_text.h"

// Index
// - [SECTION] Layout and frame requests
// - [SECTION] Page row
// - [SECTION] Card
// - [SECTION] Panel

namespace keld {

namespace {

// [SECTION] Layout and frame requests

constexpr std::array<ThemeSlot, RACK_SLOT_COUNT> SLOT_ACCENTS{ACCENT_1,  ACCENT_2, ACCENT_3,
                                                              HIGHLIGHT, ACCENT_1, ACCENT_2};
constexpr float RACK_KNOB_SCALE = 0.82f;
// Width of three knob cells at the rack's scale; rack_knob_row spreads what is left of a row
// between them.
constexpr float KNOBS_ROW_W = 3 * 82.0f * RACK_KNOB_SCALE;  // 201.72
// Strip kept free at the right of a card for the mix and Granular's delay.
constexpr float SIDE_COLUMN = 76.0f;
constexpr FitFont OTHER_LABEL_FONT{FontFamily::Proportional, 11.5f};
constexpr FitFont OTHER_TEXT_FONT{FontFamily::Proportional, 12.0f};
constexpr FitFont EMPTY_FONT{FontFamily::Proportional, 11.5f};

// Its one placeholder takes the slot number counted from 1. It is passed through fmt::runtime, so
// a placeholder without an argument would throw while drawing instead of failing to compile.
constexpr std::string_view NAME_FIELD_HINT =
    "Presets for the effect in slot {} (25 for every effect). Whole-rack chains are in the RACK PRESETS menu "
    "at "
    "the top of this section.";

// Top left corner and size of a card in screen coordinates; the parts of a card are placed by
// fixed offsets from z and v.
struct CardLayout {
    float z = 0.0f, v = 0.0f, w = 0.0f, h = 0.0f;
    [[nodiscard]] ControlRect rect() const noexcept { return {z, v, z + w, v + h}; }
};

// What the cards ask for this frame, carried out at its end.
struct RackRequests {
    // Both pairs hold rack-wide indexes from 0, not positions on the page: dragging slot 2 onto
    // slot 5 gives {4, 1}.
    std::optional<std::pair<std::size_t, std::size_t>> move;  // target, source
    std::optional<std::pair<std::size_t, std::size_t>> swap;  // slot, neighbour
    // Set in the frame in which a name field opens the picker, so that finish_frame does not take
    // a press in that frame for a click outside the picker and close it at once.
    bool picker_opened = false;
};

// True in the frame a button goes down, not while it is held.
bool any_pressed() {
    for (ImGuiMouseButton b = 0; b < ImGuiMouseButton_COUNT; ++b)
        if (ImGui::IsMouseClicked(b)) return true;
    return false;
}

// True in the frame a button comes up, which is when a dragged slot is dropped.
bool any_released() {
    for (ImGuiMouseButton b = 0; b < ImGuiMouseButton_COUNT; ++b)
        if (ImGui::IsMouseReleased(b)) return true;
    return false;
}

// True for as long as a button is held; already false in the frame the last one comes up.
bool any_down() {
    for (ImGuiMouseButton b = 0; b < ImGuiMouseButton_COUNT; ++b)
        if (ImGui::IsMouseDown(b)) return true;
    return false;
}

// [SECTION] Page row

void page_row(const Ui& ui, EditorState& state, const ControlRect& area) {
    const Theme theme = current_palette();
    const float x0 = area.x0, y0 = area.y0;
    // With two pages, the arrows name their page outright instead of stepping, so they need no
    // range check.
    if (button_at(ui, {x0, y0, x0 + 26.0f, y0 + 20.0f}, "<", false, Rgba{}).clicked) state.rack_page = 0;
    for (std::uint8_t page = 0; page < 2; ++page) {
        const float left = x0 + (page == 0 ? 30.0f : 150.0f);
        // Slot numbers in the labels count from 1: page 1 gives 1 * 3 + 1 = 4, hence "SLOTS 4-6".
        const std::size_t first = page * RACK_SLOTS_PER_PAGE + 1;
        const ControlResponse r =
            button_at(ui, {left, y0, left + 116.0f, y0 + 20.0f}, fmt::format("SLOTS {}-{}", first, first + 2),
                      state.rack_page == page, theme[ACCENT_1]);
        if (r.hovered) state.hint = rack_used_slots(state, page);
        if (r.clicked) state.rack_page = page;
    }
    if (button_at(ui, {x0 + 274.0f, y0, x0 + 300.0f, y0 + 20.0f}, ">", false, Rgba{}).clicked)
        state.rack_page = 1;
    const Painter painter = ui_painter(ui);
    const FitRect label = painter_fit_text(painter, x0 + 312.0f, y0 + 11.0f, {0, 1},
                                           "OTHER PAGE:", OTHER_LABEL_FONT, theme[ACCENT_3]);
    // Placed from the measured end of the label, so the gap stays 8 points however wide the font
    // makes it. It reads rack_page after the buttons, so it follows a click in the same frame.
    painter_fit_text_owned(painter, label.max_x + 8.0f, y0 + 11.0f, {0, 1},
                           rack_other_page_slots(state, state.rack_page), OTHER_TEXT_FONT, theme[TEXT]);
}

// While a slot is dragged over the page row, the page under the pointer shows from the next frame.
void page_switch_while_dragging(EditorState& state, const ControlRect& area) {
    // ImGui reports a far-off position when there is no pointer, so the position is checked before
    // it is compared.
    if (!state.rack_dragging || !ImGui::IsMousePosValid()) return;
    const ImVec2 p = ImGui::GetIO().MousePos;
    // The split at 150 is the left edge of the second page button in page_row; if one moves, the
    // other has to follow. Everything left of it, the "<" button included, selects the first page.
    if (p.x >= area.x0 && p.x <= area.x1 && p.y >= area.y0 && p.y <= area.y0 + 22.0f)
        state.rack_page = p.x >= area.x0 + 150.0f ? 1 : 0;
}

// [SECTION] Card

void drag_handle(const Ui& ui, EditorState& state, const CardLayout& c, std::size_t s, Rgba colour) {
    // The slot index in the id keeps the handles of different slots apart, also when the page
    // changes in the middle of a drag. The area ends 30 points in, where the header begins.
    const ControlResponse r =
        control_response(combine_id(area_id(), fmt::format("rkdrag{}", s)),
                         {c.z + 2.0f, c.v + 2.0f, c.z + 30.0f, c.v + 46.0f}, Sense::ClickAndDrag);
    if (r.hovered && !state.rack_dragging)
        state.hint = fmt::format(
            "Slot {}: drag the number or the dots onto another slot to move this effect there "
            "(the rack runs slot 1 to slot 6)",
            s + 1);
    // The source is kept in the state because its card is no longer drawn once the drag has
    // switched the page.
    if (r.drag_started) {
        state.rack_dragging = true;
        state.rack_drag_from = static_cast<std::uint8_t>(s);
    }
    // The dragged slot's number stays enlarged for the whole drag to show where the effect comes
    // from.
    const bool big = r.drag_started || (state.rack_dragging && state.rack_drag_from == s);
    const Painter painter = ui_painter(ui);
    painter_fit_text_display(painter, c.z + 12.0f, c.v + 16.0f, {0, 1}, s + 1,
                             FitFont{FontFamily::Proportional, big ? 20.0f : 16.0f}, colour);
    const Rgba dim = current_palette()[TEXT_DIM];
    // Two columns at 13 and 18 points, three rows at 32, 37 and 42, all inside the drag area.
    for (int col = 0; col < 2; ++col)
        for (int row = 0; row < 3; ++row)
            painter.draw_list->AddCircleFilled(v2(c.z + 13.0f + 5.0f * col, c.v + 32.0f + 5.0f * row), 1.3f,
                                               im_color(dim));
}

void drop_target(const Ui& ui, const EditorState& state, const CardLayout& c, std::size_t s,
                 RackRequests& out) {
    // The source slot is no target, so letting go over it ends the drag without a move. This test
    // relies on rack_dragging still being set in the release frame: finish_frame clears it after
    // the cards are drawn.
    if (!state.rack_dragging || !ImGui::IsMousePosValid() || state.rack_drag_from == s) return;
    const ImVec2 p = ImGui::GetIO().MousePos;
    if (p.x < c.z || p.x > c.z + c.w || p.y < c.v || p.y > c.v + c.h) return;
    ui_painter(ui).draw_list->AddRect(v2(c.z, c.v), v2(c.z + c.w, c.v + c.h),
                                      im_color(current_palette()[HIGHLIGHT]), 10.0f, 0, 3.0f);
    // Only recorded here; the parameters change once all cards have been drawn.
    if (any_released()) out.move = std::pair{s, static_cast<std::size_t>(state.rack_drag_from)};
}

// "<", the name field (also on an empty slot) and ">".
void preset_stepper(const Ui& ui, HostSetter& setter, EditorState& state, const CardLayout& c, std::size_t s,
                    std::uint64_t kind, RackRequests& out) {
    const Theme theme = current_palette();
    const auto presets = rack_effect_presets(kind);
    // Empty when no preset is current; the name field then reads PRESETS.
    const std::optional<std::size_t> current = rack_slot_preset(state, s);
    const float y = c.v + 40.0f;
    // A card 240 points wide gets a field of 100; from 310 points on it stays at 170, and below
    // 230 at 90.
    const float name_w = std::clamp(c.w - 140.0f, 90.0f, 170.0f);
    const ControlRect field{c.z + 57.0f, y, c.z + 57.0f + name_w, y + 20.0f};
    const std::string step_hint =
        fmt::format("Slot {}: previous / next {} preset", s + 1, RACK_CATALOGUE[kind].name);
    // An effect without presets has nothing to step through, but its name field is still drawn so
    // that the picker can be reached.
    if (!presets.empty()) {
        for (const int step : {-1, 1}) {
            // In a card 300 points wide the field is 160 wide, so "<" covers 34 to 54, the field
            // 57 to 217 and ">" 220 to 240.
            const float left = step < 0 ? c.z + 34.0f : field.x1 + 3.0f;
            const ControlResponse r =
                button_at(ui, {left, y, left + 20.0f, y + 20.0f}, step < 0 ? "<" : ">", false, Rgba{});
            if (r.hovered) state.hint = step_hint;
            // apply_rack_preset takes the slot counted from 1, unlike rack_slot_id and the
            // requests, which count from 0.
            if (r.clicked)
                apply_rack_preset(setter, state, s + 1, kind,
                                  *presets[rack_step_preset(current, presets.size(), step)]);
        }
    }
    const bool open_here = state.rack_picker_open && state.rack_picker_slot == s;
    const ControlResponse name =
        button_at(ui, field, current ? presets[*current]->name : std::string_view("PRESETS"), open_here,
                  theme[ACCENT_3]);
    if (name.hovered) state.hint = fmt::format(fmt::runtime(NAME_FIELD_HINT), s + 1);
    // A click on the field whose picker is open closes it; a click on another slot's field makes
    // open_here false there, so the picker stays open and changes to that slot.
    if (name.clicked) {
        state.rack_picker_open = !open_here;
        state.rack_picker_slot = static_cast<std::uint8_t>(s);
        out.picker_opened = state.rack_picker_open;
    }
}

// Power, effect and the move arrows, laid out in the panel's own area: a child area there would
// take the pointer from the preset stepper beneath its rectangle.
void rack_slot_header(const Ui& ui, HostSetter& setter, EditorState& state, const CardLayout& c,
                      std::size_t s, RackRequests& out) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, v2(3.0f, 3.0f));
    ImGui::SetCursorScreenPos(v2(c.z + 30.0f, c.v + 4.0f));
    ImGui::BeginGroup();
    // Without the parameter a blank of the same size keeps the effect picker and the arrows in
    // place.
    if (const auto on = find_param(state, rack_slot_id("rko", s)))
        power_switch(ui, setter, state, *on);
    else
        ImGui::Dummy(v2(POWER_SWITCH_SIZE, POWER_SWITCH_SIZE));
    ImGui::SameLine();
    if (const auto kind = find_param(state, rack_slot_id("rkk", s))) {
        // A new effect starts its extra controls in the middle; A to C and the mix stay.
        if (arrow_picker(ui, setter, state, *kind, "", std::max(c.w - 196.0f, 1.0f)).changed != 0)
            for (const std::string_view id : {"rkd", "rke", "rkf"})
                set_param_plain(setter, state, rack_slot_id(id, s), 0.5f);
    }
    ImGui::SameLine();
    ImGui::BeginGroup();
    column_space(14.0f);
    // The arrows have the same text in every card, so the slot index has to tell their ids apart.
    ImGui::PushID(static_cast<int>(s));
    // The first slot has no left arrow and the last no right one, which keeps s - 1 from wrapping
    // below zero and s + 1 inside the rack. A neighbour may be on the other page: the right arrow
    // of slot 3 asks for {2, 3}.
    if (s > 0 && small_text_button(ui, "\u25c0").clicked) out.swap = std::pair{s, s - 1};
    if (s > 0) ImGui::SameLine();
    if (s + 1 < RACK_SLOT_COUNT && small_text_button(ui, "\u25b6").clicked) out.swap = std::pair{s, s + 1};
    ImGui::PopID();
    ImGui::EndGroup();
    ImGui::EndGroup();
    ImGui::PopStyleVar();
}

// The text names what a click will do: `off` is shown while the switch is off, and `on` while it
// is on.
void hold_stop_button(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                      std::string_view off, std::string_view on, std::string_view hint) {
    ImGui::BeginGroup();
    column_space(14.0f);
    // Read before the button, so a click writes the opposite of what was shown.
    const bool lit = param_switch_on(param);
    const ControlResponse r =
        button_at(ui, take_rect(64.0f, 40.0f), lit ? on : off, lit, current_palette()[HIGHLIGHT]);
    if (r.hovered) state.hint = hint;
    // A performance switch: no undo step.
    if (r.clicked) set_param_normalized(setter, param, lit ? 0.0f : 1.0f);
    ImGui::EndGroup();
}

// Draws one of the six controls by its index. Effects share the same parameters, so the label and
// the value text are looked up by effect and control.
void rack_knob(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t s, std::uint64_t kind,
               std::size_t control, Rgba colour) {
    const auto param = find_param(state, rack_slot_id(RACK_KNOB_IDS[control], s));
    if (!param) return;
    const std::string_view label = RACK_CATALOGUE[kind].knobs[control].name;
    // Control 2 is C, which these two effects use as a switch rather than a range, so it gets a
    // button in place of a knob.
    if (control == 2 && kind == STUTTER_KIND) return stutter_hold_button(ui, setter, state, *param);
    if (control == 2 && kind == TAPE_STOP_KIND) return tape_stop_button(ui, setter, state, *param);
    // The text is made from the value without modulation, so it shows what the user has set.
    knob(ui, setter, state, *param, label, colour, RACK_KNOB_SCALE,
         rack_param_text(kind, control, param->param->unmodulated_plain()));
}

// Controls `first` .. `first` + 2 over `row`, spaced so that three knobs fill it.
void rack_knob_row(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& row,
                   std::size_t s, std::uint64_t kind, std::size_t first, Rgba colour) {
    // In a narrow card the spacing is negative: the knobs' cells overlap, their faces do not.
    const float spacing = (row.width() - KNOBS_ROW_W) / 3;
    // Slot and first control together give the two rows of a card different ids.
    child_area(combine_id(area_id(), fmt::format("rkrow{}_{}", s, first)), row, [&] {
        // A card 300 points wide has a row of 300 - 16 - 76 = 208, so the spacing is (208 -
        // 201.72) / 3, about 2.1; at 260 points it is about -11.2.
        float x = row.x0;
        for (std::size_t control = first; control < first + 3; ++control) {
            const std::string_view label = RACK_CATALOGUE[kind].knobs[control].name;
            // An unused control leaves no gap: x moves on only after a drawn one, so the rest
            // close up to the left.
            if (label.empty() || label == "-") continue;
            ImGui::SetCursorScreenPos(v2(x, row.y0));
            ImGui::BeginGroup();
            rack_knob(ui, setter, state, s, kind, control, colour);
            ImGui::EndGroup();
            // Uses the width really taken, which differs between a knob and the 64 point HOLD or
            // STOP button.
            x = ImGui::GetItemRectMax().x + spacing;
        }
    });
}

// The parameter id is part of the area id, so that Mix and Delay of the same slot do not share
// one.
void side_knob(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect,
               std::string_view id, std::size_t s, std::string_view label, Rgba colour) {
    const auto param = find_param(state, rack_slot_id(id, s));
    if (!param) return;
    child_area(combine_id(area_id(), fmt::format("rkside{}_{}", id, s)), rect,
               [&] { knob(ui, setter, state, *param, label, colour, RACK_KNOB_SCALE); });
}

void knob_area(const Ui& ui, HostSetter& setter, EditorState& state, const CardLayout& c, std::size_t s,
               std::uint64_t kind, Rgba colour) {
    // 66 points clear the header and the name field, which ends at 60. In a card 300 high the
    // knobs run from 66 to 294, with M at 180 parting two rows of 114.
    const float L = c.z + 8.0f, R = c.z + c.w - 8.0f, T = c.v + 66.0f, B = c.v + c.h - 6.0f;
    const float h = (B - T) / 2, M = (T + B) / 2;
    if (kind == 0) {
        painter_fit_text(ui_painter(ui), (L + R) / 2, M, {1, 1}, "Empty: pick an effect above", EMPTY_FONT,
                         current_palette()[TEXT_DIM]);
        return;
    }
    rack_knob_row(ui, setter, state, {L, T, R - SIDE_COLUMN, T + h}, s, kind, 0, colour);
    // Controls D to F are drawn slightly transparent to set them off from A to C.
    rack_knob_row(ui, setter, state, {L, M, R - SIDE_COLUMN, M + h}, s, kind, 3, with_alpha(colour, 200));
    const Rgba dim = current_palette()[TEXT_DIM];
    if (kind == GRANULAR_KIND) {
        side_knob(ui, setter, state, {R - SIDE_COLUMN, T, R, M}, "rkm", s, "Mix", dim);
        side_knob(ui, setter, state, {R - SIDE_COLUMN, M, R, B}, "rkg", s, "Delay",
                  current_palette()[HIGHLIGHT]);
    } else {
        // A lone Mix starts a quarter of the way down instead of level with the top row.
        side_knob(ui, setter, state, {R - SIDE_COLUMN, T + (B - T) / 4, R, B}, "rkm", s, "Mix", dim);
    }
}

void slot_card(const Ui& ui, HostSetter& setter, EditorState& state, const CardLayout& c, std::size_t s,
               RackRequests& out) {
    const Theme theme = current_palette();
    const Rgba colour = theme[SLOT_ACCENTS[s]];
    // Read once for the whole card: if the stepper or the header changes the effect, the knobs
    // still follow the old one until the next frame.
    const std::uint64_t kind = rack_slot_kind(state, s);
    const bool on = param_switch_on(find_param(state, rack_slot_id("rko", s)));
    ImDrawList& dl = *ui_painter(ui).draw_list;
    dl.AddRectFilled(v2(c.z, c.v), v2(c.z + c.w, c.v + c.h), im_color(with_alpha(theme[SCREENS], 170)),
                     10.0f);
    // The slot's accent marks a card that has an effect and is switched on; otherwise the border
    // is neutral.
    dl.AddRect(v2(c.z, c.v), v2(c.z + c.w, c.v + c.h), im_color(kind != 0 && on ? colour : theme[EDGES]),
               10.0f, 0, 1.0f);
    drag_handle(ui, state, c, s, colour);
    drop_target(ui, state, c, s, out);
    preset_stepper(ui, setter, state, c, s, kind, out);
    rack_slot_header(ui, setter, state, c, s, out);
    knob_area(ui, setter, state, c, s, kind, colour);
}

// The end of the frame: the drag ends with the buttons, then the picker, the move, the swap.
void finish_frame(const Ui& ui, HostSetter& setter, EditorState& state, const RackRequests& requests) {
    // Also ends a drag released away from the cards. A drop made in this frame is not lost, since
    // its move is already in `requests`.
    if (!any_down()) state.rack_dragging = false;
    if (state.rack_picker_open) {
        // Keeps the stored index inside the rack before it is used to look up a slot.
        const std::size_t slot = std::min<std::size_t>(state.rack_picker_slot, RACK_SLOT_COUNT - 1);
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        // The popup is placed against the main viewport, not the panel, so it may cover more than
        // the rack's area.
        const ControlRect screen{viewport->Pos.x, viewport->Pos.y, viewport->Pos.x + viewport->Size.x,
                                 viewport->Pos.y + viewport->Size.y};
        const RackPickerOutput picked =
            rack_slot_picker(ui, rack_picker_rect(screen), rack_slot_kind(state, slot), slot,
                             requests.picker_opened, state.hint);
        if (picked.picked != nullptr) {
            // The effect comes from what was browsed, not from the slot, so a preset of another
            // effect replaces the one in the slot.
            apply_rack_preset(setter, state, slot + 1, picked.browsed, *picked.picked);
            state.rack_picker_open = false;
        } else if (picked.init) {
            // The value may be 0, which empties the slot, so the test above asks whether there is
            // a value and not whether it is nonzero.
            init_rack_slot(setter, state, slot, *picked.init);
            state.rack_picker_open = false;
        } else if (any_pressed() && !requests.picker_opened && ImGui::IsMousePosValid()) {
            const ImVec2 p = ImGui::GetIO().MousePos;
            const ControlRect& r = picked.rect;
            // `close` is tested here as well because this branch takes every valid press, and the
            // one below would not be reached in the same frame.
            if (p.x < r.x0 || p.x > r.x1 || p.y < r.y0 || p.y > r.y1 || picked.close)
                state.rack_picker_open = false;
        } else if (picked.close) {
            state.rack_picker_open = false;
        }
    }
    if (requests.move) {
        // Needed when one button is released while another is still held: any_down is then true
        // and the drag would go on after its drop.
        state.rack_dragging = false;
        move_rack_slot(setter, state, requests.move->first, requests.move->second);
    }
    if (requests.swap) swap_rack_slots(setter, state, requests.swap->first, requests.swap->second);
}

}  // namespace

// [SECTION] Panel

void stutter_hold_button(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param) {
    hold_stop_button(
        ui, setter, state, param, "HOLD", "RELEASE",
        "Stutter: click HOLD (or automate C) to repeat the last slice of vocal; release to continue");
}

void tape_stop_button(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param) {
    hold_stop_button(
        ui, setter, state, param, "STOP", "PLAY",
        "Tape Stop: click (or automate the C control) to slow the vocal to a stop, click again to "
        "restart");
}

void rack_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area) {
    // Taken before the page row is drawn, so a click there changes the cards from the next frame.
    // The limit keeps the slot indexes below within the two pages.
    const std::size_t page = std::min<std::size_t>(state.rack_page, 1);
    page_row(ui, state, area);
    page_switch_while_dragging(state, area);
    RackRequests requests;
    // Three cards and two gaps of 10: an area 920 points wide gives cards of 300.
    const float w = (area.width() - 20.0f) / 3;
    const float v = area.y0 + 28.0f;
    // In a low area the cards keep 250 points and reach below it; in a high one they stop at 300.
    const float h = std::clamp(area.y1 - v - 10.0f, 250.0f, 300.0f);
    // Card 0 of the second page is slot index 3, and card 2 is index 5.
    for (std::size_t i = 0; i < RACK_SLOTS_PER_PAGE; ++i)
        slot_card(ui, setter, state, {area.x0 + (w + 10.0f) * static_cast<float>(i), v, w, h},
                  page * RACK_SLOTS_PER_PAGE + i, requests);
    // The cards are placed at absolute positions, so one blank item over them tells ImGui how much
    // room the panel takes. The lower bound of 1 keeps its size positive in a tiny area.
    ImGui::SetCursorScreenPos(v2(area.x0, area.y0));
    ImGui::Dummy(v2(std::max(area.width(), 1.0f), std::max(v + h - area.y0, 1.0f)));
    // Has to come last: it clears the drag that the cards test and carries out what they asked
    // for.
    finish_frame(ui, setter, state, requests);
}

}  // namespace keld
