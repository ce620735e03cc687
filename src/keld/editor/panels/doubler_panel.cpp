/*
 * Draws the doubles' tab and applies its edits in a single pass per frame: three panels side by
 * side (stage, delay against detune, tone) above a table with one row per double. Panels and table
 * hold no values of their own; they look up the same host parameters by id, so a dot on the map
 * and a number in the table are two views of one value. They also share the selected double in the
 * editor state, which the stage, the map and the on buttons can change. The follow rule runs
 * before anything is drawn, and the mirror rule runs at the end of the stage panel, ahead of the
 * map and the table.
 */
#include "keld/editor/panels/doubler_panel.h"

// Index
// - [SECTION] Voices and helpers
// - [SECTION] The stage panel
// - [SECTION] The delay / detune map
// - [SECTION] The tone panel
// - [SECTION] The table
// - [SECTION] The tab

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/eq_view_math.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/core/voice_ring.h"
#include "keld/editor/panels/doubler_rules.h"
#include "keld/editor/panels/voice_space_controls.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/midi_learn_button.h"
#include "keld/editor/toolkit/time_sync.h"
#include "keld/editor/visuals/ring_band_levels.h"

namespace keld {

namespace {

// [SECTION] Voices and helpers

constexpr std::array<ThemeSlot, DOUBLE_COUNT> DOUBLE_SLOTS{ACCENT_1, ACCENT_2, HIGHLIGHT, ACCENT_3};
constexpr std::size_t MOTION_FIRST_DOUBLE = 7;  // the doubles follow the seven harmony voices
// The time sync rows are numbered like the motion voices: double 1 has row 7, double 2 row 8, and
// so on.
constexpr std::size_t FIRST_DOUBLE_SYNC_ROW = 7;
constexpr std::int32_t DELAY_SYNC_DIVISION = 2;  // "1/64"

// TABLE_TOP is PANEL_H plus PANEL_GAP, 196 + 12 = 208, so the three have to change together or the
// table will overlap the panels or drift away from them.
constexpr float PANEL_GAP = 12.0f, PANEL_H = 196.0f, TABLE_TOP = 208.0f;
constexpr FitFont SMALL_FONT{FontFamily::Proportional, 8.5f};
constexpr FitFont HEADER_FONT{FontFamily::Proportional, 10.0f};
constexpr FitFont CELL_FONT{FontFamily::Proportional, 10.5f};
constexpr FitFont SYNC_FONT{FontFamily::Proportional, 9.5f};
constexpr FitFont MAP_DOT_FONT{FontFamily::Proportional, 9.0f};
constexpr FitFont HANDLE_FONT{FontFamily::Proportional, 10.0f};

constexpr std::string_view MIRROR_HINT_TAIL =
    ": doubles 1 & 2 and 3 & 4 move as mirror images. Turning it on moves nothing; when you move one double, "
    "its partner follows: pan and detune opposite; same gain, delay, depth, front / back and height.";

// A read that yields nothing counts as off.
bool mirror_on(const EditorState& state) {
    const auto on = instance_fields(state).dbl_mirror.read();
    return on && *on;
}

// [SECTION] The stage panel

void stage_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& p) {
    // The voices are collected before the gesture below is applied, so a drag on the stage shows
    // in its picture from the next frame on.
    const std::vector<StageVoice> voices = double_stage_voices(state);
    // The room shape is a choice kept in a float parameter. Rounding rather than cutting off makes
    // 1.9999 count as 2.
    const auto shape = static_cast<std::int64_t>(std::lround(param_modulated_plain(state, "droom")));
    // Keeps an index past the last double from reaching the stage; such a value selects the last
    // one.
    const std::size_t selected = std::min<std::size_t>(state.selected_double, DOUBLE_COUNT - 1);
    if (const auto g = voice_stage_field(ui, p, "dbl", voices, selected, "DRY", shape)) {
        state.selected_double = static_cast<std::uint8_t>(g->index);
        const std::size_t n = g->index;
        const auto on = find_numbered_param(state, "von", n), pan = find_numbered_param(state, "vpan", n);
        const auto gain = find_numbered_param(state, "vgain", n),
                   back = find_numbered_param(state, "vback", n);
        const auto fb = find_numbered_param(state, "vfb", n), z = find_numbered_param(state, "vz", n);
        // A gesture is applied only when all six parameters are found. The selection above changes
        // either way.
        if (on && pan && gain && back && fb && z)
            apply_stage_gesture(setter, state, *g, {*on, *pan, *gain, *back, *fb, *z});
    }
    // The controls below lie over the top of the stage, so they come after it. Their places depend
    // on the panel's width c: at c = 300 the 3D button spans 6 to 64, the room picker 68 to 228
    // and MIRROR 232 to 294, which leaves gaps of 4.
    const float left = p.x0, top = p.y0, c = p.width();
    if (const auto d3 = find_param(state, "dbl3d"))
        headphones_3d_button(ui, setter, state, *d3, {left + 6, top + 6, left + 64, top + 26});
    if (const auto room = find_param(state, "droom"))
        room_picker(ui, setter, state, *room, find_param(state, "drsize"),
                    {left + 68, top + 6, left + c - 72, top + 26});
    const auto motion = find_param(state, "dmotion");
    const auto rate = find_param(state, "dmrate");
    if (motion && rate) {
        motion_pickers(ui, setter, state, *motion, *rate, std::nullopt,
                       {left + 6, top + 29, left + c - 6, top + 47});
        // Moving voices need new frames even when the mouse is still, so the next one is asked for
        // without delay. With the motion at 0 this asks for nothing.
        if (motion->param->unmodulated_plain() > 0.0f) request_repaint(state, std::chrono::milliseconds{0});
    }

    // Read once before the button, so that its look, the hint and the value written on a click all
    // start from the same state.
    const bool mirror = mirror_on(state);
    const ControlRect mirror_rect{left + c - 68, top + 6, left + c - 6, top + 26};
    const ControlResponse r = button_at(ui, mirror_rect, "MIRROR", mirror, current_palette()[ACCENT_3]);
    if (r.hovered)
        state.hint = std::string{"Mirror "} + (mirror ? "ON" : "OFF") + std::string{MIRROR_HINT_TAIL};
    if (r.clicked)
        if (auto w = instance_fields(state).dbl_mirror.write()) *w = !mirror;
    // Runs every frame, after the stage's own gesture, so the rule sees this frame's stage edit.
    // It is told whether the user is acting or typing a value, and whether the switch was clicked
    // just now. Edits made in the map or the table come later in the frame and meet the rule on
    // the next one.
    doubler_mirror_rule(setter, state, user_acting() || state.value_entry.text.has_value(), r.clicked);
}

// [SECTION] The delay / detune map

void map_dot(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t n, float plot_left, float wp,
             float y0, const Theme& theme) {
    // The dot needs both axes, and a drag sets both parameters, so it is left out altogether if
    // either is missing.
    const auto del = find_numbered_param(state, "vdel", n), det = find_numbered_param(state, "vdet", n);
    if (!del || !det) return;
    const auto on = find_numbered_param(state, "von", n);
    const bool lit = on && on->param->plain_value() > 0.5f;
    // Delays of 0 to 100 ms span the plot's width: with wp = 300, 25 ms lies 75 from the left. The
    // clamp holds longer delays at the right edge.
    const float x = plot_left + std::clamp(del->param->plain_value() / 100.0f, 0.0f, 1.0f) * wp;
    // Detune runs upwards while screen y runs downwards, hence the minus: +50 cents lies 40 above
    // y0 and -100 cents lies 80 below it.
    const float y = y0 - std::clamp(det->param->plain_value() / 100.0f, -1.0f, 1.0f) * 80.0f;
    const Rgba colour = lit ? double_colour(n) : theme[TEXT_DIM];
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    if (n == state.selected_double) dl.AddCircleFilled(v2(x, y), 14.0f, im_color(with_alpha(colour, 50)));
    dl.AddCircleFilled(v2(x, y), 9.0f, im_color(colour));
    painter_fit_text_display(painter, x, y, {1, 1}, n + 1, MAP_DOT_FONT, theme[SCREENS]);

    // Reaches 3 past the dot's radius of 9, which makes it easier to hit.
    const ControlRect hit{x - 12, y - 12, x + 12, y + 12};
    const ControlResponse r = control_response(
        combine_id(combine_id(area_id(), "dd"), static_cast<std::int32_t>(n)), hit, Sense::ClickAndDrag);
    if (r.hovered)
        state.hint = fmt::format(
            "Double {} \u00b7 drag: left/right = delay, up/down = detune \u00b7 double-click = back to the "
            "preset's "
            "spot",
            n + 1);
    if (r.clicked) state.selected_double = static_cast<std::uint8_t>(n);
    // One drag moves two parameters, so both gestures open together behind a single undo step, and
    // one undo takes back the whole move.
    if (r.drag_started) {
        state.selected_double = static_cast<std::uint8_t>(n);
        push_undo_step(state);
        setter.begin_set(*del);
        setter.begin_set(*det);
    }
    if (r.dragged && ImGui::IsMousePosValid() && wp > 0.0f) {
        const ImVec2 m = ImGui::GetIO().MousePos;
        // This and the next line are the inverse of the drawing above: a pointer 40 above y0 gives
        // -40 / 80 * -100 = +50 cents. A change to one scale needs the same change in the other,
        // or the dot will not stay under the pointer. The clamps hold the value at the limit when
        // the pointer leaves the plot.
        set_param_plain_in_gesture(setter, *del, std::clamp((m.x - plot_left) / wp * 100.0f, 0.0f, 100.0f));
        set_param_plain_in_gesture(setter, *det, std::clamp((m.y - y0) / 80.0f * -100.0f, -100.0f, 100.0f));
    }
    // Both gestures are closed even if the pointer had no valid position on the last frame.
    if (r.drag_stopped) {
        setter.end_set(*del);
        setter.end_set(*det);
    }
    if (r.double_clicked) {
        push_undo_step(state);
        set_param_plain(setter, *del, preset_base_value(state, *del));
        set_param_plain(setter, *det, preset_base_value(state, *det));
    }
}

void map_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& p) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(p.x0, p.y0), v2(p.x1, p.y1), im_color(theme[SCREENS]), 10.0f);
    const float pl = p.x0 + 22, pr = p.x1 - 22, wp = pr - pl, top = p.y0;
    // The line of zero detune. The dots reach 80 either way, which gives 18 to 178 below the top,
    // the same span as the vertical lines.
    const float y0 = top + 98;
    // Six lines make five steps of 20 ms, labelled 0 to 100.
    for (int i = 0; i <= 5; ++i) {
        const float x = pl + static_cast<float>(i) * wp / 5;
        dl.AddLine(v2(x, top + 18), v2(x, top + 178), im_color(with_alpha(theme[EDGES], 70)), 1.0f);
        painter_fit_text_display(painter, x, top + 187, {1, 1}, i * 20, SMALL_FONT, theme[TEXT_DIM]);
    }
    dl.AddLine(v2(pl, y0), v2(pr, y0), im_color(with_alpha(theme[EDGES], 140)), 1.0f);
    painter_fit_text(painter, pl + 2, top + 10, {0, 1}, "DETUNE \u00b1100c  \u00b7  DELAY ms", SMALL_FONT,
                     theme[TEXT_DIM]);
    // The dots come last, on top of the grid. Where two lie on the same spot, the higher number is
    // drawn over the lower.
    for (std::size_t n = 0; n < DOUBLE_COUNT; ++n) map_dot(ui, setter, state, n, pl, wp, y0, theme);
}

