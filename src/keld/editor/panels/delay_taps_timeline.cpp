/*
 * Draws the delay tab for one frame and turns mouse input into host parameter changes. The layout
 * is worked out once from the area and shared by the drawing, the grab boxes and the
 * pointer-to-time conversion, so what is seen and what is grabbed agree. Each lane finds its tap's
 * parameters by numbered id, draws from their values and then handles its own input. The grid is
 * drawn before the lanes, which use the same draw list and so land on top of it.
 */
#include "keld/editor/panels/delay_taps_timeline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/delay_strip_grid.h"
#include "keld/editor/panels/throw_strip.h"
#include "keld/editor/toolkit/child_area.h"
#include "keld/editor/toolkit/learnable.h"
#include "keld/records/tempo_divisions.h"

namespace keld {

namespace {

constexpr int GRID_LINES = 32;
constexpr float ON_RADIUS = 11.0f;
constexpr float HANDLE_HALF = 7.0f;
constexpr FitFont RULER_FONT{FontFamily::Proportional, 8.5f};
constexpr FitFont NUMBER_FONT{FontFamily::Proportional, 10.5f};
constexpr FitFont TIME_FONT{FontFamily::Monospace, 10.0f};

std::uint8_t grid_line_alpha(int i) noexcept {
    if (i % 16 == 0) return 200;
    return i % 4 == 0 ? 110 : 45;
}

void draw_grid(const Painter& painter, const TapTimelineLayout& l, const Theme& theme) {
    ImDrawList& dl = *painter.draw_list;
    const ControlRect& b = l.box;
    dl.AddRectFilled(v2(b.x0, b.y0), v2(b.x1, b.y1), im_color(theme[SCREENS]), 8.0f);
    for (int i = 0; i <= GRID_LINES; ++i) {
        const float x = b.x0 + static_cast<float>(i) / GRID_LINES * b.width();
        dl.AddLine(v2(x, b.y0), v2(x, b.y1), im_color(with_alpha(theme[EDGES], grid_line_alpha(i))), 1.0f);
    }
    // Starts at 4 rather than 0, which leaves the left corner under the box free for the "16ths"
    // caption.
    for (int i = 4; i <= GRID_LINES; i += 4)
        painter_fit_text_display(painter, b.x0 + static_cast<float>(i) / GRID_LINES * b.width(), b.y1 + 9.0f,
                                 {1, 1}, i, RULER_FONT, theme[TEXT_DIM]);
    painter_fit_text(painter, b.x0, b.y1 + 9.0f, {0, 1}, "16ths", RULER_FONT, theme[TEXT_DIM]);
}

// The tap's on button at the lane's left end: a click (or its MIDI binding) flips it, one undo step.
void tap_on_button(const Ui& ui, HostSetter& setter, EditorState& state, const Painter& painter,
                   std::size_t n, float left, float mid, Rgba colour, const Theme& theme) {
    // Parameter ids count from 1 while n counts from 0: lane 0 reads pon_1. If the id is not
    // found, the button is drawn unlit and a click does nothing.
    const auto on = find_param(state, fmt::format("pon_{}", n + 1));
    const bool lit = on && param_switch_on(*on);
    ImDrawList& dl = *painter.draw_list;
    dl.AddCircleFilled(v2(left + 16.0f, mid), ON_RADIUS, im_color(lit ? colour : theme[PANELS_RAISED]));
    dl.AddCircle(v2(left + 16.0f, mid), ON_RADIUS, im_color(colour), 0, 1.0f);
    painter_fit_text_display(painter, left + 16.0f, mid, {1, 1}, n + 1, NUMBER_FONT,
                             lit ? theme[SCREENS] : theme[TEXT]);
    const ControlRect square{left + 4.0f, mid - 12.0f, left + 28.0f, mid + 12.0f};
    const ControlResponse r = learnable_control(
        ui, control_response(combine_id(area_id(), fmt::format("tapon{}", n)), square, Sense::Click),
        fmt::format("Tap {}", n + 1));
    if (r.clicked && on) {
        // The undo step goes first, while the parameter still has its old value.
        push_undo_step(state);
        set_param_normalized(setter, *on, lit ? 0.0f : 1.0f);
    }
}

// The handle's drag: one undo step and one gesture from drag start to drag stop, the time
// snapped to the grid every frame; a double-click returns to the preset's time.
void handle_input(HostSetter& setter, EditorState& state, const ControlResponse& r, const ParamRef& time,
                  const ControlRect& box) {
    if (r.drag_started) {
        push_undo_step(state);
        setter.begin_set(time);
    }
    // ImGui can report no valid mouse position, and a narrow area can leave the box with no width
    // to divide by. The time is then left alone for this frame.
    if (r.dragged && ImGui::IsMousePosValid() && box.width() > 0.0f) {
        // The pointer's share of the box's width, times the longest time: a quarter of the way
        // across gives TAP_TIME_MAX / 4. The snapping is done on this plain time, and only the
        // result is turned into the host's normalized value.
        const double v = (ImGui::GetIO().MousePos.x - box.x0) / box.width() * TAP_TIME_MAX;
        const double snapped = snap_tap_time(v, delay_grid_at(state.tap_grid));
        setter.set_normalized(time, static_cast<float>(time.param->plain_to_normalized(snapped)));
    }
    // Stands outside the position check above, so the gesture opened at drag start is closed even
    // if the pointer is invalid on the last frame.
    if (r.drag_stopped) setter.end_set(time);
    if (r.double_clicked) {
        push_undo_step(state);
        set_param_normalized(
            setter, time,
            static_cast<float>(time.param->plain_to_normalized(preset_base_value(state, time))));
    }
}

void tap_lane(const Ui& ui, HostSetter& setter, EditorState& state, const Painter& painter,
              const TapTimelineLayout& l, float left, std::size_t n, const Theme& theme) {
    const Rgba c = TAP_COLOURS[n];
    const float top = l.box.y0 + static_cast<float>(n) * l.lane;
    const float mid = top + l.lane / 2;
    tap_on_button(ui, setter, state, painter, n, left, mid, c, theme);

    const auto time = find_param(state, fmt::format("ptime_{}", n + 1));
    // Without a time there is nothing to place, so the lane ends here with just its on button.
    if (!time) return;
    const auto on = find_param(state, fmt::format("pon_{}", n + 1));
    const bool lit = on && param_switch_on(*on);
    // The unmodulated time is the one a drag edits, so the handle stays put while modulation moves
    // the sound. The clamp keeps it inside the box.
    const float t = std::clamp(time->param->unmodulated_plain(), 0.0f, static_cast<float>(TAP_TIME_MAX));
    const float x = l.box.x0 + t / static_cast<float>(TAP_TIME_MAX) * l.box.width();
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(l.box.x0 + 2.0f, top + 5.0f), v2(x, top + l.lane - 5.0f),
                     im_color(lit ? with_alpha(c, 70) : with_alpha(theme[TEXT_DIM], 30)), 6.0f);
    dl.AddRectFilled(v2(x - HANDLE_HALF, top + 3.0f), v2(x + HANDLE_HALF, top + l.lane - 3.0f),
                     im_color(lit ? c : theme[TEXT_DIM]), 4.0f);
    const std::string at = division_name(t);
    painter_fit_text(painter, l.box.x0 + 10.0f, mid, {0, 1}, at, TIME_FONT, theme[TEXT]);

