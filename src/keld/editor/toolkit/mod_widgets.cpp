/*
 * Draws the small widgets of the modulation pages and handles their input, each within a single
 * call. The values and the list of switched-off sources belong to the caller and are edited in
 * place; these functions keep no state of their own. Larger pieces build on smaller ones: the
 * labelled row on the value box, the card on the depth bar. mod_source_switch belongs after the
 * card, since its dimming covers what the window's draw list already holds.
 */
#include "keld/editor/toolkit/mod_widgets.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/records/mod_config.h"

namespace keld {

namespace {

constexpr std::uint8_t CARD_OUTLINE_ALPHA = 110;
constexpr std::uint8_t CARD_OFF_ALPHA = 90;
constexpr float CARD_FILL_SCALE = 0.9f;
constexpr std::string_view SWITCH_HINT =
    "Switch this source on or off. Off = it stops moving its knobs (they sit at your setting). Sources no "
    "knob uses don't run at all, so they cost nothing.";

// Truncates: 255 x 0.9 = 229.5 becomes 229. The factor must stay within 0..1, because converting a
// float beyond the byte's range is undefined.
Rgba scaled(Rgba c, float f) noexcept {
    const auto k = [f](std::uint8_t v) { return static_cast<std::uint8_t>(static_cast<float>(v) * f); };
    return {k(c.r), k(c.g), k(c.b), k(c.a)};
}

// The identity comes from the place, so a widget that moves to another whole point counts as a new
// one. The seed keeps different kinds at the same corner apart.
ImGuiID chip_id(std::string_view seed, const ControlRect& rect) {
    ImGuiID id = combine_id(area_id(), seed);
    id = combine_id(id, saturating_i32(rect.x0));
    return combine_id(id, saturating_i32(rect.y0));
}

}  // namespace

ControlResponse mod_chip_button(const Ui& ui, EditorState& state, const ControlRect& rect,
                                std::string_view caption, bool selected, Rgba color) {
    const ControlResponse r = control_response(chip_id("gb", rect), rect, Sense::Click);
    draw_chip_face(ui, rect, caption, selected, r.hovered, color, 6.0f);
    // Copies the caption, so the hint does not depend on the caller's text staying alive.
    if (r.hovered) state.hint = std::string(caption);
    return r;
}

bool mod_value_box(const Ui& /*ui*/, const ControlRect& rect, float& value, float min, float max, float speed,
                   std::string_view suffix, int decimals) {
    // ImGui's format: the number, then the suffix with any '%' doubled.
    std::string format = fmt::format("%.{}f", std::clamp(decimals, 0, 9));
    for (const char ch : suffix) format += ch == '%' ? std::string("%%") : std::string(1, ch);
    // The box is placed by hand, so the cursor is put back afterwards and the caller's layout does
    // not shift.
    const ImVec2 keep = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(v2(rect.x0, rect.y0));
    // "##v" is the same for all boxes; the pushed id is what tells them apart.
    ImGui::PushID(static_cast<int>(chip_id("mvb", rect)));
    // Padding fills the height the font leaves: a rectangle 20 high with a 13-point font gets 3.5
    // above and below. The floor of 0 covers rectangles lower than the font.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        v2(4, std::max(0.0f, (rect.height() - ImGui::GetFontSize()) / 2)));
    ImGui::SetNextItemWidth(rect.width());
    const float before = value;
    ImGui::DragFloat("##v", &value, speed, min, max, format.c_str(), ImGuiSliderFlags_AlwaysClamp);
    ImGui::PopStyleVar();
    ImGui::PopID();
    ImGui::SetCursorScreenPos(keep);
    // AlwaysClamp acts on edits alone, so a value that arrives out of range is brought in here and
    // reported as changed without a drag. Needs min <= max.
    value = std::clamp(value, min, max);
    return value != before;
}

void mod_dim_text(const Ui& ui, float x, float y, std::string_view text, float points) {
    painter_fit_text(ui_painter(ui), x, y, {0, 1}, text, {FontFamily::Proportional, points},
                     current_palette()[TEXT_DIM]);
}

bool mod_value_row(const Ui& ui, const ControlRect& row, std::string_view label, float& value, float min,
                   float max, float speed, std::string_view suffix, int decimals) {
    mod_dim_text(ui, row.x0, row.cy(), label, 10.5f);
    return mod_value_box(ui, {row.cx(), row.y0, row.x1, row.y1}, value, min, max, speed, suffix, decimals);
}

void mod_depth_bar(const Ui& /*ui*/, const ControlRect& rect, float value, bool centred, Rgba color) {
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(current_palette()[SCREENS]), 3.0f);
    const float v = std::clamp(value, -1.0f, 1.0f);  // NaN stays NaN and draws nothing
    float x0 = rect.x0, x1 = rect.x0 + std::max(v, 0.0f) * rect.width();
    if (centred) {
        // For a rectangle from 0 to 100 and v = -0.5 the end is 50 - 25 = 25, so the fill runs
        // from 25 to 50; min and max put the edges in order for either sign.
        const float m = rect.cx(), end = m + v * rect.width() / 2;
        x0 = std::min(m, end);
        x1 = std::max(m, end);
    }
    // Any comparison with NaN is false, which is how a NaN value ends up drawing no fill.
    if (x1 - x0 > 0.5f) dl.AddRectFilled(v2(x0, rect.y0), v2(x1, rect.y1), im_color(color), 3.0f);
}

