/*
 * Registers one preset row as a clickable control, paints it from that control's hover state,
 * writes the hint and returns the click, leaving the loading to the caller.
 */
#include "keld/editor/presets/preset_row.h"

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/toolkit/learnable.h"

namespace keld {

namespace {

constexpr float ROW_RADIUS = 8.0f;
constexpr float TEXT_LEFT = 10.0f, NAME_TOP = 9.0f, DESCRIPTION_TOP = 27.0f;
constexpr float DESCRIPTION_SIZE = 10.0f;
constexpr float DESCRIPTION_CLIP_INSET = 2.0f;

}  // namespace

bool preset_row_button(const Ui& ui, const ControlRect& rect, std::string_view name,
                       std::string_view description, bool current, EditorState& state) {
    // The id is built from the area and the name, so two rows with the same name in one area would
    // share it.
    const ControlResponse r = learnable_control(
        ui, control_response(combine_id(combine_id(area_id(), "preset"), name), rect, Sense::Click),
        fmt::format("Preset {}", name));
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const ImVec2 p0(rect.x0, rect.y0), p1(rect.x1, rect.y1);
    // Current wins over hovered for fill and border alike.
    dl.AddRectFilled(p0, p1, im_color(theme[current ? SELECTED : (r.hovered ? HOVER : PANELS_RAISED)]),
                     ROW_RADIUS);
    dl.AddRect(p0, p1, im_color(theme[current ? ACCENT_2 : (r.hovered ? ACCENT_1 : EDGES)]), ROW_RADIUS, 0,
               1.0f);
    painter_fit_text(ui_painter(ui), rect.x0 + TEXT_LEFT, rect.y0 + NAME_TOP, {0, 0}, name,
                     {FontFamily::Proportional, 13.5f}, theme[TEXT]);
    if (!description.empty()) {
        ImFont* font = editor_font(ui.fonts, DESCRIPTION_SIZE).font;
        if (font == nullptr) font = ImGui::GetFont();
        // The text wraps at the row's width less 20, and this clip cuts the lines that run too
        // low: in a row 58 high the description starts at 27 and is cut at 56.
        const ImVec4 clip(rect.x0 + DESCRIPTION_CLIP_INSET, rect.y0 + DESCRIPTION_CLIP_INSET,
                          rect.x1 - DESCRIPTION_CLIP_INSET, rect.y1 - DESCRIPTION_CLIP_INSET);
        dl.AddText(font, DESCRIPTION_SIZE * ui.fonts.font_scale,
                   ImVec2(rect.x0 + TEXT_LEFT, rect.y0 + DESCRIPTION_TOP), im_color(theme[TEXT_DIM]),
                   description.data(), description.data() + description.size(), rect.width() - 2 * TEXT_LEFT,
                   &clip);
    }
    // The hint has to begin with the name, because the page appends a row's tags only to a hint
    // that starts with it.
    if (r.hovered) state.hint = fmt::format("{} \u2014 {}", name, description);
    return r.clicked;
}

}  // namespace keld