// [SECTION] The tone panel

DoublerFilter doubler_filter(const EditorState& state) {
    // Rounds to one of the four slopes. The clamp comes after the rounding and keeps the result
    // from going negative, which would become a huge number in the unsigned cast.
    const auto slope = [&](std::string_view id) {
        return static_cast<std::uint64_t>(std::clamp(std::lround(param_modulated_plain(state, id)), 0L, 3L));
    };
    // Built from modulated values, so the curve and the spectrum move with the modulation.
    // Resonance is kept in percent and handed on as a fraction: 50 becomes 0.5.
    return {.low_slope = slope("dbllcs"),
            .high_slope = slope("dblhcs"),
            .low_hz = param_modulated_plain(state, "dbllc", 20.0f),
            .high_hz = param_modulated_plain(state, "dblhc", 20000.0f),
            .low_resonance = param_modulated_plain(state, "dbllcr") / 100.0f,
            .high_resonance = param_modulated_plain(state, "dblhcr") / 100.0f};
}

void cut_handle(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id,
                std::string_view label, float pl, float w3, float top, const Theme& theme) {
    const auto cut = find_param(state, id);
    if (!cut) return;
    // The floor of 1 keeps the logarithm below finite when the value is 0.
    const float hz = std::max(cut->param->plain_value(), 1.0f);
    // The same log scale as the tone panel's freq_x: 20 Hz at the left end, 20 kHz at the right,
    // and about 632 Hz in the middle. The two formulas have to agree for the handle to sit at its
    // own frequency on the curve.
    const float x = pl + std::log(hz / 20.0f) / std::log(1000.0f) * w3;
    // The handle moves only sideways. Its height is the 0 dB line of the tone panel's level scale:
    // (12 - 0) / 60 * 136 is also 0.2 * 136.
    const float y = top + 38 + 0.2f * 136;
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    dl.AddCircleFilled(v2(x, y), 10.0f, im_color(theme[KNOB]));
    dl.AddCircle(v2(x, y), 10.0f, im_color(theme[TEXT]), 0, 2.0f);
    painter_fit_text(painter, x, y, {1, 1}, label, HANDLE_FONT, theme[TEXT]);
    // The label is part of the id because both cut handles are made here and would otherwise share
    // one.
    const ControlResponse r = control_response(combine_id(combine_id(area_id(), "dflt"), label),
                                               {x - 12, y - 12, x + 12, y + 12}, Sense::ClickAndDrag);
    if (r.hovered) state.hint = cut->param->name() + " \u00b7 drag left/right";
    if (r.drag_started) {
        push_undo_step(state);
        setter.begin_set(*cut);
    }
    if (r.dragged && ImGui::IsMousePosValid() && w3 > 0.0f) {
        const float t = std::clamp((ImGui::GetIO().MousePos.x - pl) / w3, 0.0f, 1.0f);
        // Turns the position back into a frequency: t = 0.5 gives 20 * sqrt(1000), about 632 Hz.
        // Since t is clamped, a drag stays within 20 Hz to 20 kHz.
        set_param_plain_in_gesture(setter, *cut, 20.0f * std::pow(1000.0f, t));
    }
    if (r.drag_stopped) setter.end_set(*cut);
}

