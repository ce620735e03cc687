/*
 * Draws the order lock, the CHAIN PRESETS button and, while state.chain_presets_open is set, the
 * popup below it. chain_presets_panel runs the frame: it fetches both chain lists and draws the
 * popup's body, whose list and bottom row only fill a ChainListRequests that carry_out acts on
 * once the window is done. The morph row instead changes its field and parameter directly.
 * state.chain_morph_pressing remembers between frames that a host gesture is open, so each
 * begin_set on the bar can be matched by an end_set.
 */
#include "keld/editor/presets/chain_presets_panel.h"

// Index
// - [SECTION] The lock and the CHAIN PRESETS button
// - [SECTION] CHAIN MORPH
// - [SECTION] The popup's body
// - [SECTION] The popup

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "framework/unicode.h"
#include "keld/editor/core/chain_order_edit.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/level_match.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/presets/chain_buttons.h"
#include "keld/editor/presets/chain_load.h"
#include "keld/editor/presets/chain_preset_actions.h"
#include "keld/editor/presets/chain_preset_lists.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/floating_window.h"
#include "keld/editor/toolkit/midi_learn_button.h"
#include "keld/presets/builtin_chains.h"
#include "keld/presets/chain_preset_file.h"

namespace keld {

namespace {

// [SECTION] The lock and the CHAIN PRESETS button

constexpr float MENU_LINE_LENGTH = 14.0f, MENU_LINE_GAP = 5.0f, MENU_LINE_WIDTH = 1.5f;
constexpr float DOT_RADIUS = 3.0f, DOT_INSET = 5.0f;

// A padlock centred in `r`: the body, and the shackle closed while locked, open (lifted to the
// right) while not.
void draw_padlock(const ControlRect& r, bool locked, Rgba color) {
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const float cx = r.cx(), cy = r.cy() + 2.0f;
    dl.AddRectFilled(v2(cx - 6.0f, cy - 3.0f), v2(cx + 6.0f, cy + 6.0f), im_color(color), 2.0f);
    const float shackle_x = locked ? cx : cx + 4.0f;
    const float shackle_y = locked ? cy - 3.0f : cy - 6.0f;
    // In ImGui's downward y axis the angles from pi to two pi run over the top from left to right,
    // so the path ends at the right leg.
    dl.PathArcTo(v2(shackle_x, shackle_y - 1.0f), 4.0f, IM_PI, 2.0f * IM_PI, 10);
    // The right leg ends level with the top of the body in both states: cy - 3 when locked, cy - 6
    // + 3 when open.
    dl.PathLineTo(v2(shackle_x + 4.0f, shackle_y + (locked ? 0.0f : 3.0f)));
    dl.PathStroke(im_color(color), ImDrawFlags_None, 1.8f);
    // PathStroke cleared the path, so the left leg is a stroke of its own. It meets the body's top
    // when locked and stops 3 points above it when open.
    dl.PathLineTo(v2(shackle_x - 4.0f, shackle_y - 1.0f));
    dl.PathLineTo(v2(shackle_x - 4.0f, shackle_y));
    dl.PathStroke(im_color(color), ImDrawFlags_None, 1.8f);
}

void lock_button(const Ui& ui, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    auto& field = instance_fields(state).chain_locked;
    // The read handle ends with the lambda, so it is released before field.write() below asks for
    // the same field. An empty handle counts as unlocked.
    const bool locked = [&] {
        const auto reader = field.read();
        return reader && *reader;
    }();
    const ControlResponse r = button_at(ui, rect, "", locked, theme[ACCENT_1]);
    draw_padlock(rect, locked, theme[locked ? TEXT : TEXT_DIM]);
    if (r.hovered) state.hint = locked ? CHAIN_LOCKED_HINT : CHAIN_UNLOCKED_HINT;
    // Flips the value found under the write handle, not the copy read above; the padlock already
    // drawn shows the change from the next frame.
    if (r.clicked)
        if (auto writer = field.write()) *writer = !*writer;
}

// Returns whether it was clicked.
bool presets_button(const Ui& ui, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const ControlResponse r = button_at(ui, rect, "", state.chain_presets_open, theme[ACCENT_1]);
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    for (const float dy : {-MENU_LINE_GAP, 0.0f, MENU_LINE_GAP})
        dl.AddLine(v2(rect.cx() - MENU_LINE_LENGTH / 2, rect.cy() + dy),
                   v2(rect.cx() + MENU_LINE_LENGTH / 2, rect.cy() + dy), im_color(theme[TEXT]),
                   MENU_LINE_WIDTH);
    const bool own_order = current_chain_order(state) != DEFAULT_ORDER;
    if (own_order)
        dl.AddCircleFilled(v2(rect.x1 - DOT_INSET, rect.y0 + DOT_INSET), DOT_RADIUS,
                           im_color(theme[ACCENT_1]));
    if (r.hovered) state.hint = own_order ? CHAIN_PRESETS_DOT_HINT : CHAIN_PRESETS_HINT;
    return r.clicked;
}

// [SECTION] CHAIN MORPH

constexpr float STORE_WIDTH = 56.0f, STORE_HEIGHT = 24.0f, STORE_TOP = 3.0f;
// STORE B ends 60 from the right edge and CLEAR starts 56 from it, which leaves 4 points between
// them.
constexpr float STORE_A_LEFT = 48.0f, STORE_B_FROM_RIGHT = 116.0f;
constexpr float BAR_GAP = 8.0f, BAR_INSET = 6.0f;

// Begins, moves and ends the gesture on "chmorph" a press on the bar holds; a double-click is
// one complete gesture to halfway. Inert unless both sides are stored.
void morph_bar_gestures(HostSetter& setter, EditorState& state, const ControlResponse& r,
                        const ControlRect& bar, bool both, const ParamRef& amount) {
    ImGuiStorage& memory = toolkit_memory();
    // Marks that the current hold began as a double-click. The bar is still active while the
    // button stays down, and without the mark the next frame would start a drag and move the
    // amount from halfway to the pointer.
    const ImGuiID held_double = combine_id(r.id, "double");
    const bool active = ImGui::GetActiveID() == r.id;
    // Closes an open drag when the button is released, when a side is gone or when a double-click
    // arrives. It has to come before the return for a missing side, which would leave the host's
    // gesture open, and before the double-click's own complete gesture, which would otherwise
    // start inside this one.
    if (state.chain_morph_pressing && (!active || !both || r.double_clicked)) {
        setter.end_set(amount);
        state.chain_morph_pressing = false;
    }
    // The hold is over, so the next press may drag again.
    if (!active) memory.SetBool(held_double, false);
    if (!both) return;
    if (r.double_clicked) {
        memory.SetBool(held_double, true);
        set_param_normalized(setter, amount, static_cast<float>(amount.param->plain_to_normalized(0.5f)));
        return;
    }
    if (!active || memory.GetBool(held_double, false)) return;
    // Only the first frame of a hold begins the gesture; later frames just send values inside it.
    if (!state.chain_morph_pressing) {
        mark_level_match_change(state);
        setter.begin_set(amount);
        state.chain_morph_pressing = true;
    }
    const float x = ImGui::GetIO().MousePos.x;
    // On a bar 148 wide, a pointer 37 points in gives 0.25. Dragging past an end holds at 0 or 1,
    // and a bar without width gives 0 instead of dividing by zero.
    const float t = bar.width() > 0 ? std::clamp((x - bar.x0) / bar.width(), 0.0f, 1.0f) : 0.0f;
    setter.set_normalized(amount, static_cast<float>(amount.param->plain_to_normalized(t)));
}

void draw_morph_bar(const Ui& ui, const ControlRect& bar, float fraction, bool both, bool hovered) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(v2(bar.x0, bar.y0), v2(bar.x1, bar.y1), im_color(theme[METER_TRACK]), 4.0f);
    const float fill_x = bar.x0 + bar.width() * std::clamp(fraction, 0.0f, 1.0f);
    // Nothing is filled at 0. The fill is fainter until both sides are stored, when the bar starts
    // to respond.
    if (fill_x > bar.x0)
        dl.AddRectFilled(v2(bar.x0, bar.y0), v2(fill_x, bar.y1),
                         im_color(with_alpha(theme[ACCENT_1], both ? 150 : 60)), 4.0f);
    // Drawn after the fill so the halfway mark stays visible on top of it.
    dl.AddLine(v2(bar.cx(), bar.y0 + 2), v2(bar.cx(), bar.y1 - 2), im_color(theme[EDGES]), 1.0f);
    dl.AddRect(v2(bar.x0, bar.y0), v2(bar.x1, bar.y1), im_color(theme[hovered ? ACCENT_1 : EDGES]), 4.0f, 0,
               1.0f);
    draw_fit_text(ui_painter(ui), bar.cx(), bar.cy(), {1, 1}, chain_morph_bar_text(both, fraction),
                  {FontFamily::Proportional, 11.0f}, theme[both ? TEXT : TEXT_DIM], bar.width() - 8);
}

// [SECTION] The popup's body

constexpr float TITLE_X = 12.0f, TITLE_Y = 16.0f;
constexpr float QUESTION_WIDTH = 170.0f, QUESTION_HEIGHT = 22.0f, QUESTION_FROM_RIGHT = 178.0f,
                QUESTION_TOP = 5.0f;
constexpr float ROW_MARGIN = 8.0f, MORPH_TOP = 30.0f, MORPH_BOTTOM = 60.0f;
// The list starts 6 points under the morph row and ends 8 points above the bottom row.
constexpr float LIST_INSET = 4.0f, CHAIN_LIST_TOP = 66.0f, LIST_ABOVE_BOTTOM = 40.0f;
constexpr float BOTTOM_ROW_TOP = 32.0f, BOTTOM_ROW_BOTTOM = 8.0f;  // above the bottom edge
// The distances from the right edge are chained: the name box ends at 262, EXPORT spans 256 to
// 192, RESET ORDER 186 to 92 and SAVE 86 to 8, with gaps of 6. In the 400-point popup the name box
// is left 130 wide, so widening one button means moving everything to its left.
constexpr float NAME_RIGHT = 262.0f;
constexpr float EXPORT_FROM_RIGHT = 256.0f, EXPORT_WIDTH = 64.0f;
constexpr float RESET_FROM_RIGHT = 186.0f, RESET_WIDTH = 94.0f;
constexpr float SAVE_FROM_RIGHT = 86.0f, SAVE_WIDTH = 78.0f;

std::vector<ChainListEntry> list_entries(std::span<const ChainPreset> chains) {
    std::vector<ChainListEntry> entries;
    entries.reserve(chains.size());
    // The entries only view the names and descriptions, so the chains must outlive the returned
    // vector.
    for (const ChainPreset& c : chains) entries.push_back({c.name, c.desc, !c.tabs.empty()});
    return entries;
}

// A button drawn faded and inert.
void dimmed(const ControlRect& r) {
    // Only lays a translucent veil over the button already drawn; the caller must ignore its click
    // itself.
    ImGui::GetWindowDrawList()->AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1),
                                              im_color(with_alpha(current_palette()[PANELS], 150)), 6.0f);
}

