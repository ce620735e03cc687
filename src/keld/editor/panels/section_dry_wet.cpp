/*
 * Draws a horizontal fader and turns its mouse input into host gestures. Input is handled before
 * the value is read for painting. A drag keeps its gesture open across frames, while a click and a
 * double-click each open and close one within a frame. A flag in the toolkit memory links a
 * double-click to the release that follows it. The number has its own hit area and hands over to
 * the value entry, which replaces the painted percentage while it is open.
 */
#include "keld/editor/panels/section_dry_wet.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/help_texts.h"
#include "keld/editor/toolkit/value_entry.h"

namespace keld {

namespace {

constexpr FitFont DRY_WET_LABEL_FONT{FontFamily::Proportional, 10.0f};
constexpr FitFont VALUE_FONT{FontFamily::Proportional, 12.0f};

// Maps the pointer to 0..1 and pins it to the nearer end outside the bar, so a drag may leave it.
// The bar must have a width above zero. For a bar from 100 to 184, a pointer at 121 gives 21 / 84
// = 0.25.
float bar_position(const ControlRect& bar, float pointer_x) {
    return std::clamp((pointer_x - bar.x0) / (bar.x1 - bar.x0), 0.0f, 1.0f);
}

}  // namespace

void section_dry_wet(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                     const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const float l = rect.x0, r = rect.x1, cy = rect.cy();
    const std::string name = param.param->name();
    const ImGuiID area = area_id();
    const ImGuiIO& io = ImGui::GetIO();
    // ImGui reports a missing mouse as a huge negative position, which bar_position would clamp to
    // 0 and so jump to fully dry.
    const bool pointer_known = ImGui::IsMousePosValid();

    painter_fit_text(painter, l + 64, cy, {2, 1}, "DRY", DRY_WET_LABEL_FONT, theme[TEXT_DIM]);

    // The hit area is 18 tall, three times the painted track, but has the same left and right
    // ends, so the handle lands under the pointer. In a rect 230 wide it spans 230 - 72 - 74 = 84.
    const ControlRect bar{l + 72, cy - 9, r - 74, cy + 9};
    const ControlResponse b =
        control_response(combine_id(combine_id(area, "hmix"), name), bar, Sense::ClickAndDrag);
    if (b.drag_started) {
        push_undo_step(state);
        setter.begin_set(param);
    }
    if (b.dragged && pointer_known) setter.set_normalized(param, bar_position(bar, io.MousePos.x));
    // The release that ends a double-click is no click of its own: it would undo the reset.
    ImGuiStorage& memory = toolkit_memory();
    // The second press sets the flag and resets the value; its release arrives as a click, finds
    // the flag, skips the set and clears it. The flag must be read before it is cleared, and the
    // next single click then works as usual.
    const ImGuiID double_press = combine_id(b.id, "double-press");
    if (b.double_clicked) memory.SetBool(double_press, true);
    const bool after_double = b.clicked && memory.GetBool(double_press, false);
    if (b.clicked) memory.SetBool(double_press, false);
    if (b.clicked && pointer_known && !after_double) {
        setter.begin_set(param);
        setter.set_normalized(param, bar_position(bar, io.MousePos.x));
        setter.end_set(param);
    }
    if (b.drag_stopped) setter.end_set(param);
    if (b.double_clicked) {
        setter.begin_set(param);
        setter.set_normalized(param, param.param->default_normalized());
        setter.end_set(param);
    }

    const ControlRect number{r - 40, cy - 9, r + 2, cy + 9};
    const ControlResponse n =
        control_response(combine_id(combine_id(area, "hmixn"), name), number, Sense::Click);
    if (n.double_clicked) open_value_entry(state, n.id, param);
    if (n.hovered) state.hint = fmt::format("{}: double-click to type a value (d = 100%)", name);
    // Runs on each draw with the id that open_value_entry was given; a different id here would not
    // find the entry that was opened.
    const bool typing =
        run_value_entry(ui, setter, state, param, n.id,
                        {number.x0 + 2, number.y0 + 1, number.x1 - 2, number.y1 - 1}, VALUE_FONT);

    // The handle follows the normalized value and the number follows the plain one. At 0.25 on a
    // track 84 wide the handle sits 21 right of its start.
    const float v = std::clamp(param.param->normalized(), 0.0f, 1.0f);
    const float tx0 = l + 72, tx1 = r - 74, handle_x = tx0 + (tx1 - tx0) * v;
    dl.AddRectFilled({tx0, cy - 3}, {tx1, cy + 3}, im_color(theme[METER_TRACK]), 3.0f);
    if (v > 0.0f) dl.AddRectFilled({tx0, cy - 3}, {handle_x, cy + 3}, im_color(theme[ACCENT_2]), 3.0f);
    dl.AddCircleFilled({handle_x, cy}, 8.0f, im_color(theme[KNOB]));
    dl.AddCircle({handle_x, cy}, 8.0f, im_color(theme[ACCENT_2]), 0, 2.0f);

    painter_fit_text(painter, r - 63, cy, {0, 1}, "WET", DRY_WET_LABEL_FONT, theme[TEXT_DIM]);
    const float plain = param.param->plain_value();
    // A value that is not finite shows as 0%, since lround has no defined result for it.
    std::string value = fmt::format("{}%", std::isfinite(plain) ? std::lround(plain) : 0L);
    if (!typing) painter_fit_text(painter, r, cy, {2, 1}, value, VALUE_FONT, theme[ACCENT_2]);

    if (b.hovered) {
        const std::string_view help = control_help_text(state, name).value_or(FADER_DEFAULT_HELP);
        state.hint = fmt::format("{}: {}", name, help);
        // Moves the text out of `value`, so this has to stay after the percentage is painted.
        state.hover_help = HoverHelp{name, std::move(value), help, DRY_WET_USAGE};
    }
}

}  // namespace keld
