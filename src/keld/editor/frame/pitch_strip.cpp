// The pitch strip, drawn in this order each frame:
//   [SECTION] Tuner: frame, key, tempo button, note, cents bar, confidence, history graph, legend
//   [SECTION] Compact assistant: open button, live dot, chat log or hover card, request row, chips
#include "keld/editor/frame/pitch_strip.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "keld/dsp/float_convert.h"
#include "keld/editor/assistant/assist_chain_build.h"
#include "keld/editor/assistant/assist_request.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/pitch_strip_model.h"
#include "keld/editor/core/pitch_strip_range.h"
#include "keld/editor/core/text_wrap.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/frame/tempo_button.h"
#include "keld/editor/panels/vocal_bus.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/learnable.h"
#include "keld/editor/visuals/plot_painters.h"

namespace keld {
namespace {

constexpr std::string_view OPEN_ASSIST_HINT =
    "Open KELD ASSIST in its own big panel: chat, LISTEN & DIAGNOSE, COACH ME, and the list of what it "
    "changed.";
// layout_log_line puts this in front of a request before measuring it, so the mark counts toward
// the wrapping and the height.
constexpr std::string_view USER_MARK = "\u203A ";

constexpr std::uint8_t SCAN_LINE_ALPHA = 6;
constexpr std::uint8_t OPEN_OUTLINE_ALPHA = 160;
constexpr std::uint8_t LIVE_GLOW_ALPHA = 50;
constexpr std::uint8_t LOG_TRACK_ALPHA = 120;
constexpr std::uint8_t LOG_THUMB_ALPHA = 150;
constexpr std::uint8_t STRIP_CARD_OUTLINE_ALPHA = 120;
// Goes through shaded, which scales alpha too, so the outline turns both darker and more
// transparent.
constexpr float CHIP_OUTLINE_SHADE = 0.7f;
constexpr float INPUT_TRACE_SHADE = 0.7f;
constexpr float LOG_THUMB_MIN = 12.0f;
// A stalled frame counts as at most this long when the graph's window is updated: after a
// two-second pause draw_history passes 0.1 s, not 2 s.
constexpr float MAX_FRAME_STEP_S = 0.1f;
// The graph's window: at least 3 semitones either side, at most 14, 1.5 of room.
constexpr float VIEW_MIN_HALF = 3.0f, VIEW_MAX_HALF = 14.0f, VIEW_PAD = 1.5f;
// Halves are exact in binary floating point, so the shrink from 13 lands on 9.5 exactly, after at
// most seven steps of 0.5.
constexpr float CARD_HELP_START = 13.0f, CARD_HELP_MIN = 9.5f, CARD_HELP_STEP = 0.5f;

// All four channels times `f`, rounded and held to 0..255 (a slot "x 0.7").
Rgba shaded(Rgba c, float f) noexcept {
    // Alpha is scaled like the colour channels: at 0.7 a channel of 200 becomes 140. The clamp
    // works on long, the type lround returns, before the value is narrowed to a byte, so a factor
    // above 1 saturates at 255 instead of wrapping round.
    const auto ch = [f](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(static_cast<float>(v) * f), 0L, 255L));
    };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// A font of the editor's set at a size, with ImGui's own font standing in before the set exists.
struct TextFont {
    ImFont* font = nullptr;
    float pixels = 0.0f;
};
// Gives measuring and painting the same font and size. The size includes the editor's font scale,
// so 12 points at a scale of 1.5 come back as 18 pixels, ready for both the wrapper and AddText.
TextFont text_font(const Ui& ui, const FitFont& f) {
    ImFont* font = editor_font(ui.fonts, f.size, f.family == FontFamily::Monospace).font;
    return {font != nullptr ? font : ImGui::GetFont(), f.size * ui.fonts.font_scale};
}

// Rows are stacked at exactly the font's pixel size with no extra leading, the same step
// paint_wrapped takes. If one changes without the other, the log's offsets, its scroll range and
// the fit of the help card no longer match what is painted. Three rows at 12 pixels give 36.
float wrapped_height(const Ui& ui, std::string_view text, const FitFont& f, float wrap) {
    const TextFont t = text_font(ui, f);
    return static_cast<float>(wrap_at_spaces(*t.font, t.pixels, text, wrap).size()) * t.pixels;
}

// Only lines wholly inside `clip` are drawn: a scrolled log shows no half line at its edges.
void paint_wrapped(const Ui& ui, ImDrawList& dl, float x, float y, std::string_view text, const FitFont& f,
                   Rgba color, float wrap, const ControlRect& clip) {
    if (text.empty()) return;
    constexpr float SLACK = 0.5f;  // points a line may stand over the edge, for rounding
    const TextFont t = text_font(ui, f);
    const ImVec4 clip4(clip.x0, clip.y0, clip.x1, clip.y1);
    float top = y;
    for (const std::string_view line : wrap_at_spaces(*t.font, t.pixels, text, wrap)) {
        // With a clip from 100 to 130 and 12-pixel rows starting at 100, the rows at 100 and 112
        // are drawn; the one at 124 would end at 136, past 130.5, and is left out.
        if (top >= clip.y0 - SLACK && top + t.pixels <= clip.y1 + SLACK && !line.empty())
            dl.AddText(t.font, t.pixels, v2(x, top), im_color(color), line.data(), line.data() + line.size(),
                       0.0f, &clip4);
        // Skipped and blank rows take up their height too, so the rows that are drawn keep their
        // places while the log scrolls.
        top += t.pixels;
    }
}

// Goes by the unmodulated value, with 0.5 as the line between off and on. An id that is not in the
// list counts as off.
bool instance_switch_on(const EditorState& state, std::string_view id) {
    const auto p = state.param_list.find(id);
    return p && p->param->unmodulated_plain() >= 0.5f;
}

// One frame's copy of the detector's values. The defaults stand for silence: read_tuner returns
// them when there is no shared state, and the tuner then draws as unvoiced with an empty
// confidence bar.
struct TunerReading {
    bool voiced = false;
    float input = 0.0f, tuned = 0.0f, confidence = 0.0f;
    bool following = false;
};

// The loads are relaxed and separate, so the fields may stem from neighbouring updates of the
// writer. They are used for display alone; do not rely on them to order other memory.
TunerReading read_tuner(const EditorState& state) {
    if (!state.shared) return {};
    const SharedState& sh = *state.shared;
    constexpr auto relaxed = std::memory_order_relaxed;
    return {.voiced = sh.status_flags[1].load(relaxed) != 0,
            .input = sh.tuner_pitch.load(relaxed),
            .tuned = sh.tuner_second.load(relaxed),
            .confidence = sh.pitch_confidence.load(relaxed),
            .following = sh.followed_lead.load(relaxed) > 0};
}

// [SECTION] Tuner

void draw_cents_bar(const Painter& painter, const Theme& theme, ImVec2 p, bool voiced, float cents) {
    // The bar spans 150 points for 100 cents, from p.x + 140 to p.x + 290. Ticks and marker both
    // rest on that scale of 1.5 points per cent, so a new width has to change all of them
    // together.
    ImDrawList& dl = *painter.draw_list;
    const float left = p.x + 140, right = p.x + 290, top = p.y + 18, bottom = p.y + 36;
    dl.AddRectFilled(v2(left, top), v2(right, bottom), im_color(theme[METER_TRACK]), 4.0f);
    // Eleven ticks 15 points apart stand for steps of 10 cents. Tick 5 is the in-tune centre and
    // fills the bar's 18 points; the two ends are 12 tall and the rest 6.
    for (int i = 0; i <= 10; ++i) {
        const float x = left + 15.0f * static_cast<float>(i);
        const float tall = i == 5 ? 18.0f : (i == 0 || i == 10) ? 12.0f : 6.0f;
        dl.AddRectFilled(v2(x, bottom - tall), v2(x + 1, bottom), im_color(theme[i == 5 ? ACCENT_1 : EDGES]));
    }
    // p.x + 215 is the middle of the bar, so -50 cents falls on 140, 0 on 215 and +20 on 245. The
    // marker stays on the bar for cents within -50 to +50. Without a voiced pitch there is no
    // marker, since a centred one would read as perfectly in tune.
    if (voiced) {
        const float x = p.x + 215 + 1.5f * cents;
        dl.AddRectFilled(v2(x - 1.5f, p.y + 15), v2(x + 1.5f, p.y + 39), im_color(theme[ACCENT_2]));
    }
    const FitFont caption{FontFamily::Monospace, 9.0f};
    painter_fit_text(painter, left, p.y + 45, {0, 1}, "-50", caption, theme[TEXT_DIM]);
    painter_fit_text(painter, right, p.y + 45, {2, 1}, "+50", caption, theme[TEXT_DIM]);
}

// Copies the samples into two series, repairs them, fits one window around both and paints both
// through it. The caller pushes the current frame's sample first, so the newest point is already
// included.
void draw_history(const Painter& painter, const Theme& theme, EditorState& state, const ControlRect& graph) {
    painter.draw_list->AddRect(v2(graph.x0, graph.y0), v2(graph.x1, graph.y1), im_color(theme[METER_TRACK]),
                               4.0f, 0, 1.0f);
    const std::size_t n = state.pitch_history.size();
    std::vector<float> tuned(n), input(n);
    // NaN holds the place of an unvoiced frame. Dropping such frames instead would pull later
    // samples to the left and put the two traces out of step with time.
    constexpr float none = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t i = 0; i < n; ++i) {
        const PitchSample& s = state.pitch_history[i];
        tuned[i] = s.voiced ? s.tuned : none;
        input[i] = s.voiced ? s.input : none;
    }
    // The repair runs on each series before the window is fitted, so the window and the traces
    // work from the same values and a corrected jump does not stretch the view.
    tuned = fix_octave_jumps(tuned);
    input = fix_octave_jumps(input);
    // Joined only to fit the window: one shared range keeps the distance between sung and tuned
    // pitch true on screen.
    std::vector<float> both = tuned;
    both.insert(both.end(), input.begin(), input.end());
    const bool any = std::ranges::any_of(both, drawable_pitch);
    if (!any) return;  // the window holds still while nothing is sung
    const float dt = std::clamp(ImGui::GetIO().DeltaTime, 0.0f, MAX_FRAME_STEP_S);
    // pitch_range lives in the editor state, so the window carries over from one frame to the
    // next, and dt tells how much time has passed since.
    const PitchWindow view =
        pitch_view_range(state.pitch_range, both, dt, VIEW_MIN_HALF, VIEW_MAX_HALF, VIEW_PAD);
    // One layout built from n serves both traces, so sample i has the same horizontal place in
    // each.
    const TraceLayout layout = strip_trace_layout({graph.x0, graph.y0, graph.x1, graph.y1}, n);
    // The tuned trace goes first; the thinner input trace is painted over it and stays visible
    // where the two meet.
    draw_pitch_trace(painter, tuned, layout, view.centre, view.half, theme[ACCENT_1], 2.0f);
    draw_pitch_trace(painter, input, layout, view.centre, view.half,
                     shaded(theme[ACCENT_2], INPUT_TRACE_SHADE), 1.2f);
}