// [SECTION] The popup

ControlRect popup_rect(const ControlRect& button) {
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // Shrinks with the window: 600 points of screen height give 480, and at 120 or less the popup
    // has no height, since the negative result is raised to 0 below.
    const float height = std::min(screen.y - 120.0f, CHAIN_POPUP_MAX_HEIGHT);
    constexpr float MARGIN = 4.0f;
    // Lines up the popup's right edge with the button's, then keeps it 4 points inside the screen:
    // a button ending at 200 would put x at -200, so it becomes 4. The inner max keeps the upper
    // bound from falling below the lower one on a screen narrower than 408, which std::clamp does
    // not allow.
    const float x = std::clamp(button.x1 - CHAIN_POPUP_WIDTH, MARGIN,
                               std::max(screen.x - CHAIN_POPUP_WIDTH - MARGIN, MARGIN));
    const float y = button.y1 + MARGIN;
    return {x, y, x + CHAIN_POPUP_WIDTH, y + std::max(height, 0.0f)};
}

void carry_out(EditorState& state, HostSetter& setter, ChainListRequests& requests,
               std::span<const ChainPreset> user) {
    if (requests.save) save_chain_from_box(state);
    // The index refers to the list drawn this frame, so it is checked against that same list
    // before the name is looked up.
    if (requests.remove && *requests.remove < user.size())
        delete_user_chain(state, *requests.remove, user[*requests.remove].name);
    if (requests.reset_order) reset_chain_order(state);
    if (requests.export_chain) export_chain_from_box(state);
    // The request holds its own copy of the chain, so it does not depend on the lists any more.
    if (requests.load) {
        apply_chain_preset(state, setter, *requests.load);
        state.chain_presets_open = false;
    }
}

}  // namespace

