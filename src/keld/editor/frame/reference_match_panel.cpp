/*
 * Draws a three-step panel for matching a vocal to a reference, with a comparison plot and the
 * Match EQ controls beside the steps. Each frame starts by fetching the reference and a pending
 * request flag; the step buttons then start or stop captures, switch parts and may raise that
 * flag. The match decision runs once after all of them, and the status text, the plot and the EQ
 * controls follow, so they draw from the state it leaves. The editor state carries everything that
 * lasts between frames, while the reference is held for the current frame.
 */
#include "keld/editor/frame/reference_match_panel.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <atomic>

#include <fmt/format.h>

#include "keld/editor/assistant/listen_run.h"
#include "keld/editor/assistant/reference_match.h"
#include "keld/editor/assistant/reference_match_model.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/live_capture.h"
#include "keld/editor/core/text_fit.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/child_area.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/help_texts.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/wrapped_text.h"
#include "keld/stages/take/take_recorder.h"

namespace keld {

namespace {

// Width of the left column's wrapped texts and of the status box. The box's text uses 344, which
// is this less 8 points of margin on either side.
constexpr float STEP_COLUMN = 360.0f;
// Ends flush with the two buttons of step 1: the second starts at 136 and is 150 wide, which makes
// 286.
constexpr float BAR_WIDTH = 286.0f;

constexpr std::string_view MATCH_INTRO =
    "Make your vocal sit like a record you love: ZT KELD compares the two and moves your tone, compression, "
    "reverb and width toward it.";
constexpr std::string_view OPEN_HINT =
    "Pick a WAV of the vocal you want to sound like. An acapella or vocal stem works best: a full song has "
    "the "
    "beat in it too. 16/24-bit or 32-bit float WAV.";
constexpr std::string_view SIDECHAIN_HINT =
    "Play a reference acapella on another track that is routed to ZT KELD's sidechain input in your DAW. ZT "
    "KELD listens for about 30 seconds of voice.";
constexpr std::string_view MATCH_LISTEN_HINT =
    "Press LISTEN, then play your vocal in your DAW. ZT KELD hears it through your whole chain, so the match "
    "starts from how you sound right now.";
constexpr std::string_view READY_HINT =
    "Moves your sound toward the reference: tone always, plus the parts switched on above. UNDO puts "
    "everything back.";
constexpr std::string_view NOT_READY_HINT =
    "First choose a reference (step 1) and let ZT KELD hear your vocal (step 2).";
constexpr std::string_view FLAT_HINT = "Sets every Match EQ band back to 0 dB.";
constexpr std::string_view FADER_HINT =
    "drag to fine-tune this Match EQ band \u00b7 double-click = type a value (d = 0 dB)";

// live_analysis holds one mode at a time as a byte, so the sidechain capture and the vocal capture
// cannot both be reported as running.
bool capturing(const EditorState& state, AnalysisMode mode) {
    return state.live_analysis == static_cast<std::uint8_t>(mode);
}

ControlResponse button(const Ui& ui, float x, float y, float w, float h, std::string_view caption,
                       bool selected, Rgba color) {
    return button_at(ui, ControlRect{x, y, x + w, y + h}, caption, selected, color);
}

// The capture's progress toward `full` seconds of voice, and the seconds heard.
void progress_bar(const Ui& ui, const EditorState& state, float x, float y, float full, Rgba fill) {
    // The fill stops at the full width while the label goes on showing the real seconds: with
    // `full` at 30, 15 s fills 143 of the 286 points, and 33 s fills the bar but reads 33 s.
    // `full` must be above zero.
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const float s = listen_seconds(state);
    dl.AddRectFilled(v2(x, y), v2(x + BAR_WIDTH, y + 8), im_color(theme[METER_TRACK]), 3.0f);
    dl.AddRectFilled(v2(x, y), v2(x + BAR_WIDTH * std::clamp(s / full, 0.0f, 1.0f), y + 8), im_color(fill),
                     3.0f);
    painter_fit_text_owned(painter, x + BAR_WIDTH + 8, y + 4, {0, 1}, fmt::format("{:.0f} s", s),
                           proportional_font(10), theme[TEXT_DIM]);
}

// Level j is drawn at the frequency curve_point_hz gives for j, so the levels passed in must be
// sampled at those same frequencies. The line is left open, not joined from end to start.
void curve(ImDrawList& dl, const ControlRect& plot, const std::array<float, CURVE_POINTS>& levels, Rgba color,
           float width) {
    std::array<ImVec2, CURVE_POINTS> points{};
    for (std::size_t j = 0; j < CURVE_POINTS; ++j)
        points[j] = v2(plot_x(plot, curve_point_hz(j)), plot_y(plot, levels[j]));
    dl.AddPolyline(points.data(), static_cast<int>(points.size()), im_color(color), 0, width);
}

// Paints the grid first, then the reference, the user's vocal and the Match EQ, so later curves
// lie on top. All go through plot_x and plot_y and therefore share one scale. A curve without data
// is left out, while the legend names all three regardless.
void comparison_plot(const Ui& ui, const EditorState& state, const ControlRect& plot,
                     const std::optional<MatchRef>& reference, float legend_y) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(plot.x0, plot.y0), v2(plot.x1, plot.y1), im_color(theme[SCREENS]), 8.0f);
    constexpr std::array<std::pair<float, std::string_view>, 3> FREQUENCIES{
        {{100.0f, "100"}, {1000.0f, "1k"}, {10000.0f, "10k"}}};
    for (const auto& [hz, label] : FREQUENCIES) {
        const float x = plot_x(plot, hz);
        dl.AddLine(v2(x, plot.y0 + 8), v2(x, plot.y1 - 16), im_color(with_alpha(theme[EDGES], 60)), 1.0f);
        painter_fit_text(painter, x, plot.y1 - 8, {1, 1}, label, proportional_font(9), theme[TEXT_DIM]);
    }
    constexpr std::array<std::pair<float, std::string_view>, 3> LEVELS{
        {{-12.0f, "-12"}, {0.0f, "+0"}, {12.0f, "+12"}}};
    for (const auto& [db, label] : LEVELS) {
        const float y = plot_y(plot, db);
        // The 0 dB line is drawn stronger than the others, alpha 90 against 40, as it is the level
        // the curves are read against.
        dl.AddLine(v2(plot.x0 + 30, y), v2(plot.x1 - 8, y),
                   im_color(with_alpha(theme[EDGES], db == 0.0f ? 90 : 40)), 1.0f);
        painter_fit_text(painter, plot.x0 + 8, y, {0, 1}, label, proportional_font(9), theme[TEXT_DIM]);
    }