// The doubles' input as the filter leaves it: the whole voice dim, what the filter keeps bright.
template <typename LevelY, typename FreqX>
void doubler_input_spectrum(ImDrawList& dl, const EditorState& state, const DoublerFilter& filter, float top,
                            const LevelY& level_y, const FreqX& freq_x, const Theme& theme) {
    constexpr std::size_t FFT = 2048;
    constexpr std::uint8_t RAW_ALPHA = 45, KEPT_ALPHA = 70;
    std::uint64_t pos = 0;
    // The ring and pos go together into magnitude_spectrum, so this call has to come before it.
    const auto ring = voice_ring(state, pos);
    // Relaxed order is enough, as the rate is read as a single number and no other data is reached
    // through it.
    const float rate = eq_sample_rate(state.shared->take->sample_rate.load(std::memory_order_relaxed));
    std::array<float, DOUBLER_SPECTRUM_BANDS> levels{};
    magnitude_spectrum(ring, pos, FFT, rate, doubler_spectrum_edges(), levels);
    static std::vector<DoublerSpectrumPoint> points;  // the editor thread's, reused every frame
    doubler_spectrum_points(levels, filter, points);
    const float bottom = top + 178;
    // Fills the strip between one piece of the line and the floor. The corners go round the shape
    // in order; swapping the last two would make its sides cross.
    const auto fill = [&](float x0, float y0, float x1, float y1, Rgba color) {
        dl.AddQuadFilled(v2(x0, y0), v2(x1, y1), v2(x1, bottom), v2(x0, bottom), im_color(color));
    };
    // Each strip joins a point to the one before it, so the count starts at 1, and a list with no
    // points or just one draws nothing.
    for (std::size_t i = 1; i < points.size(); ++i) {
        const DoublerSpectrumPoint &a = points[i - 1], &b = points[i];
        const float x0 = freq_x(a.hz), x1 = freq_x(b.hz);
        // The min keeps a strip from turning over below the floor, whatever level_y returns. With
        // the tone panel's scale the lowest level, -48 dB, lies at top + 174, so even silence
        // leaves a band 4 high.
        fill(x0, std::min(level_y(a.raw_db), bottom), x1, std::min(level_y(b.raw_db), bottom),
             with_alpha(theme[TEXT_DIM], RAW_ALPHA));
        // Laid over the dim strip, so the order of the two fills matters: where the filter keeps
        // the sound, both colours add up.
        fill(x0, std::min(level_y(a.kept_db), bottom), x1, std::min(level_y(b.kept_db), bottom),
             with_alpha(theme[ACCENT_1], KEPT_ALPHA));
    }
}