void chain_morph_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    bool has_a = false, has_b = false;
    // The handle is released before the buttons act, because storing and clearing take a write
    // handle on the same field. With no handle both sides count as missing and the bar stays
    // inert.
    if (const auto morph = instance_fields(state).chain_morph.read()) {
        has_a = morph->a.has_value();
        has_b = morph->b.has_value();
    }
    const bool both = has_a && has_b;
    painter_fit_text(ui_painter(ui), rect.x0, rect.cy(), {0, 1}, "MORPH", {FontFamily::Proportional, 11.0f},
                     theme[TEXT_DIM]);

    const float top = rect.y0 + STORE_TOP;
    const ControlRect store_a{rect.x0 + STORE_A_LEFT, top, rect.x0 + STORE_A_LEFT + STORE_WIDTH,
                              top + STORE_HEIGHT};
    const ControlRect store_b{rect.x1 - STORE_B_FROM_RIGHT, top, rect.x1 - STORE_B_FROM_RIGHT + STORE_WIDTH,
                              top + STORE_HEIGHT};
    const ControlRect clear{rect.x1 - STORE_WIDTH, top, rect.x1, top + STORE_HEIGHT};
    // In the popup's 384-point row the bar runs from 112 to 260, so it is 148 wide.
    const ControlRect bar{store_a.x1 + BAR_GAP, rect.y0 + BAR_INSET, store_b.x0 - BAR_GAP,
                          rect.y1 - BAR_INSET};

    const ControlResponse a = button_at(ui, store_a, "STORE A", has_a, theme[ACCENT_1]);
    if (a.hovered)
        state.hint = "CHAIN MORPH: store this whole chain (every knob, the order and the copies) as A";
    const ControlResponse b = button_at(ui, store_b, "STORE B", has_b, theme[ACCENT_1]);
    if (b.hovered) state.hint = "CHAIN MORPH: store this whole chain as B";
    const ControlResponse c = button_at(ui, clear, "CLEAR", false, theme[ACCENT_1]);
    if (c.hovered) state.hint = "Forget chains A and B (the sound stays as it is now)";

    const std::optional<ParamRef> amount = state.param_list.find("chmorph");
    // Registered even when the parameter is not found, so the bar still shows its hint.
    const ControlResponse r = control_response(combine_id(area_id(), "chmorph"), bar, Sense::ClickAndDrag);
    if (r.hovered) state.hint = CHAIN_MORPH_BAR_HINT;  // an armed learn's hint below replaces it
    if (amount) {
        midi_learn_button(ui, state, *amount, r, bar);
        morph_bar_gestures(setter, state, r, bar, both, *amount);
    }
    // The bar follows the parameter's value, not the pointer, so changes made elsewhere show too.
    // Without the parameter it stays at A.
    const float fraction =
        amount ? amount->param->normalized_to_plain(amount->param->unmodulated_normalized()) : 0;
    draw_morph_bar(ui, bar, fraction, both, r.hovered);

    // Acted on after the whole row is drawn, so one frame shows one state. Each call gets the
    // other side's flag from the start of the frame, which picks the closing words of its chat
    // line.
    if (a.clicked) store_chain_morph_side(state, setter, MorphSide::a, has_b);
    if (b.clicked) store_chain_morph_side(state, setter, MorphSide::b, has_a);
    if (c.clicked) clear_chain_morph(state);
}

