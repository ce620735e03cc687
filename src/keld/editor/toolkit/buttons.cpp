#include "keld/editor/toolkit/buttons.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "keld/editor/core/control_registry.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/help_texts.h"
#include "keld/editor/toolkit/learnable.h"
#include "keld/editor/toolkit/midi_learn_button.h"
#include "keld/editor/toolkit/mod_dial.h"

namespace keld {

namespace {

constexpr std::uint8_t POWER_GLOW_ALPHA = 40;
constexpr std::uint8_t CUSTOM_FILL_ALPHA = 60;
constexpr std::uint8_t CHIP_SELECTED_ALPHA = 70;
constexpr std::uint8_t GLOW_ALPHA = 40;
constexpr std::uint8_t PANEL_SHADOW_ALPHA = 90;
constexpr std::uint8_t PANEL_HIGHLIGHT_ALPHA = 18;
constexpr float CAPTION_OPACITY = 0.9f;
// The power symbol's gap at the top, either side of straight up (radians).
constexpr float POWER_GAP = 0.7f;
constexpr int POWER_ARC_POINTS = 10;

// Paints an already fitted text in the editor's fonts (ImGui's current font before they exist).
void paint_text(const Painter& painter, float x, float y, std::string_view text, const FitFont& font,
                Rgba color) {
    if (text.empty()) return;  // ImGui reads a null range as a C string
    const EditorFonts& fonts = painter.measure.fonts();
    ImFont* f = editor_font(fonts, font.size, font.family == FontFamily::Monospace).font;
    if (f == nullptr) f = ImGui::GetFont();
    painter.draw_list->AddText(f, font.size * fonts.font_scale, v2(x, y), im_color(color), text.data(),
                               text.data() + text.size());
}

}  // namespace

bool power_switch(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param) {
    const ControlResponse r = allocate_response(POWER_SWITCH_SIZE, POWER_SWITCH_SIZE, Sense::Click);
    midi_learn_button(ui, state, param, r, r.rect);
    const bool on = param.param->unmodulated_plain() > 0.5f;
    if (r.clicked) {
        push_undo_step(state);
        set_param_normalized(setter, param, on ? 0.0f : 1.0f);
    }

    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const float cx = r.rect.cx(), cy = r.rect.cy();
    if (on)
        dl.AddCircleFilled(v2(cx, cy), 13.0f, im_color(with_alpha(theme[ACCENT_1], POWER_GLOW_ALPHA)), 32);
    dl.AddCircleFilled(v2(cx, cy), 11.0f, im_color(theme[PANELS_RAISED]), 32);
    dl.AddCircle(v2(cx, cy), 11.0f, im_color(theme[EDGES]), 32, 1.0f);
    const ImU32 symbol = im_color(theme[on ? ACCENT_1 : TEXT_DIM]);
    std::array<ImVec2, POWER_ARC_POINTS> arc;
    constexpr float from = -std::numbers::pi_v<float> / 2 + POWER_GAP;
    constexpr float to = 3 * std::numbers::pi_v<float> / 2 - POWER_GAP;
    for (int i = 0; i < POWER_ARC_POINTS; ++i) {
        const float a = from + (to - from) * static_cast<float>(i) / (POWER_ARC_POINTS - 1);
        arc[static_cast<std::size_t>(i)] = v2(cx + 6.0f * std::cos(a), cy + 6.0f * std::sin(a));
    }
    dl.AddPolyline(arc.data(), POWER_ARC_POINTS, symbol, ImDrawFlags_None, 1.8f);
    dl.AddLine(v2(cx, cy - 7.5f), v2(cx, cy - 1.5f), symbol, 1.8f);

    if (r.hovered) {
        const std::string name = param.param->name();
        if (const auto help = control_help_text(state, name)) {
            state.hint = fmt::format("{} ({}): {}", name, on ? "on" : "off", *help);
            state.hover_help = HoverHelp{name, on ? "ON" : "OFF", *help, "click to switch on / off"};
        } else {
            state.hint = fmt::format("{} — click to turn {}", name, on ? "off" : "on");
        }
    }
    mod_badge(ui, state, param, r.rect, r.hovered);
    return on;
}

ControlResponse themed_button(const Ui& ui, ImGuiID id, const ControlRect& rect, std::string_view caption,
                              bool custom, Rgba custom_color) {
    register_control_rect(caption, rect);
    const ControlResponse r = learnable_control(ui, control_response(id, rect, Sense::Click), caption);
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const Rgba fill =
        custom ? with_alpha(custom_color, CUSTOM_FILL_ALPHA) : theme[r.hovered ? HOVER : PANELS_RAISED];
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(fill), 6.0f);
    dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(custom ? custom_color : theme[EDGES]),
               6.0f, 0, 1.0f);
    draw_fit_text(ui_painter(ui), rect.cx(), rect.cy(), {1, 1}, caption, {FontFamily::Proportional, 12.5f},
                  custom ? theme[TEXT] : fade(theme[TEXT], CAPTION_OPACITY), rect.width() - 8);
    return r;
}

