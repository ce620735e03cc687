/*
 * Draws the doubler's card, its two drag controls, the stage with the voice dots and the list of
 * voices. The controls are drawn and handled first, before the check that may end the call with a
 * message. After that, each voice that is on goes from parameters to a DoublerVoice, then to a
 * VoiceDot on the stage and a text row; a voice that is off gets only its row. Nothing is kept
 * here between calls: the wobble follows ImGui's clock and the brightness follows the level
 * history.
 */
#include "keld/editor/visuals/doubler_visual_view.h"

#include <array>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/visuals/doubler_visual_model.h"
#include "keld/editor/visuals/history_series.h"
#include "keld/editor/visuals/plot_painters.h"
#include "keld/editor/visuals/visual_params.h"

namespace keld {

namespace {

// The history column whose value sets the brightness of all dots.
constexpr std::size_t LEAD_LEVEL_COLUMN = 23;
constexpr float DRAG_W = 74.0f, ROW_GAP = 6.0f, GROUP_GAP = 10.0f;
// Amounts up to this count as zero, so the stage gives way to the message.
constexpr float MIN_DOUBLES_PCT = 0.5f;
constexpr std::string_view DOUBLES_HINT =
    "DOUBLES: how loud the double voices are. This is the doubler's main control: at 0 you hear no doubles "
    "at all";
constexpr std::string_view HUMANIZE_HINT =
    "HUMANIZE: tiny random changes in each double's timing and pitch, so they sound like real takes, not "
    "copies";

// Right and bottom edges are excluded, so two rectangles that touch never both contain the
// pointer.
bool pointer_over(const FitRect& r) {
    const ImVec2 p = ImGui::GetIO().MousePos;
    return p.x >= r.min_x && p.x < r.max_x && p.y >= r.min_y && p.y < r.max_y;
}

// A label and its drag value from x on the row through y; returns the x after the value.
float labelled_drag(const Ui& ui, HostSetter& setter, EditorState& state, float x, float y, float top,
                    std::string_view label, std::string_view id, Rgba color, std::string_view hint) {
    const Painter painter = ui_painter(ui);
    const FitRect text =
        painter_fit_text(painter, x, y, {0, 1}, label, {FontFamily::Proportional, 9.5f}, color);
    // The drag value starts where the drawn label ends, so its place depends on the label's width.
    x = text.max_x + ROW_GAP;
    bool hovered = pointer_over(text);
    if (const auto param = visual_param(state, id)) {
        ImGui::SetCursorScreenPos(v2(x, top));
        // The control call stands on the left of the || on purpose: the other way round, hovering
        // the label would short-circuit it and the control would vanish for that frame.
        hovered = vertical_drag_value(ui, setter, state, *param, DRAG_W, color).hovered || hovered;
    }
    if (hovered) state.hint = hint;
    // The width is counted even when the parameter is missing, so what follows keeps its position.
    return x + DRAG_W;
}

// Anchored to the card's right edge, 322 wide and 30 high, so it stays in the top right corner at
// any card width.
void control_box(const Ui& ui, HostSetter& setter, EditorState& state, const Theme& theme,
                 const ControlRect& rect) {
    const ControlRect d{rect.x1 - 330, rect.y0 + 4, rect.x1 - 8, rect.y0 + 34};
    ImDrawList& dl = *ui_painter(ui).draw_list;
    dl.AddRectFilled(v2(d.x0, d.y0), v2(d.x1, d.y1), im_color(with_alpha(theme[ACCENT_2], 26)), 8.0f);
    dl.AddRect(v2(d.x0, d.y0), v2(d.x1, d.y1), im_color(with_alpha(theme[ACCENT_2], 120)), 8.0f, 0, 1.0f);
    const float top = d.y0 + 3, y = d.cy();
    // The returned x places the second pair, which starts a further 22 to the right.
    float x =
        labelled_drag(ui, setter, state, d.x0 + 10, y, top, "DOUBLES", "dbl", theme[ACCENT_2], DOUBLES_HINT);
    (void)labelled_drag(ui, setter, state, x + ROW_GAP + GROUP_GAP + ROW_GAP, y, top, "HUMANIZE", "dblrnd",
                        theme[ACCENT_1], HUMANIZE_HINT);
}

}  // namespace

void doubler_visual_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    draw_plot_card(painter, rect,
                   "DOUBLE VOICES \u00b7 left/right = pan, up = later in time, wobble = detune", {});
    // Must come before the early return below: the message asks the user to turn DOUBLES up, which
    // needs this control on screen.
    control_box(ui, setter, state, theme, rect);
    const bool on = visual_on(state, "dbl_on");
    // Written as a negated comparison so that a NaN amount also counts as zero.
    if (!on || !(visual_value(state, "dbl") > MIN_DOUBLES_PCT)) {
        painter_fit_text(painter, rect.cx(), rect.cy() + 6, {1, 1},
                         on ? "DOUBLES is at 0: turn it up (top right) to hear the doubles"
                            : "Doubler is off: turn it on to see what it does to the vocal",
                         {FontFamily::Proportional, 11.5f}, theme[TEXT_DIM]);
        return;
    }

