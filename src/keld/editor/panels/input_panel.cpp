#include "keld/editor/panels/input_panel.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/meter_levels.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/level_meters.h"
#include "keld/editor/panels/macros_header.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/stages/mic/mic_curves.h"

namespace keld {

// [SECTION] Without drawing

namespace {

// A plain value of a choice as a row number: negative (and NaN) as 0.
std::uint64_t row_of(float plain) noexcept {
    return plain > 0.0f ? static_cast<std::uint64_t>(std::lround(plain)) : 0;
}

constexpr float METER_TOP = 470.0f;
constexpr float METER_BOTTOM_GAP = 26.0f;

}  // namespace

std::string mic_button_label(bool on, float from, float from_db, float to, float to_db) {
    if (!on) return "MIC MODELER";
    if (row_of(to) == 0 && row_of(to_db) == 0)
        return fmt::format("MIC: {} fixed", mic_name(row_of(from), row_of(from_db), false));
    return fmt::format("MIC: {}", mic_name(row_of(to), row_of(to_db), true));
}

ControlRect input_meter_rect(const ControlRect& p) noexcept {
    return {p.x0 + 10, p.y0 + METER_TOP, p.x1 - 14, p.y1 - METER_BOTTOM_GAP};
}

ControlRect capture_target_rect(const ControlRect& p) noexcept {
    const ControlRect m = input_meter_rect(p);
    const float h = m.height();
    // The meter spans -60 .. 0 dBFS: -6 dBFS lies 0.9 of the way up, -12 dBFS 0.8.
    return {p.x0 + 35, m.y1 - 0.9f * h, p.x1 - 11, m.y1 - 0.8f * h};
}

// [SECTION] Drawing

namespace {

constexpr std::string_view MIC_HINT =
    "MIC MODELER: search the mic you recorded with, then the mic you want it to sound like (U87, C12, "
    "SM7B...). Click to open.";
constexpr std::string_view TARGET_HINT =
    "Capture target: vocal peaks between -12 and -6 dBFS (set mic preamp / Input gain so peaks land here)";

}  // namespace

void input_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& r) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float cx = r.cx();
    draw_raised_panel(painter, r, theme[PANELS], 12);
    painter_fit_text(painter, cx, r.y0 + 16, {1, 1}, "INPUT", {FontFamily::Proportional, 12.0f}, theme[TEXT]);

    ImGui::SetCursorScreenPos(v2(cx - 41, r.y0 + 28));
    input_gain_knob(ui, setter, state);
    const double now = ImGui::GetTime();
    auto_gain_button(ui, setter, state, {r.x0 + 10, r.y0 + 134, r.x1 - 10, r.y0 + 158}, now);

    const bool mic_on = param_plain(state, "micon") > 0.5f;
    const std::string label =
        mic_button_label(mic_on, param_plain(state, "micfrom"), param_plain(state, "micfromdb"),
                         param_plain(state, "micto"), param_plain(state, "mictodb"));
    const ControlResponse mic = button_at(ui, {r.x0 + 10, r.y0 + 162, r.x1 - 10, r.y0 + 184}, label,
                                          mic_on || state.mic_modeler_open, theme[ACCENT_3]);
    if (mic.hovered) state.hint = MIC_HINT;
    if (mic.clicked) state.mic_modeler_open = !state.mic_modeler_open;

    macros_header(ui, setter, state, {r.x0 + 8, r.y0 + 190, r.x1 - 8, r.y0 + 448});

    const SharedState& shared = *state.shared;
    const ControlRect meter = input_meter_rect(r);
    peak_meter(ui, state, meter, shared.input_peaks[0].load(std::memory_order_relaxed),
               shared.input_peaks[1].load(std::memory_order_relaxed), MeterSide::Input, now);
    const ControlRect target = capture_target_rect(r);
    ImDrawList& dl = *painter.draw_list;
    dl.AddRect(v2(target.x0, target.y0), v2(target.x1, target.y1), im_color(theme[HIGHLIGHT]), 3.0f, 0, 1.2f);
    if (control_response(combine_id(area_id(), "capture-target"), target, Sense::Hover).hovered)
        state.hint = TARGET_HINT;
    const float span = r.width() - 52;
    const FitFont channel{FontFamily::Proportional, 10.0f};
    painter_fit_text(painter, r.x0 + 38 + 0.25f * span, r.y1 - 14, {1, 1}, "L", channel, theme[TEXT_DIM]);
    painter_fit_text(painter, r.x0 + 38 + 0.75f * span, r.y1 - 14, {1, 1}, "R", channel, theme[TEXT_DIM]);
}

}  // namespace keld
