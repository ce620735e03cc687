/*
 * Draws a title row with two page buttons and, below it, a grid of macro knobs, two to a row.
 * Captions and target counts are first copied out of the stored macro list, in a scope that ends
 * before any knob is drawn. Each knob then looks up its own parameter, takes its gestures and
 * paints itself. Arc, pointer and number show the value without modulation, while a dot marks the
 * modulated one. Knob changes go to the host setter between a begin and an end; the page buttons
 * change flags in the editor state.
 */
#include "keld/editor/panels/macros_header.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/macro_linking.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/midi_learn_button.h"
#include "keld/editor/toolkit/mod_dial.h"
#include "keld/editor/toolkit/value_entry.h"
#include "platform/text.h"

namespace keld {

namespace {

constexpr float TOP_ROW = 18.0f;
constexpr float BUTTON_H = 15.0f;
constexpr float KNOB_DROP = 20.0f;  // knob centre below its row's top
constexpr float KNOB_R = 18.0f;
constexpr float POINTER_R = 11.0f;
constexpr float ARC_START = 0.75f * std::numbers::pi_v<float>;  // 135 degrees, clockwise on screen
constexpr float ARC_SWEEP = 1.5f * std::numbers::pi_v<float>;   // 270 degrees
// A full sweep from 0 to 1 takes about 167 points of drag.
constexpr float DRAG_PER_POINT = 0.006f;
constexpr std::size_t CAPTION_CHARS = 8;
constexpr FitFont SMALL{FontFamily::Proportional, 8.5f};

constexpr std::string_view EDIT_HINT = "Edit macros: name them and choose which controls each one moves";
constexpr std::string_view MOD_HINT =
    "MODULATION: LFOs, voice and beat followers, random, MIDI \u00b7 and every knob they move. Right-click "
    "any "
    "knob to modulate it.";

// The first `count` characters (a byte that starts no valid character counts as one).
std::string_view first_chars(std::string_view text, std::size_t count) {
    // A byte offset that moves on by whole characters, so the cut does not split a UTF-8 sequence:
    // two characters of "Bässe" end at byte 3. The minimum of 1 keeps the loop moving on invalid
    // bytes.
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < text.size(); ++n)
        at += std::max<std::size_t>(platform::utf8_sequence_length(text.substr(at)), 1);
    return text.substr(0, at);
}

// The point at value `v` on a circle around `c`. Screen y grows downward, so 0 lies at the lower
// left, 0.5 (135 + 135 = 270 degrees) straight up and 1 at the lower right.
ImVec2 on_arc(ImVec2 c, float r, float v) {
    const float a = ARC_START + ARC_SWEEP * v;
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

void stroke_arc(ImDrawList& dl, ImVec2 c, float v0, float v1, Rgba color) {
    dl.PathArcTo(c, KNOB_R, ARC_START + ARC_SWEEP * v0, ARC_START + ARC_SWEEP * v1);
    // Flags of 0 leave the path open; a closed one would join the two ends of the arc with a
    // straight line.
    dl.PathStroke(im_color(color), 0, 3.0f);
}

// EDIT or MOD: a small rounded button, filled with the page's accent while its page is open.
ControlResponse page_button(const Ui& ui, std::string_view id, std::string_view caption, const ControlRect& r,
                            bool open, Rgba accent) {
    const ControlResponse resp = control_response(combine_id(area_id(), id), r, Sense::Click);
    const Theme theme = current_palette();
    const Rgba fill = open ? with_alpha(accent, 120) : with_alpha(theme[EDGES], resp.hovered ? 90 : 50);
    ImGui::GetWindowDrawList()->AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(fill), 4.0f);
    painter_fit_text(ui_painter(ui), r.cx(), r.cy(), {1, 1}, caption, SMALL, theme[TEXT]);
    return resp;
}

void top_row(const Ui& ui, EditorState& state, const ControlRect& r) {
    const Theme theme = current_palette();
    painter_fit_text(ui_painter(ui), r.x0, r.y0, {0, 0}, "MACROS", {FontFamily::Proportional, 10.0f},
                     theme[TEXT_DIM]);
    const ControlResponse edit = page_button(ui, "macedit", "EDIT", {r.x1 - 30, r.y0, r.x1, r.y0 + BUTTON_H},
                                             state.macros_open, theme[ACCENT_1]);
    const ControlResponse mod =
        page_button(ui, "modopen", "MOD", {r.x1 - 57, r.y0, r.x1 - 32, r.y0 + BUTTON_H},
                    state.modulation_open, theme[ACCENT_2]);
    if (edit.hovered) state.hint = EDIT_HINT;
    if (mod.hovered) state.hint = MOD_HINT;
    if (edit.clicked) {
        state.macros_open = !state.macros_open;
        // These pages are closed on either click, whether it opens or closes the macro page; MOD
        // below closes others only when it opens.
        state.presets_open = state.settings_open = state.history_open = state.mixer_open = false;
    }
    if (mod.clicked) {
        // The state after this click, fixed before the loop so that the flags, the pending request
        // and the page itself all follow the same decision.
        const bool open = !state.modulation_open;
        for (bool EditorState::*flag :
             {&EditorState::custom_colors_open, &EditorState::settings_open, &EditorState::presets_open,
              &EditorState::assist_open, &EditorState::history_open, &EditorState::mixer_open,
              &EditorState::macros_open, &EditorState::perform_open, &EditorState::match_open})
            if (open) state.*flag = false;
        if (open) state.pending_graph_request.reset();
        state.modulation_open = open;
    }
}

// Drag, double-clicks and typed values of one macro knob; no undo steps.
void knob_gestures(HostSetter& setter, EditorState& state, const ParamRef& param, const ControlResponse& r,
                   const ControlRect& number) {
    const fw::Param& p = *param.param;
    // Begin, set and end are tested in this order, so a drag that starts and moves in one frame
    // still opens its gesture before the first value.
    if (r.drag_started) setter.begin_set(param);
    // Right and up both raise the value: 10 points right and 20 up (dy = -20) add 30 * 0.006 =
    // 0.18. The sum starts from the unmodulated value, so modulation is not written into the
    // parameter.
    if (r.dragged)
        setter.set_normalized(
            param, std::clamp(p.unmodulated_normalized() + (r.dx - r.dy) * DRAG_PER_POINT, 0.0f, 1.0f));
    if (r.drag_stopped) setter.end_set(param);
    if (r.double_clicked) {
        if (number.contains(ImGui::GetIO().MousePos)) {
            open_value_entry(state, r.id, param);
        } else {
            // The reset to 0 is a complete gesture of its own, with its begin and end in the same
            // frame.
            setter.begin_set(param);
            setter.set_normalized(param, 0.0f);
            setter.end_set(param);
        }
    }
}

void macro_knob(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t i,
                const std::string& caption, std::size_t targets, const ControlRect& cell) {
    // Parameter ids count from 1, so index 0 looks up "mac1". If there is no such parameter, the
    // cell stays empty.
    const auto param = state.param_list.find(fmt::format("mac{}", i + 1));
    if (!param) return;
    const fw::Param& p = *param->param;
    const Theme theme = current_palette();
    const Rgba color = macro_palette_color(theme, i);
    const ImVec2 c{cell.cx(), cell.y0 + KNOB_DROP};
    const ControlRect knob_rect{c.x - KNOB_R - 3, c.y - KNOB_R - 3, c.x + KNOB_R + 3, c.y + KNOB_R + 3};
    const ControlResponse r =
        control_response(combine_id(area_id(), "mk" + caption), knob_rect, Sense::ClickAndDrag);
    midi_learn_button(ui, state, *param, r, cell);

    const Painter painter = ui_painter(ui);
    const float number_y = cell.y0 + 55.0f;
    const TextSize text =
        painter.measure.measure(fmt::format("{:.0f}%", p.unmodulated_normalized() * 100.0f), SMALL);
    // The box follows the width of the current text with 3 points around it, and the gestures and
    // the value entry below are given the same box.
    const ControlRect number{c.x - text.w / 2 - 3, number_y - text.h / 2 - 3, c.x + text.w / 2 + 3,
                             number_y + text.h / 2 + 3};
    knob_gestures(setter, state, *param, r, number);

    ImDrawList& dl = *ImGui::GetWindowDrawList();
    stroke_arc(dl, c, 0.0f, 1.0f, theme[METER_TRACK]);
    const float shown = p.unmodulated_normalized();
    // Close to 0 the arc would be a mere speck, so only the track and the pointer are drawn.
    if (shown > 0.002f) stroke_arc(dl, c, 0.0f, shown, color);
    dl.AddLine(c, on_arc(c, POINTER_R, shown), im_color(theme[TEXT]), 2.0f);
    const float modulated = p.normalized();
    // The dot appears only where modulation moves the value by more than 0.001. While it shows,
    // another repaint is requested without delay so that it can follow the modulation; an
    // unmodulated knob asks for none.
    if (std::abs(modulated - shown) > 0.001f) {
        dl.AddCircleFilled(on_arc(c, KNOB_R, modulated), 3.5f, im_color(color));
        request_repaint(state, std::chrono::milliseconds{0});
    }

    // Cut to 8 characters to fit the cell; the hint below carries the full caption.
    painter_fit_text(painter, c.x, cell.y0 + 44.0f, {1, 1}, first_chars(caption, CAPTION_CHARS), SMALL,
                     color);
    // The number is painted only when the value entry returns false, so the two do not cover each
    // other.
    if (!run_value_entry(ui, setter, state, *param, r.id, number, SMALL))
        painter_fit_text_owned(painter, c.x, number_y, {1, 1}, fmt::format("{:.0f}%", shown * 100.0f), SMALL,
                               theme[TEXT]);
    if (r.hovered)
        state.hint = fmt::format(
            "{}: moves {} controls at once \u00b7 drag \u00b7 double-click knob = 0 \u00b7 double-click "
            "number = "
            "type \u00b7 right-click = menu (MIDI learn, reset) \u00b7 automate it for builds and drops",
            caption, targets);
    mod_badge(ui, state, *param, cell, r.hovered);
}

}  // namespace

