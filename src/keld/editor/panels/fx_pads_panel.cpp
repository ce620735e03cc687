// Index
// - [SECTION] Texts and sizes
// - [SECTION] Knob
// - [SECTION] Popups
// - [SECTION] Board

#include "keld/editor/panels/fx_pads_panel.h"
#include "keld/editor/core/text_fit.h"
#include "keld/editor/core/vec2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/panels/pad_colours.h"
#include "keld/editor/perform/pad_board.h"
#include "keld/editor/perform/pad_playing.h"
#include "keld/editor/perform/pad_sets.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/value_entry.h"
#include "keld/stages/rack/perform_pads.h"

namespace keld {

namespace {

// [SECTION] Texts and sizes

constexpr std::string_view EFFECT_HINT =
    "Pick this pad's effect: the 9 pad effects or any effect from the RACK.";
constexpr std::string_view SAVE_SET_HINT =
    "Save all eight pads (effects, knobs, names, colors) as a pad set you can load in any project.";
constexpr std::string_view KNOB_USAGE =
    "drag left/right (shift = fine) \u00b7 double-click = type an amount (0-100, d = default)";
constexpr std::string_view CHOOSER_TITLE = "PAD EFFECT \u00b7 pad effects first, then every rack effect";

// Four columns 154 points apart, starting 8 in: the last cell ends at 8 + 3 * 154 + 150 = 620,
// which leaves 8 on the right. Eleven rows fit, the last ending at 28 + 10 * 28 + 24 = 332.
constexpr float CHOOSER_W = 628.0f, CHOOSER_H = 342.0f;
constexpr float CELL_W = 150.0f, CELL_H = 24.0f;
constexpr std::size_t CHOOSER_COLUMNS = 4;
// The buttons in the list run from 6 to 214, so 6 points stay free on either side.
constexpr float SETS_LIST_W = 220.0f;
constexpr float FINE = 0.2f;  // Shift: a fifth of the drag speed

// A one-line text field over `rect` with a hint; true when its text changed.
bool text_field(const Ui& ui, const ControlRect& rect, const char* id, std::string_view hint,
                std::string& text) {
    // The font may be null; it is then neither pushed nor popped, and the field uses the current
    // one.
    ImFont* f = editor_font(ui.fonts, 12.0f, false).font;
    if (f != nullptr) ImGui::PushFont(f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, v2(6.0f, 4.0f));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, im_color(current_palette()[TEXT_DIM]));
    ImGui::SetCursorScreenPos(v2(rect.x0, rect.y0));
    ImGui::SetNextItemWidth(rect.width());
    // `hint` is passed on as a C string, so it must end in a zero, as the literals used here do.
    const bool changed = ImGui::InputTextWithHint(id, hint.data(), &text);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (f != nullptr) ImGui::PopFont();
    return changed;
}

// The floating box of a popup: its own window above the page, filled and outlined.
template <class Body>
void popup_box(const char* name, const ControlRect& box, Rgba outline, Body&& body) {
    const Theme theme = current_palette();
    ImGui::SetNextWindowPos(v2(box.x0, box.y0));
    ImGui::SetNextWindowSize(v2(box.width(), box.height()));
    // ImGui's own background is made transparent and its border and padding removed, because the
    // rounded box is painted by hand below.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    if (ImGui::Begin(name, nullptr, FLAGS)) {
        // Raised on each frame, so a click on the page cannot bring the page in front of the open
        // popup.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ImDrawList& dl = *ImGui::GetWindowDrawList();
        dl.AddRectFilled(v2(box.x0, box.y0), v2(box.x1, box.y1), im_color(theme[PANELS]), 10.0f);
        dl.AddRect(v2(box.x0, box.y0), v2(box.x1, box.y1), im_color(outline), 10.0f, 0, 1.5f);
        body();
    }
    // End must be called whatever Begin returned, and the pops must match the two style variables
    // and one colour pushed above.
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}

