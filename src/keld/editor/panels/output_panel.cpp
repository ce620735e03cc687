// Index
// - [SECTION] Without drawing
// - [SECTION] Knobs and the AUTO row
// - [SECTION] Panel

#include "keld/editor/panels/output_panel.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/level_meters.h"
#include "keld/editor/panels/output_meters.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/loudness_badge.h"

namespace keld {

// [SECTION] Without drawing

namespace {

// A linear peak of 0.0001 is -80 dBFS. The balance of two channels this quiet would be noise, so
// the dot heads for the middle instead.
constexpr float PAN_SILENCE = 1e-4f;
// Stands in for zero, negative and non-finite peaks, so both operands of the balance are positive.
constexpr float PAN_FLOOR = 1e-6f;
constexpr float PAN_GLIDE = 0.15f;
constexpr float PAN_CENTRE = 0.03f;
constexpr float GR_FULL_DB = 12.0f;
constexpr float STATUS_MIN_DB = 0.05f;
constexpr float LEAN_CENTRED_DB = 0.3f;

// Needed before the clamps and texts below: std::clamp hands NaN back unchanged, and fmt would
// print "nan" in a hint. Infinity becomes 0 as well, so a broken reading shows as nothing rather
// than as full scale.
float finite_or_zero(float v) noexcept {
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

// Difference over sum, so the overall level cancels out: peaks of 0.5 and 0.25 give -0.25 / 0.75 =
// -0.33, and so do 0.05 and 0.025. With one channel silent the result is practically -1 or 1.
float pan_target(float left, float right) noexcept {
    const float l = std::max(finite_or_zero(left), PAN_FLOOR), r = std::max(finite_or_zero(right), PAN_FLOOR);
    if (std::max(l, r) <= PAN_SILENCE) return 0.0f;
    return std::clamp((r - l) / (l + r), -1.0f, 1.0f);
}

// Each call leaves 85 % of the gap: from 0 towards 1 the dot goes to 0.15, then 0.2775, and is
// about 80 % of the way after ten calls. A non-finite result falls back to 0, so a bad value is
// not carried into later frames.
float pan_smooth(float s, float target) noexcept {
    return finite_or_zero(s + (target - s) * PAN_GLIDE);
}

// The sign picks the letter and is then dropped, so -0.35 reads "L35". Non-finite input is caught
// first because NaN fails both comparisons and would otherwise reach the "R" line.
std::string pan_position_text(float s) {
    if (!std::isfinite(s) || std::fabs(s) < PAN_CENTRE) return "center";
    if (s < 0.0f) return fmt::format("L{:.0f}", -s * 100.0f);
    return fmt::format("R{:.0f}", s * 100.0f);
}

// 6 dB fills half the bar, 12 dB or more fills it, and a negative or non-finite reading leaves it
// empty.
float gr_bar_fraction(float gr_db) noexcept {
    return std::clamp(finite_or_zero(gr_db) / GR_FULL_DB, 0.0f, 1.0f);
}

// Appends two independent sentences to a fixed explanation; the lean is reported even while the
// switch is off. A lean of 1.26 dB with a correction of 0.8 dB, switched on, gives "leans 1.3 dB
// to the left" and "Correcting 0.8 dB now."
std::string auto_center_hint(float lean_db, float correction_db, bool on) {
    lean_db = finite_or_zero(lean_db);
    correction_db = finite_or_zero(correction_db);
    const std::string lean =
        std::fabs(lean_db) < LEAN_CENTRED_DB
            ? std::string("Your output is centered right now.")
            : fmt::format("Your output leans {:.1f} dB to the {} (averaged over a few seconds).",
                          std::fabs(lean_db), lean_db > 0.0f ? "left" : "right");
    // Off is tested first, so a correction value still present in the shared state is not reported
    // while the switch is off.
    const std::string status = !on ? std::string("Off.")
                               : std::fabs(correction_db) > STATUS_MIN_DB
                                   ? fmt::format("Correcting {:.1f} dB now.", std::fabs(correction_db))
                                   : std::string("Nothing to correct.");
    return fmt::format(
        "AUTO CENTER keeps the finished vocal balanced between left and right. It only fixes a lean that "
        "stays "
        "(harmony motion and pan moves that swing both ways are left alone), moves slowly and at most 3 dB a "
        "side. {} {}",
        lean, status);
}

// No value tells the caller to draw nothing. A positive correction belongs to a lean to the left,
// the same sign rule as the lean in the hint, so 1.2 reads "L→C 1.2 dB".
std::optional<std::string> auto_center_status(float correction_db, bool on) {
    correction_db = finite_or_zero(correction_db);
    if (!on || !(std::fabs(correction_db) > STATUS_MIN_DB)) return std::nullopt;
    return fmt::format("{} {:.1f} dB", correction_db > 0.0f ? "L\u2192C" : "R\u2192C",
                       std::fabs(correction_db));
}

// The format prints the sign for gains and cuts alike, so +2.5 and -2.5 dB can be told apart.
std::string auto_loud_hint(float gain_db, bool on) {
    return fmt::format(
        "Auto loudness: steers the output so the vocal's loudness sits on the target (the limiter catches "
        "peaks). {}",
        on ? fmt::format("Adding {:+.1f} dB right now.", finite_or_zero(gain_db)) : std::string("Off."));
}

std::optional<std::string> auto_loud_status(float gain_db, bool on) {
    gain_db = finite_or_zero(gain_db);
    if (!on || !(std::fabs(gain_db) > STATUS_MIN_DB)) return std::nullopt;
    return fmt::format("{:+.1f} dB", gain_db);
}

// One text serves both the CLIP label and the PUSH box. The cut is mentioned only while the
// clipper is on; otherwise the last sentence says how to turn it on.
std::string clip_hint(float cut_db, bool on) {
    return fmt::format(
        "CLIPPER (before the limiter): shaves the sharpest peaks so the limiter works less, for a louder, "
        "punchier vocal. PUSH = how hard you drive into it (dB). It clips at your CEILING.{}",
        on ? fmt::format(" Cutting up to {:.1f} dB right now.", finite_or_zero(cut_db))
           : std::string(" Click the power button to turn it on."));
}

// [SECTION] Knobs and the AUTO row

namespace {

constexpr std::string_view TP_HINT =
    "True Peak: limits at 2x oversampling so inter-sample peaks can't clip after export or streaming";
constexpr std::string_view SOFT_HINT =
    "CLIPPER SOFTNESS: 0% = a hard clip right at the ceiling (aggressive, bright); 100% = a round, gentle "
    "bend "
    "that starts lower (warmer, smoother).";

// The accent is a theme slot rather than a colour; it is looked up in the current palette at each
// draw, so the knobs follow a theme change.
struct KnobColumn {
    std::string_view id, caption;
    ThemeSlot accent;
};
// An entry's position is the column number callers pass, so reordering the entries moves the knobs
// on screen.
constexpr std::array<KnobColumn, 3> OUTPUT_KNOBS{
    {{"out", "Gain", ACCENT_2}, {"outpan", "Pan", ACCENT_1}, {"mix", "Mix", ACCENT_3}}};
constexpr std::array<KnobColumn, 3> LIMITER_KNOBS{
    {{"ldrv", "Drive", ACCENT_2}, {"ceil", "Ceiling", ACCENT_1}, {"lrel", "Release", ACCENT_3}}};
constexpr float OUTPUT_KNOB_SCALE = 0.72f, LIMITER_KNOB_SCALE = 0.5f;

// The knob of `column` of `table` centred in `rect`; returns its bottom.
float knob_in(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect,
              const KnobColumn& column, float scale) {
    // A knob smaller than the rectangle gets half the spare height above it: 60 points in 80 start
    // 10 down. A taller one starts at the top edge instead of sticking out above. The returned
    // bottom is the same when the parameter is missing and nothing is drawn.
    const ImVec2 size = knob_size(scale);
    ImGui::SetCursorScreenPos(
        v2(rect.cx() - size.x * 0.5f, rect.y0 + std::max(rect.height() - size.y, 0.0f) * 0.5f));
    if (const auto p = state.param_list.find(column.id))
        knob(ui, setter, state, *p, column.caption, current_palette()[column.accent], scale);
    return rect.y0 + std::max(rect.height() - size.y, 0.0f) * 0.5f + size.y;
}

// One gesture, no undo step: the switch to its other state.
void flip(HostSetter& setter, const EditorState& state, std::string_view id) {
    // The new value is the opposite of the state read here, at the moment of the call. Without the
    // parameter this does nothing.
    if (const auto p = state.param_list.find(id))
        set_param_normalized(setter, *p, param_switch_on(state, id) ? 0.0f : 1.0f);
}

// Relaxed order gives each value whole but no order between cells, so two values read side by
// side, such as the left and right peaks, may come from different moments. That is enough for a
// display.
float load(const std::atomic<float>& cell) noexcept {
    return cell.load(std::memory_order_relaxed);
}

}  // namespace

// A column outside 0 .. 2 is clamped to the nearest end, which keeps the table index in range.
void output_knob_column(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect,
                        int column) {
    knob_in(ui, setter, state, rect, OUTPUT_KNOBS[static_cast<std::size_t>(std::clamp(column, 0, 2))],
            OUTPUT_KNOB_SCALE);
}

void limiter_knob_column(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect,
                         int column) {
    knob_in(ui, setter, state, rect, LIMITER_KNOBS[static_cast<std::size_t>(std::clamp(column, 0, 2))],
            LIMITER_KNOB_SCALE);
}

// Each column is exactly one knob tall, so knob_in adds no offset at the top and the bottom is
// known without asking the knobs.
float limiter_knob_row(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const float w = rect.width() / 3.0f;
    const float h = knob_size(LIMITER_KNOB_SCALE).y;
    for (int i = 0; i < 3; ++i) {
        const float x = rect.x0 + static_cast<float>(i) * w;
        limiter_knob_column(ui, setter, state, {x, rect.y0, x + w, rect.y0 + h}, i);
    }
    // Placing each knob moved the layout's cursor; this leaves it at the left edge under the whole
    // row.
    ImGui::SetCursorScreenPos(v2(rect.x0, rect.y0 + h));
    return rect.y0 + h;
}

// AUTO CENTER takes 36 % of the width at the right, and the rest, less a gap of 4, is split
// between AUTO LOUD and its target box. For a row 200 wide: AUTO CENTER 72, AUTO LOUD 0.6 * 124 =
// 74.4, another gap of 4, and 45.6 for the target.
void auto_row(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& r) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const SharedState& shared = *state.shared;
    const float a = std::round(0.36f * r.width());
    const bool centre_on = param_switch_on(state, "aut_ctr"), loud_on = param_switch_on(state, "aut_on");
    const ControlRect centre{r.x1 - a, r.y0, r.x1, r.y1};
    const ControlResponse c = button_at(ui, centre, "AUTO CENTER", centre_on, theme[ACCENT_1]);
    const float x1 = r.x0 + 0.6f * (r.x1 - a - 4 - r.x0);
    const ControlResponse l = button_at(ui, {r.x0, r.y0, x1, r.y1}, "AUTO LOUD", loud_on, theme[ACCENT_2]);
    if (const auto target = state.param_list.find("aut_tgt")) {
        ImGui::SetCursorScreenPos(v2(x1 + 4, r.y0));
        (void)vertical_drag_value(ui, setter, state, *target, r.x1 - a - 4 - (x1 + 4), theme[ACCENT_2]);
    }
    // The switch states were read before the buttons were drawn, so the colours, hints and status
    // texts of the clicked frame all show the state from before the click.
    if (c.clicked) flip(setter, state, "aut_ctr");
    if (l.clicked) flip(setter, state, "aut_on");
    const float correction = load(shared.center_fix), gain = load(shared.auto_loud);
    if (c.hovered) state.hint = auto_center_hint(load(shared.balance), correction, centre_on);
    if (l.hovered) state.hint = auto_loud_hint(gain, loud_on);
    // The status texts are centred 6 points below the row, outside the rectangle passed in, so
    // whoever places the row must leave room under it.
    const FitFont status{FontFamily::Monospace, 8.0f};
    if (auto text = auto_center_status(correction, centre_on))
        painter_fit_text_owned(painter, centre.cx(), r.y1 + 6, {1, 1}, std::move(*text), status,
                               theme[ACCENT_1]);
    if (auto text = auto_loud_status(gain, loud_on))
        painter_fit_text_owned(painter, (r.x0 + x1) * 0.5f, r.y1 + 6, {1, 1}, std::move(*text), status,
                               theme[ACCENT_2]);
}

// [SECTION] Panel

namespace {

// The smoothed position lives in the toolkit's memory under an id of this area and starts at 0.
// Each call reads it, moves it one step and stores it, so the meter must be drawn once a frame: a
// second call would double the glide's speed.
void pan_meter(EditorState& state, const ControlRect& panel, ImDrawList& dl) {
    const Theme theme = current_palette();
    const SharedState& shared = *state.shared;
    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID id = combine_id(area_id(), "out-pan-meter");
    const float target = pan_target(load(shared.output_peaks[0]), load(shared.output_peaks[1]));
    const float s = pan_smooth(memory.GetFloat(id, 0.0f), target);
    memory.SetFloat(id, s);
    const ControlRect track{panel.x0 + 30, panel.y0 + 317, panel.x1 - 30, panel.y0 + 321};
    const float cx = panel.cx();
    dl.AddRectFilled(v2(track.x0, track.y0), v2(track.x1, track.y1), im_color(theme[METER_TRACK]), 2.0f);
    dl.AddLine(v2(cx, panel.y0 + 315), v2(cx, panel.y0 + 323), im_color(theme[TEXT_DIM]), 1.0f);
    // At -1 or 1 the dot's centre lies on an end of the track. On a track 140 wide, -0.5 puts it
    // 35 points left of the middle.
    dl.AddCircleFilled(v2(cx + s * track.width() * 0.5f, panel.y0 + 319), 3.5f, im_color(theme[ACCENT_1]));
    // The track is only 4 points tall; 4 more on each side make a hover area 12 tall that also
    // covers the dot.
    const ControlRect sense{track.x0 - 4, track.y0 - 4, track.x1 + 4, track.y1 + 4};
    if (control_response(combine_id(area_id(), "out-pan-hint"), sense, Sense::Hover).hovered)
        state.hint =
            fmt::format("Pan meter: where your output sits right now ({}). The dot in the middle = centered.",
                        pan_position_text(s));
}

// The buttons' places come from their index in the table, the mode from the entry's value, and the
// two differ: index 0 is "L" with value 2. Without the parameter the current mode counts as 0, so
// STEREO is drawn active and clicks do nothing.
void monitor_buttons(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& p) {
    const Theme theme = current_palette();
    const auto omode = state.param_list.find("omode");
    const float current = omode ? omode->param->unmodulated_plain() : 0.0f;
    for (std::size_t i = 0; i < MONITOR_BUTTONS.size(); ++i) {
        const MonitorMode& m = MONITOR_BUTTONS[i];
        // Three buttons to a row, with rows 30 points apart. The outer columns are 34 wide and the
        // middle one takes what is left: index 5 lands in the second row, at the right edge.
        const float y = p.y0 + 408 + 30 * static_cast<float>(i / 3);
        const std::size_t col = i % 3;
        const ControlRect rect = col == 0   ? ControlRect{p.x0 + 12, y, p.x0 + 46, y + 26}
                                 : col == 1 ? ControlRect{p.x0 + 50, y, p.x1 - 50, y + 26}
                                            : ControlRect{p.x1 - 46, y, p.x1 - 12, y + 26};
        const ControlResponse r =
            button_at(ui, rect, m.label, std::lround(current) == m.value, theme[ACCENT_1]);
        if (r.hovered) state.hint = fmt::format("Monitor {}: {}", m.label, m.description);
        // The table holds plain values while the setter takes normalized ones, so the parameter
        // converts the mode itself.
        if (r.clicked && omode)
            set_param_normalized(setter, *omode,
                                 static_cast<float>(omode->param->plain_to_normalized(m.value)));
    }
}

// Lays out from left to right: the power switch, the label, then the PUSH and softness boxes in
// the space the measured label leaves. The strip is 26 points tall, which limiter_box relies on
// when it places the meters.
void clip_row(const Ui& ui, HostSetter& setter, EditorState& state, float bx, float bR, float y0) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(bx + 4, y0), v2(bR - 4, y0 + 26), im_color(with_alpha(theme[EDGES], 30)), 6.0f);
    if (const auto on = state.param_list.find("clipon")) {
        ImGui::SetCursorScreenPos(v2(bx + 5, y0));
        (void)power_switch(ui, setter, state, *on);
    }
    const bool on = param_switch_on(state, "clipon");
    const float cut = load(state.shared->clip_cut);
    const FitRect text =
        painter_fit_text(painter, bx + 32, y0 + 13, {0, 1}, "CLIP", {FontFamily::Proportional, 10.5f},
                         theme[on && cut > 0.1f ? HIGHLIGHT : TEXT]);
    const ControlRect label{text.min_x - 2, text.min_y - 2, text.max_x + 2, text.max_y + 2};
    bool clip_hovered = control_response(combine_id(area_id(), "clip-label"), label, Sense::Hover).hovered;
    const float lr = text.max_x;
    // Half of what remains after the label and 12 points of margins. With 116 points from the
    // label's end to the box's right edge this is 50: two boxes 48 wide with 4 between them,
    // ending 10 short of that edge.
    const float w2 = (bR - 4 - lr - 12) / 2;
    if (const auto push = state.param_list.find("clipdrv")) {
        ImGui::SetCursorScreenPos(v2(lr + 6, y0 + 2));
        // The drag box must be drawn even when the label is already hovered, so the result is
        // joined with |=, which evaluates both sides; || would skip the call.
        clip_hovered |= vertical_drag_value(ui, setter, state, *push, w2 - 2, theme[HIGHLIGHT]).hovered;
    }
    if (const auto soft = state.param_list.find("clipsoft")) {
        ImGui::SetCursorScreenPos(v2(lr + 8 + w2, y0 + 2));
        if (vertical_drag_value(ui, setter, state, *soft, w2 - 2, theme[ACCENT_3]).hovered)
            state.hint = SOFT_HINT;
    }
    // Written after the boxes, because a hovered box writes its own hint and the last write stays.
    // The softness box is not part of this flag and keeps its own text.
    if (clip_hovered) state.hint = clip_hint(cut, on);
}

// The box runs from a fixed offset to the panel's bottom, so it is the part that takes up a change
// in panel height. Its rows are stacked downwards and the meters get what remains.
void limiter_box(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& p) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float bx = p.x0 + 6, by = p.y0 + 472, bR = p.x1 - 6, bB = p.y1 - 8;
    painter.draw_list->AddRectFilled(v2(bx, by), v2(bR, bB), im_color(with_alpha(theme[SCREENS], 150)), 8.0f);
    if (const auto lon = state.param_list.find("lon")) {
        ImGui::SetCursorScreenPos(v2(bx + 8, by + 6));
        (void)power_switch(ui, setter, state, *lon);
    }
    painter_fit_text(painter, bx + 40, by + 17, {0, 1}, "LIMITER", {FontFamily::Proportional, 12.0f},
                     theme[TEXT]);
    const ControlResponse tp = button_at(ui, {bx + 100, by + 6, bx + 130, by + 28}, "TP",
                                         param_switch_on(state, "tp"), theme[ACCENT_1]);
    if (tp.hovered) state.hint = TP_HINT;
    if (tp.clicked) flip(setter, state, "tp");
    painter_fit_text_owned(painter, bR - 8, by + 17, {2, 1}, limit_value_text(load(state.shared->limiter_gr)),
                           {FontFamily::Monospace, 10.5f}, theme[HIGHLIGHT]);
    // The knob row's bottom sets the places below it, so a change of knob scale shifts the clipper
    // strip and shrinks the meters, which disappear once under their minimum height.
    const float knobs_bottom = limiter_knob_row(ui, setter, state, {bx + 2, by + 34, bR, bB});
    const float y0 = knobs_bottom + 4;
    clip_row(ui, setter, state, bx, bR, y0);
    output_meters(ui, state, {bx + 4, y0 + 30, bR - 4, bB - 4});
}

}  // namespace