void tone_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& p) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(p.x0, p.y0), v2(p.x1, p.y1), im_color(theme[SCREENS]), 10.0f);
    const float pl = p.x0 + 14, pr = p.x1 - 14, w3 = pr - pl, top = p.y0;
    // 60 dB, from +12 down to -48, span 136 pixels: -18 dB lies halfway, at top + 106. Levels
    // beyond either end are held at it.
    const auto level_y = [&](float db) { return top + 38 + (12 - std::clamp(db, -48.0f, 12.0f)) / 60 * 136; };
    // 20 Hz to 20 kHz is a factor of 1000, so each factor of ten takes a third of the width: 200
    // Hz lies at one third.
    const auto freq_x = [&](float f) { return pl + std::log(f / 20.0f) / std::log(1000.0f) * w3; };
    const DoublerFilter filter = doubler_filter(state);

    doubler_input_spectrum(dl, state, filter, top, level_y, freq_x, theme);
    // 121 points make 120 equal steps, with a point on each edge of the plot.
    std::array<ImVec2, 121> curve{};
    for (std::size_t i = 0; i < curve.size(); ++i) {
        const float x = pl + static_cast<float>(i) * w3 / 120.0f;
        // Goes from x back to the frequency, the inverse of freq_x. With no width to divide by, it
        // stays at 20 Hz.
        const float f = 20.0f * std::pow(1000.0f, w3 > 0.0f ? (x - pl) / w3 : 0.0f);
        // The floor of 0.00001 is -100 dB. It keeps the logarithm away from zero, and level_y then
        // holds anything below -48 dB at the bottom.
        curve[i] = v2(x, level_y(20.0f * std::log10(std::max(doubler_filter_gain(filter, f), 0.00001f))));
    }
    dl.AddPolyline(curve.data(), static_cast<int>(curve.size()), im_color(theme[ACCENT_1]), 0, 2.0f);
    painter_fit_text(painter, pr, top + 20, {2, 1}, "bright = kept \u00b7 dim = cut", SMALL_FONT,
                     theme[TEXT_DIM]);
    for (const auto& [f, label] : std::array<std::pair<float, std::string_view>, 4>{
             {{62.0f, "62"}, {250.0f, "250"}, {1000.0f, "1k"}, {4000.0f, "4k"}}})
        painter_fit_text(painter, freq_x(f), top + 187, {1, 1}, label, SMALL_FONT, theme[TEXT_DIM]);
    // The handles come after the curve so that they are drawn on top of it.
    cut_handle(ui, setter, state, "dbllc", "L", pl, w3, top, theme);
    cut_handle(ui, setter, state, "dblhc", "H", pl, w3, top, theme);
}