    if (reference) curve(dl, plot, profile_curve_points(std::get<1>(*reference)), theme[ACCENT_3], 2.0f);
    // While the vocal is being captured, its running profile takes the place of the stored one, so
    // the curve follows the singing. If there is no running profile yet, the stored vocal stays on
    // show.
    const std::optional<Profile> live =
        capturing(state, AnalysisMode::ChainOutput) ? live_profile(state) : std::nullopt;
    if (const std::optional<Profile>& you = live ? live : state.my_vocal)
        curve(dl, plot, profile_curve_points(*you), theme[ACCENT_2], 1.6f);
    if (match_eq_curve_shown(state))
        curve(dl, plot, match_eq_curve_points(match_eq_heard_gains(state)), theme[ACCENT_1], 2.4f);

    constexpr std::array<std::pair<std::string_view, ThemeSlot>, 3> LEGEND{
        {{"REFERENCE", ACCENT_3}, {"YOU", ACCENT_2}, {"MATCH EQ", ACCENT_1}}};
    for (std::size_t k = 0; k < LEGEND.size(); ++k) {
        const float x = plot.x0 + 40 + 96 * static_cast<float>(k);
        const Rgba color = theme[LEGEND[k].second];
        dl.AddCircleFilled(v2(x, legend_y), 3.5f, im_color(color));
        painter_fit_text(painter, x + 8, legend_y, {0, 1}, LEGEND[k].first, proportional_font(10), color);
    }
}