void mod_source_card(const Ui& ui, const ControlRect& card, std::string_view title, Rgba color, float live,
                     bool centred, std::size_t route_count) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(v2(card.x0, card.y0), v2(card.x1, card.y1),
                     im_color(scaled(theme[SCREENS], CARD_FILL_SCALE)), 10.0f);
    dl.AddRect(v2(card.x0, card.y0), v2(card.x1, card.y1), im_color(with_alpha(color, CARD_OUTLINE_ALPHA)),
               10.0f, 0, 1.0f);
    // Painted after the outline, so the bar covers its upper edge.
    dl.AddRectFilled(v2(card.x0, card.y0), v2(card.x1, card.y0 + 4), im_color(color), 2.0f);
    const Painter painter = ui_painter(ui);
    painter_fit_text(painter, card.x0 + 10, card.y0 + 17, {0, 1}, title, {FontFamily::Proportional, 13.0f},
                     color);
    const std::string uses = route_count == 0   ? std::string("not used")
                             : route_count == 1 ? std::string("moves 1 knob")
                                                : fmt::format("moves {} knobs", route_count);
    painter_fit_text_owned(painter, card.x1 - 10, card.y0 + 17, {2, 1}, uses,
                           {FontFamily::Proportional, 9.5f}, theme[TEXT_DIM]);
    mod_depth_bar(ui, {card.x0 + 10, card.y0 + 29, card.x1 - 10, card.y0 + 34}, live, centred, color);
}

void mod_source_switch(const Ui& ui, EditorState& state, const ControlRect& card,
                       std::span<const std::uint8_t> sources, ModConfig& config, Rgba color) {
    const auto is_off = [&](std::uint8_t s) { return std::ranges::find(config.off, s) != config.off.end(); };
    // One source still running is enough for ON. An empty list counts as OFF, and a click then
    // changes nothing.
    const bool on = std::ranges::any_of(sources, [&](std::uint8_t s) { return !is_off(s); });
    // Ends 80 points from the right edge, which leaves room for the usage text that
    // mod_source_card sets there.
    const ControlRect chip{card.x1 - 120, card.y0 + 8, card.x1 - 80, card.y0 + 26};
    const ControlResponse r = mod_source_chip(ui, chip, on ? "ON" : "OFF", on, color);
    if (r.clicked) {
        // `on` was read before the loop, so all sources go the same way. With sources {3, 4} and
        // off {4}, a click adds 3 alone, and the next click removes both.
        for (const std::uint8_t s : sources) {
            if (on && !is_off(s)) config.off.push_back(s);
            if (!on) std::erase(config.off, s);
        }
    }
    if (r.hovered) state.hint = SWITCH_HINT;
    // Tests the state from before the click, so the dimming follows one frame later, together with
    // the chip's caption.
    if (!on)
        ImGui::GetWindowDrawList()->AddRectFilled(v2(card.x0 + 1, card.y0 + 1), v2(card.x1 - 1, card.y1 - 1),
                                                  im_color(Rgba{0, 0, 0, CARD_OFF_ALPHA}), 10.0f);
}

}  // namespace keld