// [SECTION] The table

constexpr float CELL_GAP = 6.0f, ROW_GAP = 5.0f, HEADER_H = 14.0f, ROW_H = 24.0f, CUT_GAP = 12.0f,
                CUT_W = 70.0f;
constexpr float ON_W = 48.0f, LOCK_W = 20.0f;
struct ValueColumn {
    std::string_view base, title;
    float width;
};
// Listed from left to right. The base is the parameter id without its number, and both the header
// and the rows take their widths from here, so a new column needs only an entry in this table.
constexpr std::array<ValueColumn, 8> VALUE_COLUMNS{{{"vgain", "GAIN", 68},
                                                    {"vpan", "PAN", 68},
                                                    {"vdel", "DELAY", 74},
                                                    {"vdet", "DETUNE", 68},
                                                    {"voct", "OCT", 62},
                                                    {"vchar", "CHAR", 56},
                                                    {"vdep", "DEPTH", 68},
                                                    {"vrate", "RATE", 68}}};
// Indexed by the value of the slope parameter, so the order must follow that parameter's steps.
constexpr std::array<std::string_view, 4> SLOPE_NAMES{"6 dB", "12 dB", "24 dB", "48 dB"};

struct TableColumns {
    float on = 0, lock = 0;
    std::array<float, VALUE_COLUMNS.size()> values{};
    float low = 0, high = 0;
};

// Works out the left edge of each column once, for the header and all rows alike. From left = 0,
// the lock lies at 54, the first value at 80, the low cut at 672 and the high cut at 748.
TableColumns table_columns(float left) {
    TableColumns c;
    float x = left;
    c.on = x;
    x += ON_W + CELL_GAP;
    c.lock = x;
    x += LOCK_W + CELL_GAP;
    for (std::size_t k = 0; k < VALUE_COLUMNS.size(); ++k) {
        c.values[k] = x;
        x += VALUE_COLUMNS[k].width + CELL_GAP;
    }
    c.low = x + CUT_GAP;
    c.high = c.low + CUT_W + CELL_GAP;
    return c;
}