ControlResponse button_at(const Ui& ui, const ControlRect& rect, std::string_view caption, bool custom,
                          Rgba custom_color) {
    ImGuiID id = combine_id(area_id(), "btn");
    id = combine_id(id, saturating_i32(rect.x0));
    id = combine_id(id, saturating_i32(rect.y0));
    id = combine_id(id, saturating_i32(rect.height()));
    return themed_button(ui, id, rect, caption, custom, custom_color);
}

ControlResponse small_text_button(const Ui& ui, std::string_view caption) {
    const ControlResponse r =
        learnable_control(ui, allocate_response(SMALL_BUTTON_SIZE, SMALL_BUTTON_SIZE, Sense::Click), caption);
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const ControlRect& b = r.rect;
    dl.AddRectFilled(v2(b.x0, b.y0), v2(b.x1, b.y1),
                     im_color(theme[r.hovered ? HOVER_BRIGHT : PANELS_RAISED]), 5.0f);
    dl.AddRect(v2(b.x0, b.y0), v2(b.x1, b.y1), im_color(theme[EDGES]), 5.0f, 0, 1.0f);
    painter_fit_text(ui_painter(ui), b.cx(), b.cy(), {1, 1}, caption, {FontFamily::Proportional, 12.0f},
                     theme[TEXT]);
    return r;
}

ControlResponse mod_source_chip(const Ui& ui, const ControlRect& rect, std::string_view caption,
                                bool selected, Rgba color) {
    ImGuiID id = combine_id(area_id(), "mb");
    id = combine_id(id, saturating_i32(rect.x0));
    id = combine_id(id, saturating_i32(rect.y0));
    const ControlResponse r = learnable_control(ui, control_response(id, rect, Sense::Click), caption);
    draw_chip_face(ui, rect, caption, selected, r.hovered, color, 4.0f);
    return r;
}

void draw_chip_face(const Ui& ui, const ControlRect& rect, std::string_view caption, bool selected,
                    bool hovered, Rgba color, float margin) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const Rgba fill =
        selected ? with_alpha(color, CHIP_SELECTED_ALPHA) : theme[hovered ? HOVER : PANELS_RAISED];
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(fill), 5.0f);
    dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(selected ? color : theme[EDGES]), 5.0f, 0,
               1.0f);
    draw_fit_text(ui_painter(ui), rect.cx(), rect.cy(), {1, 1}, caption, {FontFamily::Proportional, 11.0f},
                  theme[TEXT], rect.width() - margin);
}

void accent_label(const Ui& ui, std::string_view text) {
    const Painter painter = ui_painter(ui);
    const FitFont font{FontFamily::Proportional, 11.0f};
    const TextSize size = painter.measure.measure(text, font);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 p = window->DC.CursorPos;
    const ImRect bb(p, v2(p.x + size.w, p.y + size.h));
    ImGui::ItemSize(bb);
    if (!ImGui::ItemAdd(bb, 0)) return;
    painter_fit_text(painter, p.x, p.y, {0, 0}, text, font, current_palette()[ACCENT_1]);
}

void draw_glow_text(const Painter& painter, float x, float y, FitAnchor anchor, std::string_view text,
                    const FitFont& font, Rgba color) {
    if (text.empty() || painter.draw_list == nullptr) return;
    // Fitted once: the glow copies must not crowd out their own text.
    const FitFont fitted = fit_text_layout(text, font, x, y, anchor, painter.fit, painter.measure);
    const TextSize size = painter.measure.measure(text, fitted);
    const auto [tx, ty] = anchored_corner(x, y, anchor, size.w, size.h);
    const Rgba glow = with_alpha(color, GLOW_ALPHA);
    const std::array<ImVec2, 4> offsets{ImVec2(1.5f, 0), ImVec2(-1.5f, 0), ImVec2(0, 1.5f), ImVec2(0, -1.5f)};
    for (const ImVec2 o : offsets) paint_text(painter, tx + o.x, ty + o.y, text, fitted, glow);
    paint_text(painter, tx, ty, text, fitted, color);
}

void fill_rounded(const ControlRect& rect, Rgba color, float radius) {
    ImGui::GetWindowDrawList()->AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(color),
                                              radius);
}

void draw_raised_panel(const Painter& painter, const ControlRect& rect, Rgba fill, std::uint8_t radius) {
    ImDrawList& dl = *painter.draw_list;
    const float r = radius;
    dl.AddRectFilled(v2(rect.x0, rect.y0 + 3), v2(rect.x1, rect.y1 + 3),
                     im_color(Rgba{0, 0, 0, PANEL_SHADOW_ALPHA}), r);
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(fill), r);
    dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(current_palette()[EDGES]), r, 0, 1.0f);
    dl.AddLine(v2(rect.x0 + r, rect.y0 + 1.5f), v2(rect.x1 - r, rect.y0 + 1.5f),
               im_color(Rgba{255, 255, 255, PANEL_HIGHLIGHT_ALPHA}), 1.0f);
}

}  // namespace keld