    // The grab box is wider than the drawn handle by 4 on each side, 22 against 14, and reaches 1
    // past the lane above and below.
    const ControlRect grab{x - HANDLE_HALF - 4.0f, top - 1.0f, x + HANDLE_HALF + 4.0f, top + l.lane + 1.0f};
    const ControlResponse r =
        control_response(combine_id(area_id(), fmt::format("taph{}", n)), grab, Sense::ClickAndDrag);
    if (r.hovered)
        state.hint = fmt::format(
            "Tap {} at {} \u00b7 drag to move (snaps to the GRID) \u00b7 double-click = back to the preset's "
            "spot "
            "\u00b7 right-click = menu (MIDI learn, modulate, reset)",
            n + 1, at);
    handle_input(setter, state, r, *time, l.box);
}

}  // namespace

// For an area from 0, 0 to 1000, 500 the box runs from 36, 126 to 670, 480, so it is 354 high and
// a lane is 59. Nothing is clamped: an area less than 366 wide gives the box a negative width,
// which handle_input checks for.
TapTimelineLayout tap_timeline_layout(const ControlRect& a) noexcept {
    TapTimelineLayout l;
    l.strip = {a.x0, a.y0, a.x1, a.y0 + 78.0f};
    l.throws = {a.x0, a.y0 + 80.0f, a.x1, a.y0 + 114.0f};
    l.values = {a.x1 - 318.0f, a.y0 + 110.0f, a.x1, a.y1};
    l.box = {a.x0 + 36.0f, a.y0 + 126.0f, a.x1 - 330.0f, a.y1 - 20.0f};
    l.lane = l.box.height() / static_cast<float>(DELAY_TAP_COUNT);
    return l;
}

void delay_taps_timeline(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area) {
    const TapTimelineLayout l = tap_timeline_layout(area);
    delay_strip_row(ui, setter, state, l.strip);
    throw_strip_row(ui, setter, state, l.throws);
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    draw_grid(painter, l, theme);
    for (std::size_t n = 0; n < DELAY_TAP_COUNT; ++n)
        tap_lane(ui, setter, state, painter, l, area.x0, n, theme);
    // The rows are given the lane height and the tap colours, so that each tap's values match its
    // lane.
    child_area(combine_id(area_id(), "tapvalues"), l.values,
               [&] { tap_settings_rows(ui, setter, state, l.lane, TAP_COLOURS); });
    // Everything above was placed by absolute position. Moving the cursor back and adding one
    // dummy item makes ImGui's layout count the whole area, and the floor of 1 keeps the item's
    // size positive when the area collapses.
    ImGui::SetCursorScreenPos(v2(area.x0, area.y0));
    ImGui::Dummy(v2(std::max(area.width(), 1.0f), std::max(area.height(), 1.0f)));
}

}  // namespace keld
