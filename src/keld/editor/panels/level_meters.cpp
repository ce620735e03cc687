/*
 * Draws a two-channel peak meter with held peaks, and runs a timed measurement that sets the input
 * gain. A meter uses two neighbouring holds in the editor state; drawing updates them from the
 * levels passed in, and the readout and its reset work on the same pair. The gain measurement goes
 * through a peak cell in the shared state: a click clears the cell and sets an end time, and the
 * first frame drawn at or after that time reads the cell, writes the parameter and logs the
 * outcome.
 */
#include "keld/editor/panels/level_meters.h"

#include <algorithm>
#include <array>

#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/meter_levels.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/knob.h"

namespace keld {

namespace {

constexpr std::array<float, 9> SCALE_MARKS_DB{0, -3, -6, -12, -18, -24, -36, -48, -60};
constexpr FitFont SCALE_FONT{FontFamily::Proportional, 8.5f};
constexpr FitFont READOUT_FONT{FontFamily::Proportional, 10.0f};
constexpr int BAR_SEGMENTS = 24;
constexpr Rgba CLIP_RED{255, 0, 0, 255};
constexpr Rgba READOUT_CLIP_FILL{160, 20, 30, 255};
constexpr Rgba WHITE{255, 255, 255, 255};
constexpr const char* READOUT_HINT = "Peak level in dBFS (red = clipping) \u00b7 click to reset";
constexpr const char* AUTO_GAIN_HINT =
    "Auto input gain: click, then sing your loudest part for 5 seconds. Sets Input so peaks land around "
    "-9 dBFS. Click again to cancel.";

// Maps the floor to 0 and 0 dB to 1, clamping what lies outside. With a floor of -60 dB, a mark at
// -18 sits at 42 / 60 = 0.7 of the height.
float fraction_of_db(float db) {
    return std::clamp((db - METER_FLOOR_DB) / -METER_FLOOR_DB, 0.0f, 1.0f);
}

void draw_hold_line(ImDrawList* draw, const ControlRect& bar, const PeakHold& hold, Rgba text) {
    // Negated so that a NaN level draws no line either, just like a hold at or below the floor.
    if (!(level_db(hold.value) > METER_FLOOR_DB)) return;
    const float y = bar.y1 - meter_fraction(hold.value) * bar.height();
    draw->AddLine({bar.x0 + 1, y}, {bar.x1 - 1, y}, im_color(hold.value > CLIP_LEVEL ? CLIP_RED : text),
                  2.0f);
}

}  // namespace

void meter_bar(const Painter& painter, const ControlRect& rect, float level) {
    const Theme theme = current_palette();
    ImDrawList* draw = painter.draw_list;
    draw->AddRectFilled({rect.x0, rect.y0}, {rect.x1, rect.y1}, im_color(theme[SCREENS]), 3.0f);
    const float f = meter_fraction(level);
    const float h = rect.height() / BAR_SEGMENTS;
    for (int i = 0; i < BAR_SEGMENTS; ++i) {
        // The lower edge of segment i as a share of the bar. A segment lights when the level is
        // above that edge, so 0.5 lights segments 0 to 11 and 0 lights none. Segments 19 to 22
        // take the highlight colour and only the top one, at 23 / 24, takes the second accent.
        const float p = static_cast<float>(i) / BAR_SEGMENTS;
        const Rgba lit = p > 0.92f ? theme[ACCENT_2] : p > 0.75f ? theme[HIGHLIGHT] : theme[ACCENT_1];
        // A segment is h - 2 points tall, which leaves a gap of 2 to its neighbour; a bar of 48
        // points or less has no room for them.
        const float bottom = rect.y1 - static_cast<float>(i) * h - 1.0f;
        draw->AddRectFilled({rect.x0 + 2, bottom - h + 2}, {rect.x1 - 2, bottom},
                            im_color(f > p ? lit : theme[METER_OFF]), 1.0f);
    }
}

void peak_meter(const Ui& ui, EditorState& state, const ControlRect& rect, float left, float right,
                MeterSide side, double now) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList* draw = painter.draw_list;
    const int meter = static_cast<int>(side);

    for (const float mark : SCALE_MARKS_DB) {
        const float y = rect.y1 - fraction_of_db(mark) * rect.height();
        draw->AddLine({rect.x0 + 22, y}, {rect.x0 + 26, y}, im_color(theme[TEXT_DIM]), 1.0f);
        painter_fit_text_display(painter, rect.x0 + 20, y, {2, 1}, static_cast<int>(mark), SCALE_FONT,
                                 theme[TEXT_DIM]);
    }