    // Starts below the control box, which ends 34 from the top, and leaves 200 at the right for
    // the list of voices.
    const ControlRect s{rect.x0 + 14, rect.y0 + 40, rect.x1 - 200, rect.y1 - 10};
    dl.AddRectFilled(v2(s.x0, s.y0), v2(s.x1, s.y1), im_color(with_alpha(theme[EDGES], 22)), 6.0f);
    const float x0 = s.cx(), y0 = s.y1 - 10;
    dl.AddLine(v2(x0, s.y0), v2(x0, s.y1), im_color(with_alpha(theme[TEXT_DIM], 50)), 1.0f);
    painter_fit_text(painter, s.x0 + 4, s.y1 - 6, {0, 1}, "L", {FontFamily::Proportional, 9.0f},
                     theme[TEXT_DIM]);
    painter_fit_text(painter, s.x1 - 4, s.y1 - 6, {2, 1}, "R", {FontFamily::Proportional, 9.0f},
                     theme[TEXT_DIM]);
    dl.AddCircleFilled(v2(x0, y0), 7.0f, im_color(theme[ACCENT_2]));
    painter_fit_text(painter, x0 + 12, y0, {0, 1}, "lead", {FontFamily::Proportional, 8.5f}, theme[TEXT_DIM]);

    const std::uint8_t alpha = doubler_dot_alpha(history_source(state).value(LEAD_LEVEL_COLUMN, 0));
    const double t = ImGui::GetTime();
    // Pan 100 ends 14 inside the side edges, before any wobble. The lead sits 10 above the bottom,
    // so a reach of height - 24 puts the longest delay 14 below the top.
    const DoublerStage stage{x0, y0, s.width() / 2 - 14, s.height() - 24};
    const std::array<Rgba, DOUBLER_VOICES> colors{theme[ACCENT_1], theme[ACCENT_2], theme[HIGHLIGHT],
                                                  theme[ACCENT_3]};
    for (std::size_t k = 0; k < DOUBLER_VOICES; ++k) {
        const DoublerVoice v = doubler_voice(state, k);
        const int row = static_cast<int>(k);
        if (!v.on) {
            // The row index is the voice's own, so switching a voice off does not move the others
            // in the list.
            draw_info_row(painter, rect.x1 - 186, rect.y0 + 42, row, fmt::format("Voice {}", k + 1), "off",
                          theme[TEXT_DIM]);
            continue;
        }
        const VoiceDot dot = doubler_voice_dot(v, k, stage, t);
        // Drawn before the dot so that the dot covers the line's end, and the number then goes on
        // top of both.
        dl.AddLine(v2(x0, y0), v2(dot.x, dot.y), im_color(with_alpha(colors[k], 50)), 1.0f);
        dl.AddCircleFilled(v2(dot.x, dot.y), dot.radius, im_color(with_alpha(colors[k], alpha)));
        painter_fit_text_display(painter, dot.x, dot.y, {1, 1}, k + 1, {FontFamily::Proportional, 9.0f},
                                 Rgba{0, 0, 0, 255});
        draw_info_row(painter, rect.x1 - 186, rect.y0 + 42, row,
                      fmt::format("Voice {}{}", k + 1, doubler_octave_suffix(v.octave)), doubler_row_value(v),
                      colors[k]);
    }
}

}  // namespace keld