// Paints the panel for the whole strip, then the tuner's own items relative to `p`. ImGui paints
// in call order, so the backgrounds have to come first and the legend, which lies inside the
// graph's area, last.
void draw_tuner(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& r, ImVec2 p) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    draw_raised_panel(painter, r, theme[PANELS], 14);
    dl.AddRectFilled(v2(r.x0 + 10, r.y0 + 10), v2(r.x1 - 10, r.y1 - 10), im_color(theme[SCREENS]), 10.0f);
    // At an alpha of 6 out of 255 the lines are barely visible. In a strip 156 points high they
    // run from 12 to below 146 in steps of 3, which makes 45 lines.
    const ImU32 scan = im_color(with_alpha(theme[ACCENT_1], SCAN_LINE_ALPHA));
    for (float y = r.y0 + 12; y < r.y1 - 10; y += 3)
        dl.AddLine(v2(r.x0 + 14, y), v2(r.x1 - 14, y), scan, 1.0f);

    // Read once and reused below, so the note, the cents, the confidence and the stored sample
    // describe the same reading.
    const TunerReading t = read_tuner(state);
    painter_fit_text(painter, p.x, p.y, {0, 0}, "PITCH", {FontFamily::Proportional, 10.0f}, theme[TEXT_DIM]);
    // Right-aligned at p.x + 300 with a width of 64, the key text starts no further left than 236,
    // four points clear of the vocal bus box that ends at 232.
    draw_fit_text_owned(painter, p.x + 300, p.y + 6, {2, 1}, strip_key_text(state, t.following),
                        {FontFamily::Monospace, 11.0f}, theme[ACCENT_2], 64.0f);
    tempo_button(ui, setter, state, {p.x + 44, p.y - 2, p.x + 162, p.y + 14});
    vocal_bus_menu(ui, setter, state, {p.x + 166, p.y - 2, p.x + 232, p.y + 14});

    // The note is shown whether or not t_on is on; the switch changes just its colour, from dim to
    // Accent 2.
    draw_glow_text(painter, p.x + 6, p.y + 38, {0, 1}, note_readout(t.voiced, t.input, t.tuned),
                   {FontFamily::Monospace, 40.0f},
                   theme[instance_switch_on(state, "t_on") ? ACCENT_2 : TEXT_DIM]);
    // Worked out once for both the text readout and the marker, so the two cannot disagree.
    const float cents = cents_off(t.voiced, t.input, t.tuned);
    draw_fit_text_owned(painter, p.x + 8, p.y + 68, {0, 1}, cents_readout(t.voiced, cents),
                        {FontFamily::Monospace, 12.0f}, theme[TEXT], 130.0f);
    draw_cents_bar(painter, theme, p, t.voiced, cents);

    // One sample goes in per drawn frame, so the graph's time axis counts frames, not seconds.
    // Unvoiced frames are stored as well and become the gaps in the traces.
    push_pitch_sample(state.pitch_history, {t.input, t.tuned, t.voiced});

    painter_fit_text(painter, p.x + 168, p.y + 67, {2, 1}, "CONF", {FontFamily::Proportional, 8.5f},
                     theme[TEXT_DIM]);
    dl.AddRectFilled(v2(p.x + 172, p.y + 64), v2(p.x + 290, p.y + 70), im_color(theme[METER_TRACK]), 3.0f);
    // Holding the value to 0..1 keeps the fill inside its 118-point track: 0.5 ends at p.x + 231.
    // At zero the fill is skipped altogether.
    const float c = clamp01(t.confidence);
    if (c > 0.0f)
        dl.AddRectFilled(v2(p.x + 172, p.y + 64), v2(p.x + 172 + 118 * c, p.y + 70),
                         im_color(confidence_color(theme, c)), 3.0f);

    // In a strip 156 points high, `p` lies 20 below the top, so the graph runs from 100 to 136 and
    // is 36 points tall.
    draw_history(painter, theme, state, {p.x, p.y + 80, p.x + 300, r.y1 - 20});

    const FitFont legend{FontFamily::Proportional, 9.5f};
    dl.AddCircleFilled(v2(p.x + 10, r.y1 - 31), 3.0f, im_color(theme[ACCENT_2]));
    draw_fit_text(painter, p.x + 17, r.y1 - 26, {0, 2}, "input", legend, theme[TEXT_DIM], 32.0f);
    dl.AddCircleFilled(v2(p.x + 56, r.y1 - 31), 3.0f, im_color(theme[ACCENT_1]));
    painter_fit_text(painter, p.x + 63, r.y1 - 26, {0, 2}, "tuned", legend, theme[TEXT_DIM]);
}