// `a` is the popup and `b` the button that opens it. A press on that button does not count as
// outside, so the button's own click alone decides whether the popup closes.
bool pressed_outside(const ControlRect& a, const ControlRect& b) {
    const ImVec2 m = ImGui::GetMousePos();
    return ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !a.contains(m) && !b.contains(m);
}

}  // namespace

// [SECTION] Knob

std::optional<float> pad_knob(const Ui& ui, EditorState& state, const ControlRect& rect, ImGuiID id,
                              std::string_view caption, float value, const std::string& value_text,
                              float default_value, Rgba colour) {
    // Draws one horizontal knob and returns the new amount, or nothing when it did not change. It
    // does not store the amount itself, so the caller has to write the result back.
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const ControlResponse r = control_response(id, rect, Sense::ClickAndDrag);
    // A clamp would let a value that is not a number through, so such a value is shown as 0.
    const float v = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1),
                     im_color(theme[r.hovered || r.dragged ? HOVER : SCREENS]), 6.0f);
    dl.AddRectFilled(v2(rect.x0, rect.y1 - 4), v2(rect.x0 + v * rect.width(), rect.y1), im_color(colour),
                     2.0f);
    draw_fit_text(painter, rect.x0 + 8, rect.y0 + 9, LEFT_MIDDLE, caption, proportional_font(9.5f),
                  theme[TEXT_DIM], rect.width() - 16);
    if (r.hovered) state.hint = fmt::format("{}: {}", caption, KNOB_USAGE);

    std::optional<float> changed;
    // Opens the typing box with the amount as a percentage, so 0.35 starts as "35". The entry
    // carries this knob's id, which ties it to this knob among those that share the state.
    if (r.double_clicked) state.value_entry = ValueEntry{fmt::format("{:.0f}", v * 100.0f), id, false};
    const ValueEntryOutcome typed = value_entry_box(ui, state, id, rect, proportional_font(12));
    // While the user types, the value text and the drag below are skipped, so the box is not drawn
    // over and the amount stays still.
    if (typed.kind == ValueEntryOutcome::Editing) return std::nullopt;
    if (typed.kind == ValueEntryOutcome::Confirmed) changed = typed_pad_value(typed.text, default_value);
    draw_fit_text(painter, rect.cx(), rect.cy(), CENTRE, value_text, proportional_font(12), theme[TEXT],
                  rect.width() - 8);
    if (r.dragged && rect.width() > 0.0f) {
        // Moving right or up raises the amount. On a knob 200 points wide, 20 points to the right
        // add 0.1, or 0.02 with Shift held.
        const float step = (r.dx - r.dy) / rect.width() * (ImGui::GetIO().KeyShift ? FINE : 1.0f);
        changed = std::clamp(v + step, 0.0f, 1.0f);
    }
    return changed;
}

// [SECTION] Popups

void pad_effect_editor(const Ui& ui, EditorState& state, const ControlRect& box, PadEffectGrid& grid) {
    const Theme theme = current_palette();
    draw_fit_text(ui_painter(ui), box.x0 + 10, box.y0 + 14, LEFT_MIDDLE, CHOOSER_TITLE,
                  proportional_font(10.5f), theme[TEXT_DIM], box.width() - 20);
    // An effect number past the end highlights the last choice.
    const std::uint64_t current = std::min<std::uint64_t>(grid.effect, PAD_EFFECT_CHOICES - 1);
    for (std::size_t i = 0; i < PAD_EFFECT_CHOICES; ++i) {
        // The remainder gives the column and the quotient the row: choice 5 is in column 1, row 1,
        // so it sits 162 points right and 56 down from the box's corner.
        const float x = box.x0 + 8 + 154 * static_cast<float>(i % CHOOSER_COLUMNS);
        const float y = box.y0 + 28 + 28 * static_cast<float>(i / CHOOSER_COLUMNS);
        const Rgba colour = theme[i < BUILT_IN_PAD_EFFECTS ? HIGHLIGHT : ACCENT_2];
        if (button_at(ui, {x, y, x + CELL_W, y + CELL_H}, pad_effect_name(i), i == current, colour).clicked) {
            const auto [a, b, c] = pad_effect_defaults(i);
            // The effect is set along with its three default amounts, so those of the previous
            // effect do not carry over.
            set_pad_effect(state, grid.pad, i, a, b, c);
            // The flag just asks for closing; fx_pads_panel reads it once the popup has been
            // drawn.
            grid.close = true;
        }
    }
}