ChainListRequests chain_list_panel(const Ui& ui, const ControlRect& popup, EditorState& state,
                                   HostSetter& setter, std::span<const ChainPreset> builtins,
                                   std::span<const ChainPreset> user, std::string& name) {
    const Theme theme = current_palette();
    const ControlRect& p = popup;
    ChainListRequests requests;
    painter_fit_text(ui_painter(ui), p.x0 + TITLE_X, p.y0 + TITLE_Y, {0, 1}, "CHAIN PRESETS",
                     {FontFamily::Proportional, 13.0f}, theme[ACCENT_1]);
    chain_on_preset_button(
        ui, state,
        {p.x1 - QUESTION_FROM_RIGHT, p.y0 + QUESTION_TOP, p.x1 - QUESTION_FROM_RIGHT + QUESTION_WIDTH,
         p.y0 + QUESTION_TOP + QUESTION_HEIGHT});
    chain_morph_panel(ui, setter, state,
                      {p.x0 + ROW_MARGIN, p.y0 + MORPH_TOP, p.x1 - ROW_MARGIN, p.y0 + MORPH_BOTTOM});

    const std::vector<ChainListEntry> ready = list_entries(builtins);
    const std::vector<ChainListEntry> own = list_entries(user);
    std::optional<ChainLoadRequest> load;
    // A delete goes straight into the requests as an index, while a load first lands in a local
    // and is turned into a chain below.
    chain_preset_scroll(
        ui, {p.x0 + LIST_INSET, p.y0 + CHAIN_LIST_TOP, p.x1 - LIST_INSET, p.y1 - LIST_ABOVE_BOTTOM},
        chain_preset_content_height(ready.size(), own.size()), ready, own, state.hint, load, requests.remove);
    if (load) {
        // The same index means different chains in the two lists, so the user flag picks the list
        // before the range is tested. The chain is copied into the request.
        const std::span<const ChainPreset> from = load->user ? user : builtins;
        if (load->index < from.size()) requests.load = from[load->index];
    }

    const float y0 = p.y1 - BOTTOM_ROW_TOP, y1 = p.y1 - BOTTOM_ROW_BOTTOM;
    // Comes before SAVE, so the blank test below sees the text typed this frame.
    chain_name_field(ui, name, {p.x0 + ROW_MARGIN, y0, p.x1 - NAME_RIGHT, y1});
    const ControlRect export_rect{p.x1 - EXPORT_FROM_RIGHT, y0, p.x1 - EXPORT_FROM_RIGHT + EXPORT_WIDTH, y1};
    const ControlResponse er = button_at(ui, export_rect, "EXPORT", false, theme[ACCENT_1]);
    if (er.hovered) state.hint = CHAIN_EXPORT_HINT;
    // Not tested for a blank name as SAVE is, because export_chain_from_box falls back to "My
    // Chain".
    requests.export_chain = er.clicked;
    const ControlRect reset{p.x1 - RESET_FROM_RIGHT, y0, p.x1 - RESET_FROM_RIGHT + RESET_WIDTH, y1};
    const bool standard = current_chain_order(state) == DEFAULT_ORDER;
    const ControlResponse rr = button_at(ui, reset, "RESET ORDER", false, theme[ACCENT_1]);
    // Painted after the button so the veil covers it. The hint still shows on hover, and the click
    // is dropped below.
    if (standard) dimmed(reset);
    if (rr.hovered) state.hint = CHAIN_RESET_ORDER_HINT;
    requests.reset_order = rr.clicked && !standard;
    const ControlRect save{p.x1 - SAVE_FROM_RIGHT, y0, p.x1 - SAVE_FROM_RIGHT + SAVE_WIDTH, y1};
    const ControlResponse sr = button_at(ui, save, "SAVE", false, theme[ACCENT_1]);
    // The same trimming as in save_chain_from_box, so a name of spaces alone never becomes a
    // request.
    requests.save = sr.clicked && !fw::trim_white_space(name).empty();
    return requests;
}