// [SECTION] Compact assistant

void open_assist_button(const Ui& ui, EditorState& state, const ControlRect& b) {
    const Theme theme = current_palette();
    // The response is wrapped by learnable_control before use, like the chips below, so the button
    // takes part in learning under its caption.
    const ControlResponse r = learnable_control(
        ui, control_response(combine_id(area_id(), "open_assist"), b, Sense::Click), "KELD ASSIST");
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(v2(b.x0, b.y0), v2(b.x1, b.y1), im_color(theme[r.hovered ? HOVER : PANELS_RAISED]),
                     8.0f);
    dl.AddRect(v2(b.x0, b.y0), v2(b.x1, b.y1), im_color(with_alpha(theme[ACCENT_1], OPEN_OUTLINE_ALPHA)),
               8.0f, 0, 1.0f);
    painter_fit_text(ui_painter(ui), b.x0 + 8, b.cy(), {0, 1}, "KELD ASSIST  \u00B7 OPEN",
                     {FontFamily::Proportional, 10.0f}, theme[ACCENT_1]);
    if (r.hovered) state.hint = OPEN_ASSIST_HINT;
    if (!r.clicked) return;
    // Opening ASSIST closes the listed pages first, because resolve_pages makes ASSIST give way to
    // them and would otherwise shut it again. MODULATION is not in the list: ASSIST does not give
    // way to it. A click that closes ASSIST leaves the other pages alone.
    if (!state.assist_open)
        for (bool EditorState::*page :
             {&EditorState::history_open, &EditorState::mixer_open, &EditorState::macros_open,
              &EditorState::presets_open, &EditorState::settings_open, &EditorState::perform_open,
              &EditorState::match_open})
            state.*page = false;
    state.assist_open = !state.assist_open;
}