void delay_sync_switch(const Ui& ui, EditorState& state, const ControlRect& rect, const Theme& theme) {
    // A negative division means milliseconds. The first double's row speaks for all of them: if it
    // is synced, a click puts every double on milliseconds, and if not, every double on the note
    // value, whatever the others were set to.
    const bool synced = time_sync_division(state, FIRST_DOUBLE_SYNC_ROW) >= 0;
    const ControlResponse r = control_response(combine_id(area_id(), "dblsync"), rect, Sense::Click);
    const Painter painter = ui_painter(ui);
    if (synced)
        painter.draw_list->AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1),
                                         im_color(with_alpha(theme[ACCENT_2], 120)), 4.0f);
    else if (r.hovered)
        painter.draw_list->AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1),
                                         im_color(with_alpha(theme[EDGES], 80)), 4.0f);
    painter_fit_text(painter, rect.cx(), rect.cy(), {1, 1}, synced ? "DELAY \u00b7 SYNC" : "DELAY \u00b7 MS",
                     SYNC_FONT, synced ? Rgba{0, 0, 0, 255} : theme[TEXT_DIM]);
    if (r.hovered)
        state.hint =
            "Click to switch all double delays between milliseconds and note values (1/64, 1/32T\u2026). "
            "Right-click one box to switch just that voice.";
    if (r.clicked) {
        // One step before the loop, so a single undo brings back the delays of all doubles.
        push_undo_step(state);
        for (std::size_t row = FIRST_DOUBLE_SYNC_ROW; row < FIRST_DOUBLE_SYNC_ROW + DOUBLE_COUNT; ++row)
            set_time_sync(state, row, synced ? -1 : DELAY_SYNC_DIVISION);
    }
}

void doubler_row_headers(const Ui& ui, EditorState& state, const TableColumns& c, float y,
                         const Theme& theme) {
    const Painter painter = ui_painter(ui);
    const auto label = [&](float x, float w, std::string_view text) {
        painter_fit_text(painter, x + w / 2, y + HEADER_H / 2, {1, 1}, text, HEADER_FONT, theme[TEXT_DIM]);
    };
    label(c.on, ON_W, "ON/OFF");
    for (std::size_t k = 0; k < VALUE_COLUMNS.size(); ++k) {
        // The delay column's title is itself a switch, so it is drawn by its own function in place
        // of a plain label.
        if (VALUE_COLUMNS[k].base == "vdel")
            delay_sync_switch(ui, state, {c.values[k], y, c.values[k] + VALUE_COLUMNS[k].width, y + HEADER_H},
                              theme);
        else
            label(c.values[k], VALUE_COLUMNS[k].width, VALUE_COLUMNS[k].title);
    }
    label(c.low, CUT_W, "LOW CUT");
    label(c.high, CUT_W, "HIGH CUT");
}

void on_cell(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t n, const ControlRect& rect,
             const Theme& theme) {
    const auto on = find_numbered_param(state, "von", n);
    if (!on) return;
    // Read before the click is handled; the look, the hint and the new value all depend on this
    // state, so a click sets the opposite of what was drawn.
    const bool lit = param_switch_on(*on);
    const ControlResponse r = control_response(
        combine_id(combine_id(area_id(), "dblon"), static_cast<std::int32_t>(n)), rect, Sense::Click);
    midi_learn_button(ui, state, *on, r, rect);
    const Rgba colour = double_colour(n);
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const Rgba fill = lit ? colour : (r.hovered ? theme[HOVER] : theme[PANELS_RAISED]);
    dl.AddRectFilled(v2(rect.x0 + 1, rect.y0 + 1), v2(rect.x1 - 1, rect.y1 - 1), im_color(fill), 12.0f);
    // The selected double gets an outline twice as thick in the text colour, which stands out
    // whether the button is filled or not.
    if (n == state.selected_double)
        dl.AddRect(v2(rect.x0 + 1, rect.y0 + 1), v2(rect.x1 - 1, rect.y1 - 1), im_color(theme[TEXT]), 12.0f,
                   0, 2.0f);
    else
        dl.AddRect(v2(rect.x0 + 1, rect.y0 + 1), v2(rect.x1 - 1, rect.y1 - 1), im_color(colour), 12.0f, 0,
                   1.0f);
    painter_fit_text_owned(painter, rect.cx(), rect.cy(), {1, 1},
                           fmt::format("{} {}", n + 1, lit ? "ON" : "OFF"), CELL_FONT,
                           lit ? theme[SCREENS] : theme[TEXT]);
    if (r.hovered) state.hint = fmt::format("Double voice {}: click to turn {}", n + 1, lit ? "off" : "on");
    if (r.clicked) {
        // Switching a double also selects it, so the stage and the map mark the same one.
        state.selected_double = static_cast<std::uint8_t>(n);
        push_undo_step(state);
        set_param_normalized(setter, *on, lit ? 0.0f : 1.0f);
    }
}

