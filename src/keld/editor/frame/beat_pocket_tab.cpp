#include "keld/editor/frame/beat_pocket_tab.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include <imgui.h>

#include "keld/editor/assistant/match_page_model.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/child_area.h"
#include "keld/editor/toolkit/help_texts.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/wrapped_text.h"
#include "keld/stages/take/take_recorder.h"

namespace keld {

namespace {

constexpr std::string_view EXPLANATION =
    "Keeps your words on top of the beat: wherever the beat covers your voice, ZT KELD lifts just that part "
    "of your vocal, only while it is covered.";
constexpr std::string_view ROUTING_HINT =
    "In your DAW: send the beat's track to ZT KELD's sidechain input in your DAW (each DAW has a sidechain "
    "or side-chain input setting for the plug-in).";
constexpr std::uint8_t POCKET_TRACK_ALPHA = 120;
constexpr std::uint8_t COVER_ALPHA = 110;
constexpr float KNOB_SCALE = 0.8f;

bool switch_on(const EditorState& state, std::string_view id) {
    return param_plain(state, id) >= 0.5f;
}

void pocket_switch(const Ui& ui, HostSetter& setter, EditorState& state, float l, float t) {
    const Theme theme = current_palette();
    const bool on = switch_on(state, "pk_on");
    const ControlResponse r = button_at(ui, {l, t + 28, l + 150, t + 58},
                                        on ? "BEAT POCKET: ON" : "BEAT POCKET: OFF", on, theme[ACCENT_1]);
    if (r.hovered)
        if (const std::optional<std::string_view> help = param_help("Beat Pocket On")) state.hint = *help;
    // One gesture and no undo step: the switch is a listening aid as much as a setting.
    if (r.clicked)
        if (const auto param = find_param(state, "pk_on"))
            set_param_normalized(setter, *param, on ? 0.0f : 1.0f);
}

void sidechain_status(const Ui& ui, const EditorState& state, float l, float t, float w) {
    const Theme theme = current_palette();
    const bool heard = sidechain_beat_heard(*state.shared);
    const Rgba color = theme[heard ? ACCENT_1 : HIGHLIGHT];
    ImGui::GetWindowDrawList()->AddCircleFilled(v2(l + 168, t + 43), 4.0f, im_color(color), 12);
    painter_fit_text(ui_painter(ui), l + 178, t + 43, {0, 1},
                     heard ? "Beat on the sidechain: listening" : "No beat on the sidechain yet",
                     {FontFamily::Proportional, 11.5f}, color);
    if (!heard)
        draw_wrapped_text(ui, l, t + 74, ROUTING_HINT, {FontFamily::Proportional, 10.5f}, theme[TEXT_DIM],
                          w - 220, t + 120);
}

void pocket_knobs(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area) {
    const Theme theme = current_palette();
    child_area(combine_id(area_id(), "pocket_knobs"), area, [&] {
        if (const auto amount = find_param(state, "pkamt"))
            knob(ui, setter, state, *amount, "Amount", theme[ACCENT_1], KNOB_SCALE);
        same_row();
        if (const auto max_lift = find_param(state, "pkmax"))
            knob(ui, setter, state, *max_lift, "Max Lift", theme[ACCENT_1], KNOB_SCALE);
    });
}

void band_view(const Ui& ui, const EditorState& state, const ControlRect& r, bool on) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const float l = r.x0, t = r.y0, w = r.width(), b = r.y1;
    const ControlRect panel{l, t + 120, r.x1, b - 10};
    dl.AddRectFilled(v2(panel.x0, panel.y0), v2(panel.x1, panel.y1), im_color(theme[SCREENS]), 8.0f);

    const TakeRecorder& take = *state.shared->take;
    const float max_lift = param_plain(state, "pkmax");
    const float c = (w - 40) / 6, bar_w = c - 24;
    const float yt = t + 160, yb = b - 60, h = yb - yt;
    const FitFont small{FontFamily::Proportional, 10.0f};
    for (std::size_t j = 0; j < POCKET_BAND_LABELS.size(); ++j) {
        const float x0 = l + 32 + static_cast<float>(j) * c, xm = x0 + bar_w / 2;
        dl.AddRectFilled(v2(x0, yt), v2(x0 + bar_w, yb),
                         im_color(with_alpha(theme[METER_TRACK], POCKET_TRACK_ALPHA)), 4.0f);
        const float lift = take.pocket_lift[j].load(std::memory_order_relaxed);
        const float f = pocket_cover_fraction(take.pocket_cover[j].load(std::memory_order_relaxed));
        if (f > 0.0f)
            dl.AddRectFilled(v2(x0, yb - f * h), v2(x0 + bar_w, yb),
                             im_color(with_alpha(theme[HIGHLIGHT], COVER_ALPHA)), 4.0f);
        const float g = pocket_lift_fraction(lift, max_lift);
        if (g > 0.0f)
            dl.AddRectFilled(v2(xm - 6, yb - g * h), v2(xm + 6, yb), im_color(theme[ACCENT_1]), 3.0f);
        painter_fit_text(painter, xm, yb + 14, {1, 1}, POCKET_BAND_LABELS[j], small, theme[TEXT_DIM]);
        painter_fit_text_owned(painter, xm, yb + 30, {1, 1}, pocket_lift_text(lift), small,
                               theme[pocket_lift_accented(lift) ? ACCENT_1 : TEXT_DIM]);
    }
    painter_fit_text(painter, l + 16, t + 136, {0, 1}, "BEAT COVERING YOUR VOICE", small, theme[HIGHLIGHT]);
    painter_fit_text(painter, l + 200, t + 136, {0, 1}, "LIFT ON YOUR VOCAL", small, theme[ACCENT_1]);
    if (!on)
        painter_fit_text(painter, panel.cx(), panel.cy(), {1, 1}, "switch BEAT POCKET on",
                         {FontFamily::Proportional, 12.0f}, theme[TEXT_DIM]);
}

}  // namespace

void beat_pocket_tab(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const float l = rect.x0, t = rect.y0, w = rect.width();
    draw_wrapped_text(ui, l, t + 6, EXPLANATION, {FontFamily::Proportional, 11.5f}, theme[TEXT], w, rect.y1);
    // Read before the switch can change it: the whole tab shows one state this frame.
    const bool on = switch_on(state, "pk_on");
    pocket_switch(ui, setter, state, l, t);
    sidechain_status(ui, state, l, t, w);
    pocket_knobs(ui, setter, state, {rect.x1 - 200, t + 20, rect.x1, t + 110});
    band_view(ui, state, rect, on);
}

}  // namespace keld