// Lays out the whole log each frame, then applies scrolling in a fixed order: new lines, wheel,
// bar drag, clamp. Painting comes after the clamp, so the rows use the settled position.
void chat_log(const Ui& ui, EditorState& state, const ControlRect& l, float right) {
    // The text starts 2 points in and so ends 8 points before the log's right edge, where the
    // scroll bar's grab area begins.
    const float wrap = l.width() - 10;
    std::vector<LogLineLayout> lines;
    lines.reserve(state.assist_log.size());
    std::vector<float> heights;
    heights.reserve(state.assist_log.size());
    for (const AssistLine& line : state.assist_log) {
        lines.push_back(layout_log_line(ui, line, wrap));
        heights.push_back(lines.back().height);
    }
    // Offsets, heights and lines run in parallel: entry k of each belongs to the same chat line.
    const std::vector<float> offsets = log_line_offsets(heights);
    // The total is the last line's offset plus its height. An empty log has no last entry to read,
    // so it is set to 0 separately.
    const float content = lines.empty() ? 0.0f : offsets.back() + heights.back();
    const float visible = l.height();
    const float overflow = std::max(content - visible, 0.0f);

    // Comes before the wheel and the drag, so this frame's user input is added to whatever
    // position it leaves.
    follow_new_log_lines(state.assist_log, state.assist_log_seen, state.assist_log_scroll, offsets);
    if (control_response(combine_id(area_id(), "keld_log"), l, Sense::Hover).hovered)
        state.assist_log_scroll -= wheel_points();

    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    if (overflow > 0.0f) {
        // The grab area is 11 points wide around a track of 5, which makes the thin bar easier to
        // catch.
        const ControlRect hit{right - 8, l.y0, right + 3, l.y1};
        const ControlResponse bar =
            control_response(combine_id(area_id(), "keld_bar"), hit, Sense::ClickAndDrag);
        dl.AddRectFilled(v2(right - 5, l.y0), v2(right, l.y1),
                         im_color(with_alpha(theme[METER_TRACK], LOG_TRACK_ALPHA)), 2.0f);
        // The thumb is to the track as the visible part is to the content. With 40 visible of 100,
        // the thumb is 16, the travel 24 and the overflow 60, so dragging by 1 point scrolls 2.5.
        // The 12-point minimum takes over once the content passes about 133.
        const float thumb = std::max(visible * visible / content, LOG_THUMB_MIN);
        const float travel = visible - thumb;
        // The lower limit of 1 keeps the division valid when the thumb fills nearly the whole
        // track.
        if (bar.dragged) state.assist_log_scroll += bar.dy * overflow / std::max(travel, 1.0f);
        // The stored position may still be out of range here, since the final clamp follows below,
        // so the ratio is clamped by itself. Dividing by overflow relies on the surrounding test
        // that it is above zero.
        const float top = l.y0 + travel * std::clamp(state.assist_log_scroll / overflow, 0.0f, 1.0f);
        const Rgba thumb_color =
            bar.hovered || bar.dragged ? theme[ACCENT_1] : with_alpha(theme[ACCENT_1], LOG_THUMB_ALPHA);
        dl.AddRectFilled(v2(right - 5, top), v2(right, top + thumb), im_color(thumb_color), 2.0f);
    }
    // Stands outside the branch on purpose of the short log: when everything fits, overflow is 0
    // and an old scroll position goes back to 0.
    state.assist_log_scroll = std::clamp(state.assist_log_scroll, 0.0f, overflow);

    dl.PushClipRect(v2(l.x0, l.y0), v2(l.x1, l.y1), true);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const float top = l.y0 + offsets[k] - state.assist_log_scroll;
        // Drops lines wholly outside the view before any wrapping is done for them. A line partly
        // in view passes, and paint_wrapped then picks its whole rows.
        if (top > l.y1 || top + lines[k].height < l.y0) continue;
        draw_log_line(ui, l.x0 + 2, top, lines[k], l);
    }
    dl.PopClipRect();
}

