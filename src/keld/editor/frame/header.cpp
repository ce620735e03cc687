#include "keld/editor/frame/header.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "keld/editor/core/control_registry.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/frame/tracking_button.h"
#include "keld/editor/panels/ab_compare_panel.h"
#include "keld/editor/presets/step_preset.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/learnable.h"
#include "keld/presets/factory_preset.h"

// Index
// - [SECTION] Without drawing
// - [SECTION] Mark and title
// - [SECTION] Preset box
// - [SECTION] Right-hand controls

namespace keld {

// [SECTION] Without drawing

std::string preset_category_label(std::string_view preset_name) {
    while (preset_name.ends_with('*')) preset_name.remove_suffix(1);
    const FactoryPreset* preset = find_factory_preset(preset_name);
    std::string label(preset != nullptr ? preset->category : std::string_view("User"));
    for (char& c : label)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return label;
}

float marquee_offset(float name_width, double time) noexcept {
    const double gap = static_cast<double>(name_width) + MARQUEE_GAP;
    const double cycle = gap / MARQUEE_SPEED + MARQUEE_REST_S;
    const double a = std::fmod(std::max(time, 0.0), cycle);
    return static_cast<float>(std::min(MARQUEE_SPEED * std::max(a - MARQUEE_REST_S, 0.0), gap));
}

std::optional<std::size_t> undo_target(const UndoHistory& history) noexcept {
    const std::size_t position = history.browsing ? history.position : history.steps.size();
    if (position == 0) return std::nullopt;
    return position - 1;
}

std::optional<std::size_t> redo_target(const UndoHistory& history) noexcept {
    if (!history.browsing) return std::nullopt;
    return history.position + 1;
}

namespace {

// [SECTION] Mark and title

constexpr float MARK_SIZE = 26.0f;
constexpr int MARK_SEGMENTS = 96;
constexpr int MARK_STRANDS = 7;
constexpr std::uint8_t MARK_GLOW_ALPHA = 34;
constexpr std::uint8_t MARK_STRAND_ALPHA = 215;
constexpr std::uint8_t MARK_DOT_ALPHA = 60;

// The lemniscate of Bernoulli at parameter t, scaled by s.
ImVec2 lemniscate(float s, float t) noexcept {
    const float sin_t = std::sin(t), cos_t = std::cos(t);
    const float d = 1.0f + sin_t * sin_t;
    return v2(s * cos_t / d, s * sin_t * cos_t / d);
}

Rgba blend(Rgba a, Rgba b, float f) noexcept {
    const auto channel = [f](std::uint8_t x, std::uint8_t y) {
        const float v = static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * f;
        return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), 255};
}

// The figure-eight mark: a soft glow of the base curve, seven strands that weave along it with
// the input clock, and a bright centre.
void draw_mark(ImDrawList& dl, ImVec2 c, float time) {
    const Theme theme = current_palette();
    constexpr float STEP = 2.0f * std::numbers::pi_v<float> / MARK_SEGMENTS;
    for (int i = 0; i <= MARK_SEGMENTS; ++i) {
        const ImVec2 p = lemniscate(MARK_SIZE, STEP * static_cast<float>(i));
        dl.PathLineTo(v2(c.x + p.x, c.y + p.y));
    }
    dl.PathStroke(im_color(with_alpha(theme[ACCENT_3], MARK_GLOW_ALPHA)), ImDrawFlags_Closed, 7.0f);

    for (int k = 0; k < MARK_STRANDS; ++k) {
        const float v = static_cast<float>(k) / (MARK_STRANDS - 1);
        const float s = MARK_SIZE * (0.84f + 0.32f * v);
        const float phase = time * (0.6f + 0.25f * v) + 2.1f * v;
        for (int i = 0; i <= MARK_SEGMENTS; ++i) {
            const float t = STEP * static_cast<float>(i);
            const ImVec2 base = lemniscate(s, t);
            const ImVec2 ahead = lemniscate(s, t + 0.01f);
            const ImVec2 tangent = v2(ahead.x - base.x, ahead.y - base.y);
            const float length = std::hypot(tangent.x, tangent.y);
            ImVec2 normal = v2(-tangent.y, tangent.x);
            if (length > 0.0f) normal = v2(normal.x / length, normal.y / length);
            const float offset = MARK_SIZE * std::pow(std::fabs(std::cos(t)), 1.5f) *
                                 (0.4f * std::sin(3.0f * t - 0.5f * phase) + 0.6f) *
                                 std::sin(6.0f * t + phase) * 0.15f;
            dl.PathLineTo(v2(c.x + base.x + normal.x * offset, c.y + base.y + normal.y * offset));
        }
        const Rgba color = v < 0.5f ? blend(theme[ACCENT_1], theme[ACCENT_3], 2.0f * v)
                                    : blend(theme[ACCENT_3], theme[ACCENT_2], 2.0f * (v - 0.5f));
        dl.PathStroke(im_color(with_alpha(color, MARK_STRAND_ALPHA)), ImDrawFlags_Closed,
                      k == 3 ? 1.6f : 1.0f);
    }
    dl.AddCircleFilled(c, 0.11f * MARK_SIZE, im_color(with_alpha(theme[ACCENT_1], MARK_DOT_ALPHA)));
    dl.AddCircleFilled(c, 0.05f * MARK_SIZE, im_color(Rgba{255, 235, 255, 255}));
}

// [SECTION] Preset box

constexpr FitFont CATEGORY_FONT{FontFamily::Proportional, 9.5f};
constexpr FitFont NAME_FONT{FontFamily::Proportional, 15.0f};
constexpr std::chrono::milliseconds MARQUEE_REPAINT{66};

// The persisted preset name; empty when its lock is broken.
std::string preset_name(const EditorState& state) {
    if (const auto name = state.params->fields.preset_name.read()) return *name;
    return {};
}

float to_pixels(float points, float pixels_per_point) noexcept {
    return std::round(points * pixels_per_point) / pixels_per_point;
}

void draw_name_marquee(const Ui& ui, EditorState& state, const ControlRect& slot, const std::string& name,
                       float width) {
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.PushClipRect(v2(slot.x0, slot.y0), v2(slot.x1, slot.y1), true);
    const Painter painter = ui_painter(ui);
    const float gap = width + MARQUEE_GAP;
    const float offset = marquee_offset(width, ImGui::GetTime());
    const float ppp = ui.fonts.pixels_per_point > 0.0f ? ui.fonts.pixels_per_point : 1.0f;
    const Rgba accent = current_palette()[ACCENT_1];
    for (const float x : {slot.x0 - offset, slot.x0 - offset + gap})
        draw_glow_text(painter, to_pixels(x, ppp), to_pixels(slot.cy(), ppp), {0, 1}, name, NAME_FONT,
                       accent);
    dl.PopClipRect();
    request_repaint(state, MARQUEE_REPAINT);
}

void draw_preset_box(const Ui& ui, HostSetter& setter, EditorState& state, const HeaderLayout& h) {
    const Theme theme = current_palette();
    register_control_rect("PRESET NAME", h.preset_box);
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    if (themed_button(ui, combine_id(area_id(), "preset-back"), h.step_back, "\u25c0", false, theme[ACCENT_1])
            .clicked)
        step_preset(state, setter, -1);
    if (themed_button(ui, combine_id(area_id(), "preset-next"), h.step_forward, "\u25b6", false,
                      theme[ACCENT_1])
            .clicked)
        step_preset(state, setter, +1);
    const ControlRect& inner = h.name_click;
    const ControlResponse r = learnable_control(
        ui, control_response(combine_id(area_id(), "preset-disp"), inner, Sense::Click), "Preset browser");
    if (r.clicked) {
        state.presets_open = !state.presets_open;
        state.settings_open = false;
    }
    if (r.hovered) state.hint = "Click to browse presets";
    dl.AddRectFilled(v2(inner.x0, inner.y0), v2(inner.x1, inner.y1), im_color(theme[SCREENS]), 7.0f);
    const bool lit = r.hovered || state.presets_open;
    dl.AddRect(v2(inner.x0, inner.y0), v2(inner.x1, inner.y1), im_color(theme[lit ? ACCENT_1 : EDGES]), 7.0f,
               0, 1.0f);

    const std::string name = preset_name(state);
    const Painter painter = ui_painter(ui);
    const FitRect label = painter_fit_text_owned(painter, inner.x0 + 12, h.middle_y, {0, 1},
                                                 preset_category_label(name), CATEGORY_FONT, theme[TEXT_DIM]);
    const ControlRect slot{label.max_x + 10, h.preset_box.y0 + 2, h.name_area.x1 - 28 - 6,
                           h.preset_box.y1 - 2};
    const float width = painter.measure.measure(name, NAME_FONT).w;
    if (width <= slot.width())
        draw_glow_text(painter, slot.cx(), slot.cy(), {1, 1}, name, NAME_FONT, theme[ACCENT_1]);
    else
        draw_name_marquee(ui, state, slot, name, width);

    // The browser mark: down while the browser is closed, up while it is open.
    const float cx = h.name_area.x1 - 22, cy = h.middle_y;
    const float tip = state.presets_open ? -3.0f : 3.0f;
    dl.AddTriangleFilled(v2(cx - 5, cy - tip), v2(cx + 5, cy - tip), v2(cx, cy + tip),
                         im_color(theme[TEXT_DIM]));
}

// [SECTION] Right-hand controls

constexpr std::string_view MIDI_MAP_ON_HINT =
    "MIDI MAP is on: click a lit control, move a knob / fader / button on your controller. Click MIDI MAP "
    "again "
    "when you're done.";
constexpr std::string_view MIDI_MAP_OFF_HINT =
    "MIDI MAP: lights up every control you can link to your MIDI controller. Click again to finish.";

void draw_gear_icon(ImDrawList& dl, ImVec2 c, Rgba color) {
    const ImU32 col = im_color(color);
    dl.AddCircle(c, 7.0f, col, 32, 2.4f);
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 4.0f;
        const float dx = std::cos(a), dy = std::sin(a);
        dl.AddLine(v2(c.x + 6.0f * dx, c.y + 6.0f * dy), v2(c.x + 10.0f * dx, c.y + 10.0f * dy), col, 3.2f);
    }
    dl.AddCircleFilled(c, 2.6f, col);
}