void pad_sets_menu(const Ui& ui, EditorState& state, const ControlRect& box, PadSetsList& list) {
    const Rgba colour = current_palette()[ACCENT_1];
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const PadKit& entry = list.entries[i];
        const float y = box.y0 + 6 + 28 * static_cast<float>(i);
        // The first `factory` entries are the built-in sets and get the suffix; the rest are the
        // user's own.
        const std::string caption = i < list.factory ? fmt::format("{} (factory)", entry.name) : entry.name;
        if (button_at(ui, {box.x0 + 6, y, box.x0 + 214, y + 24}, caption, false, colour).clicked) {
            load_pad_set(state, entry.name, entry.pads);
            list.close = true;
        }
    }
}

// [SECTION] Board

void fx_pads_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect,
                   std::span<const PadConfig> pads) {
    // The board indexes and saves all the pads, so a shorter list draws nothing.
    if (pads.size() < PAD_COUNT) return;
    const std::size_t edited = std::min<std::size_t>(state.edited_pad, PAD_COUNT - 1);
    // Stored back so that other code reading the edited pad gets a valid index as well.
    state.edited_pad = static_cast<std::uint8_t>(edited);
    const PadConfig& pad = pads[edited];
    const Theme theme = current_palette();
    const Rgba colour = pad_colour(theme, pad.color);
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    // L is the top of the title row, from which the other rows are measured; W is the width inside
    // margins of 10 points on both sides.
    const float x0 = rect.x0, x1 = rect.x1, L = rect.y0 + 10, W = x1 - x0 - 20;
    const ImGuiID board_id = combine_id(area_id(), "fxboard");

    dl.AddRectFilled(v2(x0, rect.y0), v2(x1, rect.y1), im_color(with_alpha(theme[SCREENS], 180)), 10.0f);
    dl.AddRect(v2(x0, rect.y0), v2(x1, rect.y1), im_color(colour), 10.0f, 0, 1.2f);

    // Title row: PAD n, the effect button, the pad's name.
    draw_fit_text_owned(painter, x0 + 10, L + 12, LEFT_MIDDLE, fmt::format("PAD {}", edited + 1),
                        proportional_font(13), colour, 50);
    const ControlRect effect_rect{x0 + 62, L, x0 + 62 + 0.55f * (W - 52), L + 24};
    const bool chooser_open = state.pad_board_popup == PAD_EFFECT_POPUP;
    const ControlResponse effect_button = button_at(
        ui, effect_rect, fmt::format("{}  (change)", pad_effect_name(pad.effect)), chooser_open, colour);
    if (effect_button.hovered) state.hint = EFFECT_HINT;
    // One field holds the open popup, so opening the chooser closes the set list and the reverse;
    // a second click on the same button closes it.
    if (effect_button.clicked) state.pad_board_popup = chooser_open ? NO_PAD_POPUP : PAD_EFFECT_POPUP;
    // The field edits a copy, because the pads are read-only here; set_pad_name is called on
    // frames where the text changed.
    std::string name = pad.name;
    ImGui::PushID(static_cast<int>(edited));  // each pad's field edits its own text
    if (text_field(ui, {effect_rect.x1 + 6, L, x1 - 10, L + 24}, "##padname", "pad name", name))
        set_pad_name(state, edited, name);
    ImGui::PopID();

    // Colour dots, HOLD TO HEAR, RESET.
    for (std::uint8_t j = 0; j < 8; ++j) {
        const ControlRect dot{x0 + 10 + 22.0f * j, L + 32, x0 + 28 + 22.0f * j, L + 50};
        // Ids 100 to 107 keep the dots apart from the knobs, which use 0 to 3 under the same board
        // id.
        const ControlResponse r = control_response(combine_id(board_id, 100 + j), dot, Sense::Click);
        dl.AddCircleFilled(v2(dot.cx(), dot.cy()), 8.0f, im_color(pad_colour(theme, j)));
        // The low three bits pick one of the eight dots, so a stored colour of 10 marks dot 2.
        if ((pad.color & 7) == j) dl.AddCircle(v2(dot.cx(), dot.cy()), 10.0f, im_color(theme[TEXT]), 0, 2.0f);
        if (r.hovered) ImGui::SetTooltip("Pad color");
        if (r.clicked) set_pad_color(state, edited, j);
    }
    const ControlRect hold{x0 + 194, L + 29, x0 + 298, L + 53};
    const ControlResponse hear =
        control_response(combine_id(board_id, "hold to hear"), hold, Sense::ClickAndDrag);
    // IsItemActive asks about the last item submitted, so this line has to stay directly after the
    // button's control_response.
    const bool down = ImGui::IsItemActive();
    // Each pad is told its state on every frame, so a pad that stops being the edited one while
    // held receives false and is let go.
    for (std::size_t i = 0; i < PAD_COUNT; ++i) audition_pad(state, setter, i, i == edited && down);
    const Rgba hold_fill =
        state.pads_auditioned[edited] ? with_alpha(colour, 160) : theme[hear.hovered ? HOVER : PANELS_RAISED];
    dl.AddRectFilled(v2(hold.x0, hold.y0), v2(hold.x1, hold.y1), im_color(hold_fill), 6.0f);
    dl.AddRect(v2(hold.x0, hold.y0), v2(hold.x1, hold.y1), im_color(colour), 6.0f, 0, 1.0f);
    draw_fit_text(painter, hold.cx(), hold.cy(), CENTRE, "HOLD TO HEAR", proportional_font(10.5f),
                  theme[TEXT], hold.width() - 8);
    if (button_at(ui, {x0 + 304, L + 29, x0 + 368, L + 53}, "RESET", false, theme[TEXT_DIM]).clicked)
        reset_pad(state, edited);

    // Knob row: the effect's knobs, then Mix.
    const ShownKnobs shown = shown_pad_knobs(pad.effect);
    const float k = static_cast<float>(shown.count);
    // The effect's k knobs and Mix share the width with k gaps of 6 points: W = 318 and k = 2 give
    // (318 - 12) / 3 = 102 each.
    const float knob_w = (W - 6 * k) / (k + 1);
    const std::array<float, 3> values{pad.a, pad.b, pad.c};
    const std::array<float, 3> defaults = pad_effect_defaults(pad.effect);
    // Runs one step past the effect's knobs; that last step is Mix.
    for (std::size_t n = 0; n <= shown.count; ++n) {
        const float left = x0 + 10 + (knob_w + 6) * static_cast<float>(n);
        const ControlRect knob_rect{left, L + 62, left + knob_w, L + 102};
        const bool mix = n == shown.count;
        // `n` is the place on screen, `knob` the value it edits, since an effect may show just
        // some of its three. Mix is 3, and the cast to PadValue below depends on that numbering.
        const std::size_t knob = mix ? 3 : shown.knobs[n];
        float value = pad.mix, default_value = 1.0f;
        std::string text;
        std::string_view caption = "Mix";
        if (mix) {
            text = fmt::format("{:.0f}%", value * 100.0f);
        } else {
            value = values[knob];
            default_value = defaults[knob];
            text = pad_param_text(pad.effect, knob, value);
            caption = pad_knob_name(pad.effect, knob);
        }
        const std::optional<float> changed =
            pad_knob(ui, state, knob_rect, combine_id(board_id, static_cast<std::int32_t>(knob)), caption,
                     value, text, default_value, colour);
        if (changed) set_pad_value(state, edited, static_cast<PadValue>(knob), *changed);
    }

    // Sets row.
    const float sets_top = L + 112;
    draw_fit_text(painter, x0 + 10, L + 124, LEFT_MIDDLE, "SETS", proportional_font(11.5f), theme[ACCENT_1],
                  40);
    // The field takes what two 84 point buttons and their gaps leave. With W = 400 it is 180 wide,
    // and LOAD SET ends 10 points before the board's right edge, in line with the rows above.
    const ControlRect field{x0 + 50, sets_top, x0 + 50 + std::max(W - 220, 20.0f), sets_top + 24};
    (void)text_field(ui, field, "##padsetname", "name this set", state.pad_set_name);
    const ControlRect save{field.x1 + 6, sets_top, field.x1 + 90, sets_top + 24};
    const ControlRect load{save.x1 + 6, sets_top, save.x1 + 90, sets_top + 24};
    const ControlResponse save_button = button_at(ui, save, "SAVE SET", false, theme[ACCENT_1]);
    if (save_button.hovered) state.hint = SAVE_SET_HINT;
    if (save_button.clicked) save_pad_set(state, pads.first(PAD_COUNT));
    const bool list_open = state.pad_board_popup == LOAD_SET_POPUP;
    if (button_at(ui, load, "LOAD SET", list_open, theme[ACCENT_1]).clicked)
        state.pad_board_popup = list_open ? NO_PAD_POPUP : LOAD_SET_POPUP;

    // The open popup, over the page.
    const ImGuiViewport& view = *ImGui::GetMainViewport();
    const float win_left = view.Pos.x, win_right = view.Pos.x + view.Size.x, win_top = view.Pos.y;
    // Handled after the buttons, so a popup opens in the same frame as the click that asked for
    // it.
    if (state.pad_board_popup == PAD_EFFECT_POPUP) {
        // Starts 200 points left of the effect button and stays 4 points inside the window. The
        // left limit is applied last, so it wins when the window is too narrow for the box.
        const float left = std::max(std::min(effect_rect.x0 - 200, win_right - 632), win_left + 4);
        // 348 is the box height of 342 plus a gap of 6 above the title row.
        const float top = std::max(L - 348, win_top + 4);
        const ControlRect box{left, top, left + CHOOSER_W, top + CHOOSER_H};
        // The grid lives for this frame alone; its `close` starts false and tells, after the
        // drawing, whether an effect was picked.
        PadEffectGrid grid{pad.effect, pad.color, edited, false};
        popup_box("##pad effect", box, colour, [&] { pad_effect_editor(ui, state, box, grid); });
        if (grid.close || pressed_outside(box, effect_rect)) state.pad_board_popup = NO_PAD_POPUP;
    } else if (state.pad_board_popup == LOAD_SET_POPUP) {
        std::vector<PadKit> entries = classic_pad_kits();
        // Counted before the user's sets are added, so it marks where the built-in ones end.
        const std::size_t factory = entries.size();
        for (const PadSet& set : listed_pad_sets(state)) entries.push_back({set.name, MY_KITS, set.pads});
        // Each row takes 28 points, with 12 more for the margins: three sets give 96.
        const float height = 28 * static_cast<float>(entries.size()) + 12;
        const float top = std::max(sets_top - height - 6, win_top + 4);
        const ControlRect box{load.x0, top, load.x0 + SETS_LIST_W, top + height};
        PadSetsList list{entries, factory, false};
        popup_box("##pad sets", box, theme[ACCENT_1], [&] { pad_sets_menu(ui, state, box, list); });
        if (list.close || pressed_outside(box, load)) state.pad_board_popup = NO_PAD_POPUP;
    }
}

}  // namespace keld