void hover_card(const Ui& ui, const HoverHelp& card, const ControlRect& c) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(c.x0, c.y0), v2(c.x1, c.y1), im_color(theme[SCREENS]), 6.0f);
    dl.AddRect(v2(c.x0, c.y0), v2(c.x1, c.y1),
               im_color(with_alpha(theme[ACCENT_1], STRIP_CARD_OUTLINE_ALPHA)), 6.0f, 0, 1.0f);
    std::string title = card.title;
    // Raises ASCII letters alone. Bytes of multi-byte UTF-8 characters fall outside a to z and
    // pass unchanged, so such characters stay intact.
    std::ranges::transform(title, title.begin(),
                           [](char ch) { return ch >= 'a' && ch <= 'z' ? char(ch - 32) : ch; });
    const FitRect t = painter_fit_text_owned(painter, c.x0 + 10, c.y0 + 8, {0, 0}, std::move(title),
                                             {FontFamily::Proportional, 13.0f}, theme[ACCENT_1]);
    // The value follows the title by its measured width: 10 points of margin, the title, then a
    // gap of 8, hence the 18.
    painter_fit_text(painter, c.x0 + (t.max_x - t.min_x) + 18, c.y0 + 8, {0, 0}, card.value,
                     {FontFamily::Monospace, 13.0f}, theme[ACCENT_2]);

    // The help shrinks in half-point steps until it fits above the hint, down to 9.5 points.
    const float wrap = c.width() - 20;
    // The 52 points are 30 above the help for the title row and 22 below it for the usage line. A
    // card 98 points high leaves 46; at a font scale of 1, four rows at 13 need 52 and shrink to
    // 11.5, which needs exactly 46.
    const float room = std::max(c.height() - 52, 20.0f);
    FitFont help{FontFamily::Proportional, CARD_HELP_START};
    // The text is wrapped anew at each size, as smaller type may also need fewer rows. The loop
    // stops at the minimum even if the help is still too tall.
    while (help.size > CARD_HELP_MIN && wrapped_height(ui, card.help, help, wrap) > room)
        help.size -= CARD_HELP_STEP;
    const ControlRect inner{c.x0 + 1, c.y0 + 1, c.x1 - 1, c.y1 - 1};
    dl.PushClipRect(v2(inner.x0, inner.y0), v2(inner.x1, inner.y1), true);
    paint_wrapped(ui, dl, c.x0 + 10, c.y0 + 30, card.help, help, theme[TEXT], wrap, inner);
    dl.PopClipRect();
    painter_fit_text(painter, c.x0 + 10, c.y1 - 10, {0, 1}, card.usage, {FontFamily::Proportional, 10.5f},
                     theme[TEXT_DIM]);
}

