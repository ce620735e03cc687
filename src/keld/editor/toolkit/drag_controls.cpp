#include "keld/editor/toolkit/drag_controls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "keld/dsp/float_convert.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/help_texts.h"
#include "keld/editor/toolkit/midi_learn_button.h"
#include "keld/editor/toolkit/time_sync.h"
#include "keld/editor/toolkit/time_sync_control.h"
#include "keld/editor/toolkit/value_entry.h"

namespace keld {

namespace {

constexpr std::string_view DRAG_VALUE_USAGE =
    "drag up/down · shift = fine · double-click = type a value · mouse wheel = adjust · right-click = menu "
    "(reset)";
constexpr std::string_view DRAG_VALUE_GESTURES =
    " · drag up/down · shift = fine · double-click = type a value · right-click = menu (reset)";
constexpr std::string_view PAN_USAGE =
    "drag left/right · shift = fine · double-click = type a value (C = center)";
constexpr std::string_view PAN_SWITCHABLE_USAGE =
    "drag left / right (middle = center) · double-click = type (L30, R10, C) · alt + double-click = ON / OFF "
    "· "
    "right-click = reset";
constexpr std::string_view WIDTH_USAGE =
    "drag left = narrower, right = wider · shift = fine · double-click = type a value (d = 100%)";
constexpr std::string_view WIDTH_SWITCHABLE_USAGE =
    "drag left = narrower, right = wider (middle = 100%, normal) · double-click = type · alt + double-click "
    "= ON / "
    "OFF · right-click = reset";
constexpr std::string_view PLACE_OFF_HINT =
    ": OFF = this section is not widened or panned (the section itself still works, your setting is kept). "
    "Alt + "
    "double-click to use it again.";

constexpr std::uint8_t VALUE_BAR_ALPHA = 160;
constexpr std::uint8_t FADER_FILL_ALPHA_ACTIVE = 230;
constexpr std::uint8_t FADER_FILL_ALPHA = 170;
constexpr std::uint8_t THUMB_SHADOW_ALPHA = 120;
constexpr float OFF_BAR_OPACITY = 0.6f;

// The common drag sequence: undo step and begin at the start, the accumulator moved and set on
// every dragged frame, end at the stop.
void drag_gesture(HostSetter& setter, EditorState& state, const ParamRef& param, const ControlResponse& r,
                  float increment) {
    ImGuiStorage& memory = toolkit_memory();
    if (r.drag_started) {
        push_undo_step(state);
        setter.begin_set(param);
        memory.SetFloat(r.id, param.param->unmodulated_normalized());
    }
    if (r.dragged) {
        const float base = memory.GetFloat(r.id, param.param->unmodulated_normalized());
        const float next = clamp01(base + increment);
        memory.SetFloat(r.id, next);
        setter.set_normalized(param, next);
    }
    if (r.drag_stopped) setter.end_set(param);
}

// A wheel step over a hovered value box or fader: one gesture, no undo step.
void wheel_gesture(HostSetter& setter, const ParamRef& param, const ControlResponse& r) {
    const float s = wheel_points();
    if (!r.hovered || !(std::abs(s) > WHEEL_THRESHOLD_POINTS)) return;
    set_param_normalized(setter, param, param.param->unmodulated_normalized() + WHEEL_VALUE_PER_POINT * s);
}

// Straight-alpha form of "every channel times f" on a premultiplied painter: the same colour,
// f times as opaque.
void stroke_inside(ImDrawList& dl, const ControlRect& r, Rgba color, float rounding) {
    dl.AddRect(v2(r.x0 + 0.5f, r.y0 + 0.5f), v2(r.x1 - 0.5f, r.y1 - 0.5f), im_color(color), rounding, 0,
               1.0f);
}

ControlResponse drag_value(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                           float width, Rgba accent, bool integer) {
    const ControlResponse r = allocate_response(width, DRAG_VALUE_HEIGHT, Sense::ClickAndDrag);
    // A time parameter following the tempo is the SYNC box's alone.
    const auto row = time_sync_index(state, param);
    if (row) {
        const bool synced = integer ? int_time_sync_control(ui, state, param, accent, r.rect, r, *row)
                                    : time_sync_control(ui, state, param, accent, r.rect, r, *row);
        if (synced) return r;
    }
    // A time parameter's right-click switches it between ms and note values: it opens no menu.
    ControlResponse learn = r;
    if (row) learn.secondary_clicked = learn.long_touched = false;
    midi_learn_button(ui, state, param, learn, r.rect);
    const float k = ImGui::GetIO().KeyShift ? DRAG_VALUE_FINE_PER_POINT : DRAG_VALUE_PER_POINT;
    drag_gesture(setter, state, param, r, k * (r.dx - r.dy));
    if (r.double_clicked) open_value_entry(state, r.id, param);
    wheel_gesture(setter, param, r);

    const float v = param.param->unmodulated_normalized();
    if (r.hovered) {
        const std::string name = param.param->name();
        std::string value = value_text(param, v, true);
        if (const auto help = control_help_text(state, name)) {
            state.hint = fmt::format("{} ({}): {}", name, value, *help);
            state.hover_help = HoverHelp{name, std::move(value), *help, DRAG_VALUE_USAGE};
        } else {
            state.hint = fmt::format("{}: {}{}", name, value, DRAG_VALUE_GESTURES);
        }
    }

    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const ControlRect& b = r.rect;
    const bool active = r.hovered || r.dragged;
    dl.AddRectFilled(v2(b.x0, b.y0), v2(b.x1, b.y1), im_color(theme[active ? HOVER : SCREENS]), 5.0f);
    dl.AddRectFilled(v2(b.x0 + 3, b.y1 - 4), v2(b.x0 + 3 + (b.width() - 6) * v, b.y1 - 2),
                     im_color(with_alpha(accent, VALUE_BAR_ALPHA)), 1.0f);
    stroke_inside(dl, b, active ? accent : theme[EDGES], 5.0f);
    const FitFont font{FontFamily::Monospace, 11.5f};
    if (!run_value_entry(ui, setter, state, param, r.id, {b.x0 + 3, b.y0 + 3, b.x1 - 3, b.y1 - 3}, font))
        painter_fit_text_owned(ui_painter(ui), b.cx(), b.cy() - 1, {1, 1}, value_text(param, v, false), font,
                               theme[TEXT]);
    return r;
}

}  // namespace

ControlResponse vertical_drag_value(const Ui& ui, HostSetter& setter, EditorState& state,
                                    const ParamRef& param, float width, Rgba accent) {
    return drag_value(ui, setter, state, param, width, accent, false);
}

ControlResponse int_vertical_drag_value(const Ui& ui, HostSetter& setter, EditorState& state,
                                        const ParamRef& param, float width, Rgba accent) {
    return drag_value(ui, setter, state, param, width, accent, true);
}

void vertical_fader(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                    const ControlRect& rect, Rgba accent, std::string_view usage) {
    const std::string name = param.param->name();
    const ControlResponse r =
        control_response(combine_id(combine_id(area_id(), "vfader"), name), rect, Sense::ClickAndDrag);
    midi_learn_button(ui, state, param, r, rect);
    const float h = rect.height();
    // A rectangle no taller than the thumb still moves by a finite amount.
    const float travel = std::max(h - FADER_TRAVEL_INSET, 1.0f);
    const float fine = ImGui::GetIO().KeyShift ? FINE_FACTOR : 1.0f;
    drag_gesture(setter, state, param, r, -r.dy / travel * fine);
    if (r.double_clicked) open_value_entry(state, r.id, param);
    wheel_gesture(setter, param, r);

    const float v = param.param->unmodulated_normalized();
    if (r.hovered) {
        std::string value = value_text(param, v, true);
        const std::string_view help = control_help_text(state, name).value_or(FADER_DEFAULT_HELP);
        state.hint = fmt::format("{} ({}): {}", name, value, help);
        state.hover_help = HoverHelp{name, std::move(value), help, usage};
    }

    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const bool active = r.hovered || r.dragged;
    const float cx = rect.cx(), cy = rect.cy();
    const float half = (h - FADER_TRAVEL_INSET) / 2;
    const float bottom = cy + half;
    const float yt = bottom - (h - FADER_TRAVEL_INSET) * v;
    const float hw = std::min(rect.width(), 26.0f) / 2;
    dl.AddRectFilled(v2(cx - 3, cy - half), v2(cx + 3, bottom), im_color(theme[METER_TRACK]), 3.0f);
    dl.AddRectFilled(v2(cx - 3, yt), v2(cx + 3, bottom),
                     im_color(with_alpha(accent, active ? FADER_FILL_ALPHA_ACTIVE : FADER_FILL_ALPHA)), 3.0f);
    const ControlRect thumb{cx - hw, yt - 5.5f, cx + hw, yt + 5.5f};
    dl.AddRectFilled(v2(thumb.x0, thumb.y0 + 2), v2(thumb.x1, thumb.y1 + 2),
                     im_color(Rgba{0, 0, 0, THUMB_SHADOW_ALPHA}), 3.0f);
    dl.AddRectFilled(v2(thumb.x0, thumb.y0), v2(thumb.x1, thumb.y1),
                     im_color(theme[active ? HOVER_BRIGHT : KNOB]), 3.0f);
    stroke_inside(dl, thumb, accent, 3.0f);
    dl.AddLine(v2(cx - hw + 4, yt), v2(cx + hw - 4, yt), im_color(accent), 1.5f);
    const float entry_half = std::max(rect.width(), 44.0f) / 2;
    run_value_entry(ui, setter, state, param, r.id, {cx - entry_half, yt - 8, cx + entry_half, yt + 8},
                    {FontFamily::Monospace, 10.5f});
}

void pan_width_drag(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                    const ControlRect& rect, Rgba accent, bool switchable, std::uint8_t section_bit) {
    auto& place_off = state.params->fields.place_off;
    const std::uint32_t bit = section_bit < 32 ? 1u << section_bit : 0u;
    bool off = false;
    if (switchable) {
        // One load under the read lock; a broken lock reads as nothing switched off.
        if (const auto mask = place_off.read()) off = (*mask & bit) != 0;
    }

    const std::string name = param.param->name();
    const ControlResponse r =
        control_response(combine_id(combine_id(area_id(), "hpan"), name), rect, Sense::ClickAndDrag);
    midi_learn_button(ui, state, param, r, rect);
    const float w = rect.width();
    const float fine = ImGui::GetIO().KeyShift ? FINE_FACTOR : 1.0f;
    drag_gesture(setter, state, param, r, r.dx / (2 * std::max(w, 1.0f)) * fine);

    const ImGuiIO& io = ImGui::GetIO();
    if (r.double_clicked && switchable && (io.KeyAlt || io.KeyCtrl)) {
        if (auto mask = place_off.write()) {
            *mask ^= bit;
            off = (*mask & bit) != 0;
        }
    } else if (r.double_clicked) {
        open_value_entry(state, r.id, param);
    }

    const bool is_width = std::string_view(name).ends_with("Width");
    const float v = param.param->unmodulated_normalized();
    if (r.hovered) {
        std::string value = value_text(param, v, true);
        const std::string_view help = control_help_text(state, name).value_or(std::string_view{});
        state.hint =
            off ? fmt::format("{}{}", name, PLACE_OFF_HINT) : fmt::format("{} ({}): {}", name, value, help);
        const std::string_view usage = is_width ? (switchable ? WIDTH_SWITCHABLE_USAGE : WIDTH_USAGE)
                                                : (switchable ? PAN_SWITCHABLE_USAGE : PAN_USAGE);
        state.hover_help = HoverHelp{name, std::move(value), help, usage};
    }

    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const bool active = r.hovered || r.dragged;
    const float cx = rect.cx();
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(theme[active ? HOVER : SCREENS]),
                     4.0f);
    const float p = rect.x0 + 2 + (w - 4) * v;
    dl.AddRectFilled(v2(std::min(cx, p), rect.y1 - 4), v2(std::max(cx, p), rect.y1 - 2),
                     im_color(off ? fade(theme[TEXT_DIM], OFF_BAR_OPACITY) : accent), 1.0f);
    const FitFont font{FontFamily::Monospace, 9.5f};
    if (run_value_entry(ui, setter, state, param, r.id, {rect.x0 + 1, rect.y0 + 1, rect.x1 - 1, rect.y1 - 1},
                        font))
        return;
    std::string text = off ? std::string(is_width ? "W OFF" : "P OFF") : value_text(param, v, true);
    const bool centred = std::abs(v - 0.5f) <= PAN_CENTRE_TOLERANCE;
    draw_fit_text_owned(ui_painter(ui), cx, rect.cy() - 1, {1, 1}, std::move(text), font,
                        off || centred ? theme[TEXT_DIM] : accent, w - 2);
}

}  // namespace keld