// Everything above the limiter box sits at fixed distances from the panel's top, while widths
// follow the panel. Moving one element therefore means checking its neighbours' offsets by hand.
void output_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& p) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const SharedState& shared = *state.shared;
    const float W = p.width(), cx = p.cx();
    // The draw list paints in call order, so the background has to come before everything else.
    draw_raised_panel(painter, p, theme[PANELS], 12);
    painter_fit_text(painter, cx, p.y0 + 16, {1, 1}, "OUTPUT", {FontFamily::Proportional, 12.0f},
                     theme[TEXT]);

    const float c = (W - 16) / 3;
    for (int i = 0; i < 3; ++i) {
        const float x = p.x0 + 8 + static_cast<float>(i) * c;
        output_knob_column(ui, setter, state, {x, p.y0 + 26, x + c, p.y0 + 106}, i);
    }

    peak_meter(ui, state, {p.x0 + 22, p.y0 + 132, p.x1 - 40, p.y0 + 300}, load(shared.output_peaks[0]),
               load(shared.output_peaks[1]), MeterSide::Output, ImGui::GetTime());
    dl.AddRectFilled(v2(p.x1 - 30, p.y0 + 132), v2(p.x1 - 20, p.y0 + 300), im_color(theme[SCREENS]), 3.0f);
    // The bar hangs from the top of a track 168 points tall: 6 dB gives 0.5 and so 84 points. At 0
    // only the empty track is drawn.
    const float g = gr_bar_fraction(load(shared.limiter_gr));
    if (g > 0.0f)
        dl.AddRectFilled(v2(p.x1 - 30, p.y0 + 132), v2(p.x1 - 20, p.y0 + 132 + g * 168),
                         im_color(theme[HIGHLIGHT]), 3.0f);
    painter_fit_text(painter, p.x1 - 25, p.y0 + 310, {1, 1}, "GR", {FontFamily::Proportional, 8.5f},
                     theme[TEXT_DIM]);

    pan_meter(state, p, dl);
    loudness_readout(ui, state, {p.x0 + 8, p.y0 + 326, p.x1 - 8, p.y0 + 360});
    auto_row(ui, setter, state, {p.x0 + 8, p.y0 + 358, p.x1 - 8, p.y0 + 380});
    // The loudness badge and the MONITOR heading share one place above the monitor buttons; a
    // reference above 0 selects the badge.
    if (load(shared.level_match.reference) > 0.0f)
        compare_loudness_badge(ui, state, state.shared->level_match,
                               {p.x0 + 8, p.y0 + 389, p.x1 - 8, p.y0 + 407});
    else
        painter_fit_text(painter, cx, p.y0 + 398, {1, 1}, "MONITOR", {FontFamily::Proportional, 12.0f},
                         theme[TEXT]);
    monitor_buttons(ui, setter, state, p);
    limiter_box(ui, setter, state, p);
}

}  // namespace keld