    // The left 28 points belong to the scale, and the bars share the rest with 4 points between
    // them: a rect from 0 to 88 gives bars 28 to 56 and 60 to 88.
    const float m = (rect.x0 + 28 + rect.x1) * 0.5f;
    const std::array bars{ControlRect{rect.x0 + 28, rect.y0, m - 2, rect.y1},
                          ControlRect{m + 2, rect.y0, rect.x1, rect.y1}};
    const std::array peaks{left, right};
    for (int ch = 0; ch < 2; ++ch) {
        meter_bar(painter, bars[ch], peaks[ch]);
        // Input uses holds 0 and 1, output 2 and 3; the cap keeps the index at 3 or below.
        PeakHold& hold = state.peak_holds[static_cast<std::size_t>(std::min(ch + 2 * meter, 3))];
        peak_hold_update(hold, peaks[ch], now);
        draw_hold_line(draw, bars[ch], hold, theme[TEXT]);
    }

    const std::size_t first = static_cast<std::size_t>(std::min(2 * meter, 2));
    const float held = std::max(state.peak_holds[first].value, state.peak_holds[first + 1].value);
    const bool clipping = held > CLIP_LEVEL;
    // The readout lies above `rect`, from 22 to 5 points over its top, so the caller has to leave
    // that space free.
    const ControlRect box{rect.x0 + 24, rect.y0 - 22, rect.x1 + 4, rect.y0 - 5};
    draw->AddRectFilled({box.x0, box.y0}, {box.x1, box.y1},
                        im_color(clipping ? READOUT_CLIP_FILL : theme[SCREENS]), 4.0f);
    painter_fit_text_owned(painter, box.cx(), box.cy(), {1, 1}, peak_readout_text(level_db(held)),
                           READOUT_FONT, clipping ? WHITE : theme[TEXT]);

    const ControlResponse r =
        control_response(combine_id(combine_id(area_id(), "pk"), meter), box, Sense::Click);
    if (r.hovered) state.hint = READOUT_HINT;
    // Both channels are reset together, after the drawing, so the cleared readout appears on the
    // next frame.
    if (r.clicked) state.peak_holds[first] = state.peak_holds[first + 1] = PeakHold{0.0f, now};
}

void auto_gain_button(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect,
                      double now) {
    const bool measuring = now < state.auto_gain_end;
    const Theme theme = current_palette();
    const ControlResponse r =
        button_at(ui, rect, auto_gain_label(now, state.auto_gain_end), measuring, theme[HIGHLIGHT]);
    if (r.hovered) state.hint = AUTO_GAIN_HINT;
    // `state.shared` must be set here: it is dereferenced on each call, idle or not.
    SharedState& shared = *state.shared;
    if (r.clicked) {
        if (measuring) {
            state.auto_gain_end = 0.0;
            state.assist_log.push_back({false, AUTO_GAIN_CANCELLED});
        } else {
            // Drops peaks from before the click, which would otherwise count towards the result.
            shared.peak_hold.store(0.0f, std::memory_order_relaxed);
            state.auto_gain_end = now + AUTO_GAIN_SECONDS;
        }
        return;
    }
    // An end time of 0 means idle; a positive one that has passed means a measurement waits to be
    // evaluated.
    if (measuring || state.auto_gain_end <= 0.0) return;
    state.auto_gain_end = 0.0;
    AutoGainOutcome outcome = auto_gain_outcome(shared.peak_hold.load(std::memory_order_relaxed));
    // Without a gain there is no undo step and no parameter change, but the message is still
    // logged below.
    if (outcome.gain_db) {
        if (const auto in = state.param_list.find("in")) {
            push_undo_step(state);
            set_param_normalized(setter, *in,
                                 static_cast<float>(in->param->plain_to_normalized(*outcome.gain_db)));
        }
    }
    state.assist_log.push_back({false, std::move(outcome.message)});
}

void input_gain_knob(const Ui& ui, HostSetter& setter, EditorState& state) {
    if (const auto in = state.param_list.find("in"))
        knob(ui, setter, state, *in, "Gain", current_palette()[ACCENT_1], 1.0f);
}

}  // namespace keld
