#include "keld/editor/toolkit/knob.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "keld/dsp/float_convert.h"
#include "keld/editor/core/control_registry.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/macro_linking.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/text_fit.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/toolkit/help_texts.h"
#include "keld/editor/toolkit/midi_learn_button.h"
#include "keld/editor/toolkit/mod_dial.h"
#include "keld/editor/toolkit/time_sync.h"
#include "keld/editor/toolkit/value_entry.h"
#include "keld/records/tempo_divisions.h"
#include "platform/text.h"

namespace keld {

namespace {

// Angles of a position p in 0..1: 3 pi / 4 + p x 3 pi / 2, clockwise on screen from lower left.
constexpr float ARC_START = 2.3561945f;
constexpr float ARC_SWEEP = 4.712389f;
constexpr float DRAG_PER_POINT = 0.005f;
constexpr float DRAG_FINE_PER_POINT = 0.0008f;
constexpr float WHEEL_PER_POINT = 0.0015f;
constexpr float WHEEL_THRESHOLD = 0.1f;
constexpr float DIVISION_DRAG_PER_POINT = 0.06f;
constexpr float DIVISION_WHEEL_PER_POINT = 0.03f;
constexpr std::int32_t FACE_RESET_DIVISION = 8;  // "1/16"
constexpr float ARC_MIN_LENGTH = 0.002f;
constexpr float CENTRED_DEFAULT_TOLERANCE = 0.01f;
constexpr std::uint8_t HALO_ALPHA = 45;
constexpr std::uint8_t TICK_ALPHA = 120;
constexpr std::uint8_t SHADOW_ALPHA = 120;
constexpr std::uint8_t SWITCH_SYNC_ALPHA = 150;
constexpr std::uint8_t SWITCH_MS_ALPHA = 70;

constexpr std::string_view USAGE =
    "drag to adjust · shift = fine · double-click knob = reset · double-click number = type a value · "
    "right-click = menu";
constexpr std::string_view GESTURES =
    "   ·   drag to adjust · shift = fine · double-click knob = reset · double-click number = type · "
    "right-click = menu";
constexpr std::string_view SWITCH_HINT =
    ": click to switch between milliseconds and note values (1/16, 1/8D, 1/4T…) that follow the song tempo";
constexpr std::string_view DIVISION_GESTURES =
    " · drag to change note value · double-click knob = 1/16 · double-click number = type (1/8D, 1/4T or ms) "
    "· click SYNC for ms";

float angle(float p) noexcept {
    return ARC_START + p * ARC_SWEEP;
}

std::string lower_trimmed(std::string_view text) {
    return platform::ascii_lower(platform::trim_ascii_space(text));
}

// The geometry of one knob.
struct Layout {
    float s, s_min, s_switch;  // s, max(s, 0.8), max(s, 0.85)
    ControlRect rect;
    ImVec2 c;
    float face, arc;  // radii R and A
    ControlRect number;
    float number_y;
};

Layout knob_layout(const ControlRect& rect, float s) noexcept {
    Layout l{};
    l.s = s;
    l.s_min = std::max(s, 0.8f);
    l.s_switch = std::max(s, 0.85f);
    l.rect = rect;
    l.c = ImVec2(rect.cx(), rect.y0 + 36.0f * s);
    l.face = 26.0f * s;
    l.arc = l.face + 7.0f * s;
    l.number_y = rect.y0 + 94.0f * s;
    l.number = ControlRect{rect.x0, l.number_y - 9.0f * l.s_min, rect.x1, l.number_y + 9.0f * l.s_min};
    return l;
}

// Where a knob paints: its window's draw list with the arc buffer reused across knobs.
struct Canvas {
    ImDrawList& dl;
    std::vector<ImVec2>& points;
};

Canvas canvas() {
    static std::vector<ImVec2> points;  // the editor thread's, reused by every knob
    return {*ImGui::GetWindowDrawList(), points};
}

void arc(Canvas& cv, ImVec2 c, float r, float p0, float p1, Rgba color, float width) {
    const float a0 = angle(p0), a1 = angle(p1);
    cv.points.clear();
    knob_arc_points(a0, a1, knob_arc_segments(a0, a1, r), c.x, c.y, r, cv.points);
    cv.dl.AddPolyline(cv.points.data(), static_cast<int>(cv.points.size()), im_color(color), ImDrawFlags_None,
                      width);
}

// Shadow, body, centre disc and ring.
void face(Canvas& cv, const Layout& l, const Theme& theme, bool lit, Rgba ring) {
    const ImVec2 c = l.c;
    cv.dl.AddCircleFilled(ImVec2(c.x, c.y + 3.0f), l.face, im_color(Rgba{0, 0, 0, SHADOW_ALPHA}));
    cv.dl.AddCircleFilled(c, l.face, im_color(theme[lit ? HOVER_BRIGHT : KNOB]));
    cv.dl.AddCircleFilled(ImVec2(c.x, c.y - 2.0f), l.face - 5.0f * l.s, im_color(theme[KNOB_CENTER]));
    cv.dl.AddCircle(c, l.face, im_color(ring), 0, 1.0f);
}

// The pointer at position p; returns its tip.
ImVec2 pointer(Canvas& cv, const Layout& l, const Theme& theme, float p) {
    const float a = angle(p);
    const ImVec2 u(std::cos(a), std::sin(a));
    const float r0 = 7.0f * l.s, r1 = l.face - 4.0f * l.s;
    const ImVec2 tip(l.c.x + r1 * u.x, l.c.y + r1 * u.y);
    cv.dl.AddLine(ImVec2(l.c.x + r0 * u.x, l.c.y + r0 * u.y), tip, im_color(theme[TEXT]), 3.0f * l.s);
    return tip;
}

float tempo_of(const EditorState& state) noexcept {
    return sync_tempo(tempo_sync(state));
}

float division_ms(std::int32_t k, float bpm) noexcept {
    return synced_ms(std::min(k, 20), bpm);
}

std::string_view division_name(std::int32_t k) noexcept {
    return SYNC_DIVISIONS[static_cast<std::size_t>(std::clamp(k, 0, 20))].name;
}

// The SYNC / MS switch over the knob's top right corner: switches the row on a click (one undo
// step) and paints itself. Its response was made before the knob's, so it wins where they overlap.
void sync_switch(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                 const ControlResponse& sw, std::size_t row, std::int32_t d, Rgba accent,
                 std::string_view name) {
    const TimeSyncParam& tp = TIME_SYNC_PARAMS[row];
    const float bpm = tempo_of(state);
    if (sw.clicked) {
        push_undo_step(state);
        if (d >= 0) {
            const float ms = std::clamp(division_ms(d, bpm), tp.min_ms, tp.max_ms);
            set_param_normalized(setter, param, static_cast<float>(param.param->plain_to_normalized(ms)));
            set_time_sync(state, row, -1);
        } else {
            set_time_sync(state, row, nearest_sync_division(param.param->unmodulated_plain(), bpm));
        }
    }
    const Theme theme = current_palette();
    const bool synced = d >= 0;
    const ControlRect& b = sw.rect;
    ImGui::GetWindowDrawList()->AddRectFilled(
        ImVec2(b.x0, b.y0), ImVec2(b.x1, b.y1),
        im_color(synced ? with_alpha(accent, SWITCH_SYNC_ALPHA) : with_alpha(theme[EDGES], SWITCH_MS_ALPHA)),
        6.0f);
    painter_fit_text(ui_painter(ui), b.cx(), b.cy(), {1, 1}, synced ? "SYNC" : "MS",
                     {FontFamily::Proportional, 7.5f}, synced ? Rgba{0, 0, 0, 255} : theme[TEXT_DIM]);
    if (sw.hovered) state.hint = fmt::format("{}{}", name, SWITCH_HINT);
}

// The note-value state of a synced time parameter: drag, wheel and typed names pick the division.
void division_state(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                    const ControlResponse& r, const Layout& l, std::size_t row, std::int32_t d, Rgba accent,
                    std::string_view caption, std::string_view name) {
    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID acc_key = combine_id(r.id, "acc");
    const ImGuiID sacc_key = combine_id(r.id, "sacc");
    const ImGuiID entry_id = combine_id(r.id, "synctype");
    const TimeSyncParam& tp = TIME_SYNC_PARAMS[row];
    auto k = static_cast<float>(d);

    if (r.drag_started) {
        push_undo_step(state);
        memory.SetFloat(acc_key, static_cast<float>(d));
    }
    if (r.dragged) {
        const float base = memory.GetFloat(acc_key, static_cast<float>(d));
        const float acc =
            std::clamp(base + DIVISION_DRAG_PER_POINT * (r.dx - r.dy), 0.0f, LAST_SYNC_DIVISION);
        memory.SetFloat(acc_key, acc);
        k = std::round(acc);
    }
    const float wheel = wheel_points();
    if (r.hovered && std::abs(wheel) > WHEEL_THRESHOLD) {
        const float rest = knob_drag_memory(r.id).value_or(0.0f) + DIVISION_WHEEL_PER_POINT * wheel;
        const float step = std::trunc(rest);
        memory.SetFloat(sacc_key, rest - step);
        k = std::clamp(k + step, 0.0f, LAST_SYNC_DIVISION);
    }
    if (r.double_clicked) {
        if (l.number.contains(ImGui::GetIO().MousePos)) {
            state.value_entry =
                ValueEntry{std::string{division_name(static_cast<std::int32_t>(k))}, entry_id, false};
        } else {
            k = static_cast<float>(FACE_RESET_DIVISION);
        }
    }
    const ValueEntryOutcome typed =
        value_entry_box(ui, state, entry_id, l.number, {FontFamily::Monospace, std::max(10.5f * l.s, 8.5f)});
    if (typed.kind == ValueEntryOutcome::Confirmed) {
        std::string u = lower_trimmed(typed.text);
        bool named = false;
        for (std::size_t i = 0; i < SYNC_DIVISIONS.size(); ++i) {
            if (lower_trimmed(SYNC_DIVISIONS[i].name) == u) {
                k = static_cast<float>(i);
                named = true;
                break;
            }
        }
        if (!named) {
            while (u.ends_with("ms")) u.resize(u.size() - 2);
            u = lower_trimmed(u);
            float ms = 0.0f;
            const char* end = u.data() + u.size();
            const auto [ptr, ec] = std::from_chars(u.data(), end, ms);
            if (!u.empty() && ec == std::errc{} && ptr == end && std::isfinite(ms)) {
                push_undo_step(state);
                ms = std::clamp(ms, tp.min_ms, tp.max_ms);
                set_param_normalized(setter, param, static_cast<float>(param.param->plain_to_normalized(ms)));
                set_time_sync(state, row, -1);
            }
        }
    }
    const auto chosen = static_cast<std::int32_t>(k);
    if (chosen != d) set_time_sync(state, row, chosen);

    // Paint.
    const Theme theme = current_palette();
    const float bpm = tempo_of(state);
    const float ms = division_ms(chosen, bpm);
    const bool out_of_range = ms < tp.min_ms - 0.01f || ms > tp.max_ms + 0.01f;
    const float shown_ms = std::clamp(ms, tp.min_ms, tp.max_ms);
    const float f = k / LAST_SYNC_DIVISION;
    const bool lit = r.hovered || r.dragged;
    Canvas cv = canvas();
    const ControlRect& b = l.rect;
    cv.dl.PushClipRect(ImVec2(b.x0 - 4, b.y0 - 4), ImVec2(b.x1 + 4, b.y1 + 4), true);
    arc(cv, l.c, l.arc, 0.0f, 1.0f, theme[METER_TRACK], 4.0f * l.s);
    const Rgba tick = with_alpha(theme[TEXT_DIM], TICK_ALPHA);
    for (int i = 0; i <= 20; ++i) {
        const float a = angle(static_cast<float>(i) / LAST_SYNC_DIVISION);
        const ImVec2 u(std::cos(a), std::sin(a));
        const float r0 = l.face + 11.0f * l.s, r1 = l.face + 13.0f * l.s;
        cv.dl.AddLine(ImVec2(l.c.x + r0 * u.x, l.c.y + r0 * u.y), ImVec2(l.c.x + r1 * u.x, l.c.y + r1 * u.y),
                      im_color(tick), 1.0f);
    }
    if (f > ARC_MIN_LENGTH) arc(cv, l.c, l.arc, 0.0f, f, accent, 4.0f * l.s);
    face(cv, l, theme, lit, accent);
    pointer(cv, l, theme, f);
    const Painter painter = ui_painter(ui);
    const std::string_view div = division_name(chosen);
    if (l.s >= 0.9f)
        painter_fit_text(painter, l.c.x, l.c.y, {1, 1}, div,
                         {FontFamily::Monospace, std::max(11.0f * l.s, 8.5f)}, accent);
    const float w = b.width();
    if (!caption.empty())
        draw_fit_text_owned(painter, b.cx(), b.y0 + 78.0f * l.s, {1, 1}, platform::ascii_upper(caption),
                            {FontFamily::Proportional, std::max(11.0f * l.s, 9.0f)}, theme[TEXT_DIM], w);
    if (typed.kind != ValueEntryOutcome::Editing) {
        std::string number =
            l.s < 0.9f || out_of_range ? std::string(div) : fmt::format("{} · {:.0f} ms", div, shown_ms);
        const Rgba color = out_of_range ? theme[HIGHLIGHT] : lit ? accent : theme[TEXT];
        draw_fit_text_owned(painter, b.cx(), l.number_y, {1, 1}, std::move(number),
                            {FontFamily::Monospace, std::max(10.5f * l.s, 8.5f)}, color, w);
    }
    cv.dl.PopClipRect();

    if (r.hovered) {
        state.hint = fmt::format("{}: {} = {:.0f} ms at {:.0f} BPM", name, div, shown_ms, bpm);
        if (out_of_range) state.hint += fmt::format(" (this knob tops out at {:.0f} ms)", tp.max_ms);
        state.hint += DIVISION_GESTURES;
    }
}

// The value state: drag, wheel, reset and typed values change the parameter.
void value_state(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                 const ControlResponse& r, const Layout& l, Rgba accent, std::string_view caption,
                 std::string_view name, const std::optional<std::string>& given_text) {
    ImGuiStorage& memory = toolkit_memory();
    const fw::Param& p = *param.param;
    if (r.drag_started) {
        push_undo_step(state);
        setter.begin_set(param);
        memory.SetFloat(r.id, p.unmodulated_normalized());
    }
    if (r.dragged) {
        const float g = ImGui::GetIO().KeyShift ? DRAG_FINE_PER_POINT : DRAG_PER_POINT;
        const float next = clamp01(memory.GetFloat(r.id, p.unmodulated_normalized()) + g * (r.dx - r.dy));
        memory.SetFloat(r.id, next);
        setter.set_normalized(param, next);
    }
    if (r.drag_stopped) setter.end_set(param);
    if (r.double_clicked) {
        if (l.number.contains(ImGui::GetIO().MousePos)) {
            open_value_entry(state, r.id, param);
        } else {
            push_undo_step(state);
            setter.begin_set(param);
            setter.set_normalized(param, p.default_normalized());
            setter.end_set(param);
        }
    }
    float v = p.unmodulated_normalized();
    if (r.hovered) {
        const float wheel = wheel_points();
        if (std::abs(wheel) > WHEEL_THRESHOLD) {
            setter.begin_set(param);
            setter.set_normalized(param, clamp01(v + WHEEL_PER_POINT * wheel));
            setter.end_set(param);
            v = p.unmodulated_normalized();
        }
        std::string value = given_text ? *given_text : value_text(param, v, true);
        if (const auto help = control_help_text(state, p.name())) {
            state.hint = fmt::format("{} ({}): {}", name, value, *help);
            state.hover_help = HoverHelp{std::string(name), std::move(value), *help, USAGE};
        } else {
            state.hint = fmt::format("{}: {}{}", name, value, GESTURES);
        }
    }

    // Paint.
    const Theme theme = current_palette();
    const ControlRect& b = l.rect;
    Canvas cv = canvas();
    cv.dl.PushClipRect(ImVec2(b.x0 - 4, b.y0 - 4), ImVec2(b.x1 + 4, b.y1 + 4), true);
    arc(cv, l.c, l.arc, 0.0f, 1.0f, theme[METER_TRACK], 4.0f * l.s);
    const bool centred = std::abs(p.default_normalized() - 0.5f) <= CENTRED_DEFAULT_TOLERANCE;
    const float lo = centred ? std::min(v, 0.5f) : 0.0f;
    const float hi = centred ? std::max(v, 0.5f) : v;
    if (hi - lo > ARC_MIN_LENGTH) {
        arc(cv, l.c, l.arc, lo, hi, with_alpha(accent, HALO_ALPHA), 8.0f * l.s);
        arc(cv, l.c, l.arc, lo, hi, accent, 4.0f * l.s);
    }
    const bool lit = r.hovered || r.dragged;
    face(cv, l, theme, lit, theme[EDGES]);
    const ImVec2 tip = pointer(cv, l, theme, v);
    cv.dl.AddCircleFilled(tip, 2.0f, im_color(accent));

    // Small knobs keep their text size when the user enlarges the editor's text.
    const float factor = 16.0f * l.s < 12.5f ? 1.0f / std::max(fit_registry().text_scale, 1.0f) : 1.0f;
    const Painter painter = ui_painter(ui);
    const float w = b.width();
    if (!caption.empty())
        draw_fit_text_owned(painter, b.cx(), b.y0 + 78.0f * l.s, {1, 1}, platform::ascii_upper(caption),
                            {FontFamily::Proportional, std::max(11.0f * l.s, 9.0f) * factor}, theme[TEXT_DIM],
                            w + 10.0f);
    const FitFont number_font{FontFamily::Monospace, std::max(12.0f * l.s, 9.5f) * factor};
    if (!run_value_entry(ui, setter, state, param, r.id, l.number, number_font)) {
        std::string number = given_text ? *given_text : value_text(param, p.unmodulated_normalized(), true);
        draw_fit_text_owned(painter, b.cx(), l.number_y, {1, 1}, std::move(number), number_font,
                            lit ? accent : theme[TEXT], w + 10.0f);
    }
    cv.dl.PopClipRect();
}

void any_knob(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
              std::string_view caption, Rgba accent, float s, std::optional<std::string> given_text) {
    // The switch's response comes first so that it, not the face, takes the pointer where they
    // overlap.
    const ImVec2 size = knob_size(s);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ControlRect planned{at.x, at.y, at.x + size.x, at.y + size.y};
    const std::optional<std::size_t> row = time_sync_index(state, param);
    std::optional<ControlResponse> sw;
    if (row) {
        const float ss = std::max(s, 0.85f);
        const ControlRect sr{planned.x1 - 24.0f * ss, planned.y0 - 2.0f, planned.x1 + 2.0f * ss,
                             planned.y0 + 11.0f};
        sw = control_response(combine_id(ImGui::GetCurrentWindow()->GetIDFromRectangle(
                                             ImRect(at.x, at.y, at.x + size.x, at.y + size.y)),
                                         "msync"),
                              sr, Sense::Click);
    }
    std::optional<ModDial> dial = mod_dial_handle(state, param, planned, s);
    const ControlResponse r = allocate_response(size.x, size.y, Sense::ClickAndDrag);
    midi_learn_button(ui, state, param, r, r.rect);
    // A grabbed knob joins the macro that is linking.
    if (r.drag_started || r.clicked) macro_assign_click(state, param);
    const Layout l = knob_layout(r.rect, s);
    const std::string display = param.param->name();
    const std::string_view name = caption.empty() ? std::string_view(display) : caption;
    // The tour finds a knob by the caption it shows.
    if (!caption.empty()) register_control_rect(platform::ascii_upper(caption), r.rect);

    bool synced = false;
    if (row) {
        const std::int32_t d = time_sync_division(state, *row);
        sync_switch(ui, setter, state, param, *sw, *row, d, accent, name);
        synced = d >= 0;
        if (synced) division_state(ui, setter, state, param, r, l, *row, d, accent, caption, name);
    }
    if (!synced) value_state(ui, setter, state, param, r, l, accent, caption, name, given_text);
    if (dial) knob_mod_dial(ui, state, param, *dial, r.rect, l.c.x, l.c.y, l.face, s, r.hovered);
}

}  // namespace

void knob(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
          std::string_view caption, Rgba accent, float scale, std::optional<std::string> value_text) {
    any_knob(ui, setter, state, param, caption, accent, scale, std::move(value_text));
}

void int_knob(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
              std::string_view caption, Rgba accent, float scale, std::optional<std::string> value_text) {
    any_knob(ui, setter, state, param, caption, accent, scale, std::move(value_text));
}

std::optional<float> knob_drag_memory(ImGuiID knob_id) {
    // The storage keeps its pairs sorted by key; looking up without Get* adds no entry.
    const ImGuiID key = combine_id(knob_id, "sacc");
    const ImVector<ImGuiStorage::ImGuiStoragePair>& data = toolkit_memory().Data;
    const auto* it =
        std::lower_bound(data.begin(), data.end(), key,
                         [](const ImGuiStorage::ImGuiStoragePair& p, ImGuiID k) { return p.key < k; });
    if (it == data.end() || it->key != key) return std::nullopt;
    return it->val_f;
}

std::uint64_t knob_arc_segments(float a0, float a1, float r) noexcept {
    const float n = std::max(r * std::abs(a1 - a0) / 3.0f, 2.0f);
    return std::isfinite(n) ? static_cast<std::uint64_t>(std::min(n, 4096.0f)) : 2u;
}

void knob_arc_points(float a0, float a1, std::uint64_t n, float x, float y, float r,
                     std::vector<ImVec2>& out) {
    const float count = static_cast<float>(n);
    for (std::uint64_t i = 0; i <= n; ++i) {
        const float t = n == 0 ? a0 : a0 + (a1 - a0) * static_cast<float>(i) / count;
        out.emplace_back(x + r * std::cos(t), y + r * std::sin(t));
    }
}

}  // namespace keld