void lock_cell(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t n, const ControlRect& rect,
               const Theme& theme) {
    const auto lock = find_numbered_param(state, "vlock", n);
    if (!lock) return;
    const bool locked = param_switch_on(*lock);
    // The response is shared: the click toggles the lock here, and the same response goes to
    // midi_learn_button, so both act on one hit area. The double's index in the id keeps the rows
    // apart.
    const ControlResponse r = control_response(
        combine_id(combine_id(area_id(), "dbllock"), static_cast<std::int32_t>(n)), rect, Sense::Click);
    midi_learn_button(ui, state, *lock, r, rect);
    const Painter painter = ui_painter(ui);
    const Rgba fill =
        locked ? with_alpha(theme[HIGHLIGHT], 70) : (r.hovered ? theme[HOVER] : theme[PANELS_RAISED]);
    painter.draw_list->AddRectFilled(v2(rect.x0 + 1, rect.y0 + 1), v2(rect.x1 - 1, rect.y1 - 1),
                                     im_color(fill), 5.0f);
    draw_lock_glyph(painter, rect.cx(), rect.cy(), locked ? theme[HIGHLIGHT] : theme[TEXT_DIM]);
    if (r.hovered)
        state.hint =
            fmt::format("Lock double {}: MIRROR L/R leaves it alone and it does not move its partner ({})",
                        n + 1, locked ? "locked" : "unlocked");
    if (r.clicked) set_param_normalized(setter, *lock, locked ? 0.0f : 1.0f);
}

void value_at(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id, float x, float y,
              float width, Rgba colour) {
    const auto p = find_param(state, id);
    if (!p) return;
    // The drag controls take no rectangle, so they are placed by moving ImGui's cursor first.
    ImGui::SetCursorScreenPos(v2(x, y));
    // Whole-number parameters get the integer control. Either control is given the setter and
    // makes its own changes, so what it returns is not needed.
    if (p->kind() == fw::ParamKind::Int)
        (void)int_vertical_drag_value(ui, setter, state, *p, width, colour);
    else
        (void)vertical_drag_value(ui, setter, state, *p, width, colour);
}

void slope_button(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id,
                  std::string_view cut, const ControlRect& rect, const Theme& theme) {
    const auto slope = find_param(state, id);
    if (!slope) return;
    // The clamped value is also the index into SLOPE_NAMES, so it must stay within 0 to 3. It is
    // unmodulated, which makes a click step on from the value the user set.
    const auto value =
        static_cast<std::size_t>(std::clamp(std::lround(slope->param->unmodulated_plain()), 0L, 3L));
    const ControlResponse r =
        button_at(ui, rect, fmt::format("{}/oct", SLOPE_NAMES[value]), value > 0, theme[ACCENT_1]);
    midi_learn_button(ui, state, *slope, r, rect);
    if (r.hovered)
        state.hint = fmt::format(
            "{} slope: {} per octave. Click = next slope (6, 12, 24, 48 dB per octave) \u00b7 right-click = "
            "menu",
            cut, SLOPE_NAMES[value]);
    if (r.clicked) {
        push_undo_step(state);
        // Steps to the next slope and wraps round: 12 dB (1) goes to 24 dB (2), and 48 dB (3) goes
        // back to 6 dB (0).
        set_param_plain(setter, *slope, static_cast<float>((value + 1) % 4));
    }
}

void double_voice_row(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t n,
                      const TableColumns& c, float y, const Theme& theme) {
    on_cell(ui, setter, state, n, {c.on, y, c.on + ON_W, y + ROW_H}, theme);
    lock_cell(ui, setter, state, n, {c.lock, y, c.lock + LOCK_W, y + ROW_H}, theme);
    // Ids are built from the column's base and the double's number from 1: the delay of n = 0 is
    // vdel_1.
    for (std::size_t k = 0; k < VALUE_COLUMNS.size(); ++k)
        value_at(ui, setter, state, fmt::format("{}_{}", VALUE_COLUMNS[k].base, n + 1), c.values[k], y,
                 VALUE_COLUMNS[k].width, double_colour(n));
    // The last two columns do not belong to the row's double. They hold the settings of the one
    // filter for all doubles, spread over the rows: frequency in the first, slope in the second,
    // resonance in the third.
    switch (n) {
        case 0:
            value_at(ui, setter, state, "dbllc", c.low, y, CUT_W, theme[ACCENT_1]);
            value_at(ui, setter, state, "dblhc", c.high, y, CUT_W, theme[ACCENT_1]);
            break;
        case 1:
            slope_button(ui, setter, state, "dbllcs", "Low cut", {c.low, y, c.low + CUT_W, y + ROW_H}, theme);
            slope_button(ui, setter, state, "dblhcs", "High cut", {c.high, y, c.high + CUT_W, y + ROW_H},
                         theme);
            break;
        case 2:
            value_at(ui, setter, state, "dbllcr", c.low, y, CUT_W, theme[ACCENT_3]);
            value_at(ui, setter, state, "dblhcr", c.high, y, CUT_W, theme[ACCENT_3]);
            break;
        default:
            break;
    }
}