// MATCH EQ: ON/OFF, FLAT, Match Amount and the band faders under the plot.
void match_eq_controls(const Ui& ui, HostSetter& setter, EditorState& state, const ReferenceMatchLayout& l,
                       const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float p = l.plot.x0, a = l.under_plot;
    // The result of find is used without a test here and for the ids below, so mt_on, mtamt and
    // mtg_1 onward must exist in the parameter list. Renaming one of them means changing it here
    // too.
    const ParamRef on = *state.param_list.find("mt_on");
    const bool eq_on = on.param->unmodulated_normalized() >= 0.5f;
    const ControlResponse eq =
        button(ui, p, a, 130, 26, eq_on ? "MATCH EQ: ON" : "MATCH EQ: OFF", eq_on, theme[ACCENT_1]);
    if (eq.hovered) state.hint = param_help("Match EQ On").value_or("");
    if (eq.clicked) toggle_match_eq(setter, state);
    const ControlResponse flat = button(ui, p + 138, a, 70, 26, "FLAT", false, theme[ACCENT_1]);
    if (flat.hovered) state.hint = FLAT_HINT;
    if (flat.clicked) flatten_match_eq(setter, state);

    const ParamRef amount = *state.param_list.find("mtamt");
    // The knob gets an area of its own, 84 points wide against the panel's right edge, so that it
    // lays itself out there and not at the window's cursor.
    child_area(ImGui::GetID("mtamt"), ControlRect{rect.x1 - 84, a - 4, rect.x1, a + 80},
               [&] { knob(ui, setter, state, amount, "Amount", theme[ACCENT_1], 0.8f); });

    for (std::size_t n = 0; n < MATCH_EQ_BANDS; ++n) {
        // Each band takes one fader_width and leaves 8 points of it as a gap. At a width of 40,
        // the third band (n = 2) runs from p + 84 to p + 116.
        const float x0 = p + 4 + static_cast<float>(n) * l.fader_width;
        const ControlRect column{x0, a + 36, x0 + l.fader_width - 8, rect.y1 - 16};
        // Parameter ids count from 1 while the loop and match_band_label count from 0: n = 0 is
        // mtg_1.
        const ParamRef band = *state.param_list.find(fmt::format("mtg_{}", n + 1));
        vertical_fader(ui, setter, state, band, column, theme[ACCENT_1], FADER_HINT);
        painter_fit_text_owned(painter, column.cx(), rect.y1 - 6, {1, 1}, match_band_label(n),
                               proportional_font(9), theme[TEXT_DIM]);
    }
}

}  // namespace

// `y` is the vertical centre, not the top. The circle has a radius of 9 around x + 9, so its left
// edge lines up with `x`. Being done changes the colour of the circle and number; the title keeps
// its own.
void step_badge(const Painter& painter, float x, float y, std::string_view number, std::string_view title,
                bool done) {
    const Theme theme = current_palette();
    const Rgba color = done ? theme[ACCENT_1] : theme[TEXT_DIM];
    painter.draw_list->AddCircle(v2(x + 9, y), 9.0f, im_color(color), 0, 1.5f);
    painter_fit_text(painter, x + 9, y, {1, 1}, number, proportional_font(11), color);
    painter_fit_text(painter, x + 26, y, {0, 1}, title, proportional_font(13), theme[TEXT]);
}