// The text of the chip clicked this frame, if any.
std::optional<std::string_view> chips(const Ui& ui, float left, float right, float top, float bottom) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    // Each chip's id comes from its text on top of this base, so two chips with the same text
    // would share one id.
    const ImGuiID base = combine_id(area_id(), "chip");
    const std::size_t shown = chips_that_fit(left, right);
    float x = left;
    std::optional<std::string_view> clicked;
    for (std::size_t k = 0; k < shown; ++k) {
        const std::string_view text = ASSIST_CHIPS[k];
        const ControlRect rect{x, top, x + chip_width(text), bottom};
        const ControlResponse r =
            learnable_control(ui, control_response(combine_id(base, text), rect, Sense::Click), text);
        dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1),
                         im_color(theme[r.hovered ? HOVER : PANELS]), 10.0f);
        dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1),
                   im_color(shaded(theme[ACCENT_3], CHIP_OUTLINE_SHADE)), 10.0f, 0, 1.0f);
        painter_fit_text(painter, rect.cx(), rect.cy(), {1, 1}, text, {FontFamily::Proportional, 11.0f},
                         theme[TEXT]);
        // The click is handed back rather than acted on here, which leaves sending to
        // draw_assistant after the whole row has been drawn.
        if (r.clicked) clicked = text;
        x = rect.x1 + CHIP_GAP;
    }
    return clicked;
}