float doubler_rows(const Ui& ui, HostSetter& setter, EditorState& state, float left, float top) {
    const Theme theme = current_palette();
    const TableColumns c = table_columns(left);
    doubler_row_headers(ui, state, c, top, theme);
    float y = top + HEADER_H + ROW_GAP;
    for (std::size_t n = 0; n < DOUBLE_COUNT; ++n) {
        double_voice_row(ui, setter, state, n, c, y, theme);
        y += ROW_H + ROW_GAP;
    }
    // The gap after the last row is included. From top = 208 with four doubles, the first row
    // starts at 227 and this returns 227 + 4 * 29 = 343.
    return y;
}

}  // namespace

// [SECTION] The tab

Rgba double_colour(std::size_t n) {
    // An index past the end takes the last colour rather than reading outside the array.
    return current_palette()[DOUBLE_SLOTS[std::min(n, DOUBLE_COUNT - 1)]];
}

// Turns the parameters of each double into a voice for the stage, in order, so a voice's place in
// the list is also its double's index. stage_panel relies on this when it uses the gesture's index
// to find the parameters.
std::vector<StageVoice> double_stage_voices(const EditorState& state) {
    std::vector<StageVoice> voices;
    const bool moving = param_modulated_plain(state, "dmotion") > 0.0f;
    for (std::size_t n = 0; n < DOUBLE_COUNT; ++n) {
        // A parameter that is not found counts as 0, which makes its double off, centred and in
        // front.
        const auto value = [&](std::string_view base) {
            const auto p = find_numbered_param(state, base, n);
            return p ? p->param->plain_value() : 0.0f;
        };
        // Size follows gain over a span of 30 dB: -24 dB gives 0, -9 dB gives 0.5, and +6 dB or
        // more gives 1.
        StageVoice v{.label = fmt::format("{}", n + 1),
                     .size = std::clamp((value("vgain") + 24.0f) / 30.0f, 0.0f, 1.0f),
                     .colour = double_colour(n),
                     .on = value("von") > 0.5f};
        // The motion index is passed only while the motion runs, and the first double's is 7.
        // Otherwise the voice has no motion slot and is placed from its own values.
        place_stage_voice(v, state, moving ? std::optional{MOTION_FIRST_DOUBLE + n} : std::nullopt,
                          value("vpan"), value("vback") > 0.5f, value("vfb"), value("vz"));
        voices.push_back(std::move(v));
    }
    return voices;
}

void doubler_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area) {
    // Must stay ahead of the panels, so that they read the parameters after the rule has been
    // applied.
    doubler_follow_rule(setter, state);
    const float left = area.x0, top = area.y0;
    // Three equal panels with two gaps: a width of 924 gives 300 each, starting at 0, 312 and 624.
    const float c = (area.width() - 2 * PANEL_GAP) / 3;
    stage_panel(ui, setter, state, {left, top, left + c, top + PANEL_H});
    map_panel(ui, setter, state, {left + c + PANEL_GAP, top, left + 2 * c + PANEL_GAP, top + PANEL_H});
    tone_panel(ui, setter, state,
               {left + 2 * c + 2 * PANEL_GAP, top, left + 3 * c + 2 * PANEL_GAP, top + PANEL_H});
    const float bottom = doubler_rows(ui, setter, state, left, top + TABLE_TOP);
    // The items are placed by position: the layout gets the whole tab as one item.
    ImGui::SetCursorScreenPos(v2(left, top));
    // The height claimed is where the table ended, not the height of the area passed in, so it
    // grows with the rows.
    ImGui::Dummy(v2(area.width(), bottom - top));
}

}  // namespace keld