ControlResponse header_button(const Ui& ui, std::string_view id, const ControlRect& rect,
                              std::string_view caption, bool lit, Rgba lit_color) {
    return themed_button(ui, combine_id(area_id(), id), rect, caption, lit, lit_color);
}

void draw_right_controls(const Ui& ui, HostSetter& setter, EditorState& state, const HeaderLayout& h) {
    const Theme theme = current_palette();
    if (h.midi_map_shown) {
        const ControlResponse r =
            header_button(ui, "midi-map", h.midi_map, "MIDI MAP", state.midi_map_on, theme[HIGHLIGHT]);
        if (r.clicked) {
            state.midi_map_on = !state.midi_map_on;
            // Leaving MIDI MAP cancels a learn still waiting for a controller.
            if (!state.midi_map_on)
                state.shared->midi_links.learn_target.store(NO_TARGET, std::memory_order_relaxed);
        }
        if (r.hovered) state.hint = state.midi_map_on ? MIDI_MAP_ON_HINT : MIDI_MAP_OFF_HINT;
    }

    register_control_rect("SETTINGS GEAR", h.gear);
    const ControlResponse gear = header_button(ui, "gear", h.gear, "", state.settings_open, theme[ACCENT_1]);
    if (gear.clicked) {
        state.settings_open = !state.settings_open;
        state.presets_open = false;
    }
    if (gear.hovered) state.hint = "Settings: color themes";
    draw_gear_icon(*ImGui::GetWindowDrawList(), v2(h.gear.cx(), h.gear.cy()),
                   theme[state.settings_open ? ACCENT_1 : TEXT]);

    if (header_button(ui, "undo", h.undo, "UNDO", false, theme[ACCENT_1]).clicked)
        if (const auto target = undo_target(state.history)) undo_redo(state, setter, *target);
    if (header_button(ui, "redo", h.redo, "REDO", false, theme[ACCENT_1]).clicked)
        if (const auto target = redo_target(state.history)) undo_redo(state, setter, *target);

    const std::optional<ParamRef> bypass = state.param_list.find("byp");
    const bool on = bypass && bypass->param->unmodulated_plain() > 0.5f;
    if (header_button(ui, "bypass", h.bypass, "BYPASS", on, theme[ACCENT_2]).clicked && bypass) {
        // Like every parameter change made in the editor, one undo step first.
        push_undo_step(state);
        set_param_normalized(setter, *bypass, on ? 0.0f : 1.0f);
    }
}

}  // namespace

// [SECTION] Drawing

void draw_header(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& window,
                 const HeaderLayout& layout) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    draw_raised_panel(painter, layout.header, theme[PANELS], 12);
    draw_mark(*painter.draw_list, v2(window.x0 + 55, layout.middle_y), static_cast<float>(ImGui::GetTime()));
    draw_glow_text(painter, window.x0 + 90, window.y0 + 36, {0, 1}, "ZT KELD",
                   {FontFamily::Proportional, 26.0f}, theme[TEXT]);
    const float subtitle_x = window.x0 + 92;
    draw_fit_text(painter, subtitle_x, window.y0 + 59, {0, 1}, "QUILLMOOR \u00b7 VOCAL CHAIN",
                  {FontFamily::Proportional, 10.0f}, theme[ACCENT_2], layout.tracking.x0 - 10 - subtitle_x);
    tracking_button(ui, setter, state, layout.tracking);
    draw_preset_box(ui, setter, state, layout);
    draw_right_controls(ui, setter, state, layout);
    // Last: its merge popup lies over the controls below the header.
    ab_compare_panel(ui, setter, state, layout.ab_block);
}

}  // namespace keld