void draw_assistant(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& r, ImVec2 p) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // Divides the strip 16 points after the tuner's graph ends, at p.x + 300, and 14 before the
    // assistant begins.
    dl.AddLine(v2(p.x + 316, r.y0 + 22), v2(p.x + 316, r.y1 - 22), im_color(theme[METER_TRACK]), 1.0f);
    const float a = p.x + 332, e = r.x1 - 24;

    open_assist_button(ui, state, {p.x + 330, p.y - 3, p.x + 448, p.y + 14});
    const auto t = static_cast<float>(ImGui::GetTime());
    // The glow's radius swings between 6 and 8 points at 3 radians per second, about one pulse
    // every 2.1 seconds.
    dl.AddCircleFilled(v2(r.x1 - 38, p.y + 8), 7.0f + std::sin(3.0f * t),
                       im_color(with_alpha(theme[ACCENT_1], LIVE_GLOW_ALPHA)));
    dl.AddCircleFilled(v2(r.x1 - 38, p.y + 8), 4.5f, im_color(theme[ACCENT_1]));

    // The log gives its place to the hover card. hover_help_prev is tested here and again at the
    // end of the function, so exactly one of the two is drawn as long as nothing in between
    // changes it.
    if (!state.hover_help_prev) chat_log(ui, state, {a, p.y + 16, e, r.y1 - 80}, e);

    bool submit = false;
    assist_input_field(ui, state.assist_input, {a, r.y1 - 76, r.x1 - 96, r.y1 - 46}, submit);
    if (button_at(ui, {r.x1 - 88, r.y1 - 76, r.x1 - 24, r.y1 - 46}, "SEND", false, theme[ACCENT_1]).clicked)
        submit = true;
    // The request leaves the field whatever it holds; the dispatcher ignores a blank one.
    if (submit)
        assist_handle_request(state, setter, std::exchange(state.assist_input, {}), find_assist_chain);
    // A chip sends a copy of its own text and leaves a half-typed request in the field.
    if (const auto chip = chips(ui, a, e, r.y1 - 38, r.y1 - 20))
        assist_handle_request(state, setter, std::string(*chip), find_assist_chain);

    // Painted last because the card reaches down over the request row and the chips. Those
    // controls still run each frame underneath it.
    if (state.hover_help_prev) hover_card(ui, *state.hover_help_prev, {a, p.y + 16, e, r.y1 - 22});
}

}  // namespace