void reference_match_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    // Has to come first: the rest of the frame works from the reference it returns. `reference`
    // points into `start`, which therefore has to stay alive and unchanged to the end of the
    // function.
    ReferenceFrameStart start = reference_match_frame_start(state);
    const std::optional<MatchRef>& reference = start.reference;
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const ReferenceMatchLayout l = reference_match_layout(rect);
    const float x = rect.x0;

    draw_wrapped_text(ui, x, rect.y0 + 6, MATCH_INTRO, proportional_font(11.5f), theme[TEXT], rect.width(),
                      rect.y1);

    // Step 1: the reference.
    step_badge(painter, x, l.badge1, "1", "REFERENCE VOCAL", reference.has_value());
    const ControlResponse open = button(
        ui, x, l.r1, 128, 28, state.reference_opening ? "OPENING..." : "OPEN WAV...", false, theme[ACCENT_1]);
    if (open.hovered) state.hint = OPEN_HINT;
    if (open.clicked) open_reference_wav(state);
    // Taken before the button is drawn, so the caption and colour show the state the click will
    // act on.
    const bool from_sidechain = capturing(state, AnalysisMode::Sidechain);
    const ControlResponse sidechain =
        button(ui, x + 136, l.r1, 150, 28, from_sidechain ? "STOP CAPTURE" : "FROM SIDECHAIN", from_sidechain,
               theme[ACCENT_3]);
    if (sidechain.hovered) state.hint = SIDECHAIN_HINT;
    if (sidechain.clicked) sidechain_capture_button(state);
    // Asked again instead of reusing from_sidechain, because the click just handled may have
    // started or stopped the capture. The progress bar thus appears or goes in the same frame.
    if (capturing(state, AnalysisMode::Sidechain)) {
        progress_bar(ui, state, x, l.r2, SIDECHAIN_CAPTURE_SECONDS, theme[ACCENT_3]);
        // Shown during a capture alone, where a missing sidechain would otherwise look like a bar
        // that does not move. The relaxed load is enough for a notice on screen.
        if (state.shared->take->sidechain_connected.load(std::memory_order_relaxed) == 0)
            painter_fit_text(painter, x, l.r2 + 18, {0, 0}, "No sidechain signal yet",
                             proportional_font(10.5f), theme[HIGHLIGHT]);
    } else if (reference) {
        draw_wrapped_text(ui, x, l.r2 + 4, reference_line(*reference), proportional_font(11.5f),
                          theme[ACCENT_1], STEP_COLUMN, rect.y1);
    } else {
        draw_wrapped_text(ui, x, l.r2 + 4, "No reference yet", proportional_font(11.5f), theme[TEXT_DIM],
                          STEP_COLUMN, rect.y1);
    }

    // Step 2: your vocal.
    step_badge(painter, x, l.badge2, "2", "YOUR VOCAL", state.my_vocal.has_value());
    const bool listening = capturing(state, AnalysisMode::ChainOutput);
    const ControlResponse listen =
        button(ui, x, l.r3, 128, 28, listening ? "STOP" : "LISTEN", listening, theme[ACCENT_2]);
    if (listen.hovered) state.hint = MATCH_LISTEN_HINT;
    // Or-ed in, so a request already set at the start of the frame is kept when this click does
    // not raise one. The call is told whether a reference exists.
    if (listen.clicked) start.asked |= vocal_capture_button(state, reference.has_value());
    draw_fit_text(painter, x + 138, l.r3 + 14, {0, 1}, "play the vocal in your DAW", proportional_font(11),
                  theme[TEXT_DIM], 200);
    // Read afresh after the click, as in step 1. A running capture hides the line about the vocal
    // heard earlier.
    if (capturing(state, AnalysisMode::ChainOutput))
        progress_bar(ui, state, x, l.r4, VOCAL_CAPTURE_SECONDS, theme[ACCENT_2]);
    else if (state.my_vocal)
        draw_wrapped_text(ui, x, l.r4 + 4,
                          fmt::format("Heard {:.0f} s of your vocal", state.my_vocal->active_s),
                          proportional_font(11.5f), theme[ACCENT_2], STEP_COLUMN, rect.y1);

    // Step 3: the match.
    step_badge(painter, x, l.badge3, "3", "MATCH", false);
    for (std::size_t i = 0; i < MATCH_PART_NAMES.size(); ++i) {
        // A reference into the state, so a click flips the stored switch directly. The button has
        // been drawn by then and shows its new caption on the next frame, but the decision further
        // down already sees the new value.
        bool& on = state.match_parts[i];
        if (button(ui, x + 116 * static_cast<float>(i), l.r5, 108, 24, match_part_caption(i, on), on,
                   theme[ACCENT_1])
                .clicked)
            on = !on;
    }
    // Decides the button's look and hint but does not block it: a click while not ready is still
    // passed to decide_reference_match.
    const bool ready = reference.has_value() && state.my_vocal.has_value();
    const ControlResponse match = button(ui, x, l.r6, 340, 34, "MATCH MY VOCAL", ready, theme[ACCENT_1]);
    if (match.hovered) state.hint = ready ? READY_HINT : NOT_READY_HINT;
    // Runs every frame, not just on a click, because start.asked can call for a match as well. It
    // must stay below the step buttons, which can raise that flag, and above the status text, so
    // that a status set here shows at once.
    decide_reference_match(setter, state, reference, match.clicked, start.asked);

    if (!state.match_status.empty()) {
        const float top = l.status_top;
        // The 14 points are a margin of 7 above and below the text. The box is cut off at the
        // panel's bottom; if the status would start below that, the height is zero or less and
        // nothing is drawn.
        const float h = std::min(
            wrapped_text_height(ui, state.match_status, proportional_font(11.5f), 344) + 14, rect.y1 - top);
        if (h > 0) {
            dl.AddRectFilled(v2(x, top), v2(x + STEP_COLUMN, top + h), im_color(theme[SCREENS]), 8.0f);
            draw_wrapped_text(ui, x + 8, top + 7, state.match_status, proportional_font(11.5f), theme[TEXT],
                              344, top + h);
        }
    }

    comparison_plot(ui, state, l.plot, reference, rect.y0 + 36);
    match_eq_controls(ui, setter, state, l, rect);
}

}  // namespace keld