void chain_presets_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& lock_rect,
                         const ControlRect& presets_rect) {
    lock_button(ui, state, lock_rect);
    const bool toggled = presets_button(ui, state, presets_rect);
    // Flipped before the test below, so the popup appears or disappears in the frame of the click.
    if (toggled) state.chain_presets_open = !state.chain_presets_open;
    if (!state.chain_presets_open) return;

    const std::vector<ChainPreset> builtins = builtin_chains();
    // Both lists are fetched again on every open frame and must live until carry_out, which takes
    // the name of a deleted chain from this one.
    const std::vector<ChainPreset> user = load_chain_presets();
    const ControlRect popup = popup_rect(presets_rect);
    // Starts empty, so nothing is carried out unless the popup's body has run.
    ChainListRequests requests;
    floating_window("##chainpresets", popup, [&] {
        draw_raised_panel(ui_painter(ui), popup, current_palette()[PANELS], 8);
        requests = chain_list_panel(ui, popup, state, setter, builtins, user, state.chain_name_text);
    });
    carry_out(state, setter, requests, user);

    // A press on the button itself is left to its click, which toggles.
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    const bool pressed =
        ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    // The button's own rectangle is left out because its click comes with the release: the press
    // would close the popup and the click would open it again. A press on the lock does close it.
    if (pressed && !toggled && !popup.contains(pointer) && !presets_rect.contains(pointer))
        state.chain_presets_open = false;
}

}  // namespace keld