// Places a stock ImGui text field at an absolute position with its own font, size and colours, and
// puts back every piece of window state it changed. The pushes and pops must stay paired on all
// paths.
void assist_input_field(const Ui& ui, std::string& text, const ControlRect& rect, bool& submit,
                        const InputFieldLook& look) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const Theme theme = current_palette();
    const ImGuiID id = combine_id(area_id(), look.id);
    // Remembers across frames that Enter was pressed. The key derives from the field's id, so
    // fields with different ids do not take each other's focus.
    const ImGuiID refocus = combine_id(id, "refocus");
    ImGuiStorage& memory = toolkit_memory();

    const FontChoice choice =
        editor_font(ui.fonts, look.font.size, look.font.family == FontFamily::Monospace);
    if (choice.font != nullptr) ImGui::PushFont(choice.font);
    const float old_scale = window->FontWindowScale;
    const float points = look.font.size * ui.fonts.font_scale;
    // Has to follow PushFont, because GetFontSize reports the font now in use with the window's
    // scale included. Example: a font of 18 at an old scale of 0.5 measures 9; for 13 points the
    // new scale is 0.5 x 13 / 9, about 0.72, and 18 x 0.72 gives 13.
    if (ImGui::GetFontSize() > 0.0f) ImGui::SetWindowFontScale(old_scale * points / ImGui::GetFontSize());
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, v2(look.pad_x, look.pad_y));
    ImGui::PushStyleColor(ImGuiCol_Text, im_color(theme[TEXT]));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, im_color(theme[TEXT_DIM]));
    // Kept so that this absolutely placed field does not shift the layout of items that follow.
    const ImVec2 cursor = window->DC.CursorPos;
    ImGui::SetCursorScreenPos(v2(rect.x0, rect.y0));
    ImGui::SetNextItemWidth(rect.width());
    ImGui::PushOverrideID(id);
    if (memory.GetBool(refocus, false)) {
        // Acts on the next item submitted, so it must stand before the input field. The flag is
        // cleared at once; left set, it would pull the focus back every frame.
        ImGui::SetKeyboardFocusHere(0);
        memory.SetBool(refocus, false);
    }
    // Enter ends the edit: the request goes out and the field asks for the focus again.
    if (ImGui::InputTextWithHint("##field", look.hint.data(), &text, ImGuiInputTextFlags_EnterReturnsTrue)) {
        // The flag is raised but not lowered here, so the caller sets it to false beforehand.
        submit = true;
        memory.SetBool(refocus, true);
    }
    ImGui::PopID();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar();
    // The scale goes back to the saved value, not to 1, since the window may have had its own.
    ImGui::SetWindowFontScale(old_scale);
    if (choice.font != nullptr) ImGui::PopFont();
    window->DC.CursorPos = cursor;
}

LogLineLayout layout_log_line(const Ui& ui, const AssistLine& line, float wrap_width,
                              const LogLineFonts& fonts) {
    LogLineLayout out;
    if (line.from_user) {
        out.text = fmt::format("{}{}", USER_MARK, line.text);
        out.font = fonts.user;
        out.color = current_palette()[ACCENT_2];
    } else {
        out.text = line.text;
        out.font = fonts.reply;
        out.color = current_palette()[TEXT];
    }
    out.wrap_width = wrap_width;
    // Measured on the final text, mark included, with the font and width that are stored
    // alongside, so draw_log_line breaks the rows in the same places.
    out.height = wrapped_height(ui, out.text, out.font, wrap_width);
    return out;
}

void draw_log_line(const Ui& ui, float x, float top, const LogLineLayout& line, const ControlRect& clip) {
    paint_wrapped(ui, *ImGui::GetWindowDrawList(), x, top, line.text, line.font, line.color, line.wrap_width,
                  clip);
}

// Everything hangs off `p`, 24 points in and 20 down from the corner. The tuner must come first:
// it paints the background across the whole rectangle and would cover the assistant. The pushed id
// keeps the strip's controls apart from others in the window.
void pitch_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    ImGui::PushID("pitch_strip");
    const ImVec2 p = v2(rect.x0 + 24, rect.y0 + 20);
    draw_tuner(ui, setter, state, rect, p);
    draw_assistant(ui, setter, state, rect, p);
    ImGui::PopID();
}

}  // namespace keld