void macros_header(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    top_row(ui, state, rect);
    std::array<std::string, MACRO_SLOTS> captions;
    std::array<std::size_t, MACRO_SLOTS> counts{};
    {
        const auto list = instance_fields(state).macros.read();
        // Points into `list`, so it must not be used after this scope. It is null when there is no
        // list to read, and both calls below have to accept that.
        const std::vector<MacroDef>* stored = list ? &*list : nullptr;
        for (std::size_t i = 0; i < MACRO_SLOTS; ++i) {
            // The caption comes first because the target count is looked up by it.
            captions[i] = macro_caption(stored, i);
            counts[i] = macro_target_count(stored, captions[i]);
        }
    }
    const float col_w = rect.width() / 2;
    // The height allows for four rows, so more than 8 slots would run out of `rect`. A knob's
    // number is centred 55 points below the top of its cell, so rows shorter than that would spill
    // into the next one.
    const float row_h = (rect.height() - TOP_ROW) / 4;
    for (std::size_t i = 0; i < MACRO_SLOTS; ++i) {
        // Slots fill row by row: in a rect of 200 x 338 a cell is 100 x 80, and slot 5 goes to
        // column 1, row 2, at 100 across and 18 + 160 = 178 down.
        const float x = rect.x0 + static_cast<float>(i % 2) * col_w;
        const float y = rect.y0 + TOP_ROW + static_cast<float>(i / 2) * row_h;
        macro_knob(ui, setter, state, i, captions[i], counts[i], {x, y, x + col_w, y + row_h});
    }
}

}  // namespace keld
