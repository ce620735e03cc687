// The DELAY and REVERB views.
//
// Index: [SECTION] Shared: live strips and readings; [SECTION] DELAY; [SECTION] REVERB TAILS

#include "keld/editor/visuals/space_visual_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/visuals/history_series.h"
#include "keld/editor/visuals/plot_painters.h"
#include "keld/editor/visuals/space_visual_model.h"
#include "keld/editor/visuals/visual_params.h"
#include "keld/params/enum_text.h"

namespace keld {

namespace {

// [SECTION] Shared: live strips and readings

constexpr std::size_t DELAY_LEVEL_COLUMN = 24, REVERB_LEVEL_COLUMN = 25, DUCKING_COLUMN = 26;
constexpr Rgba DUCK_RED{240, 80, 80, 255};
// A ducking depth of 24 dB or more reaches the bottom of its area; 6 dB sits a quarter of the way
// down.
constexpr float DUCK_RANGE_DB = 24.0f;
constexpr float LIVE_RANGE_DB = 60.0f;
constexpr float SHOWN_PCT = 0.5f;  // a mix, tap mix or ducking amount at or below this is not shown

// Maps a linear level to a share of the live height, with -60 dB at 0 and 0 dB at 1: a level of
// 0.1 is -20 dB and gives 40 / 60, about 0.67. The 1e-6 floor keeps zero and negative input out of
// the logarithm, and NaN takes the same floor, so it reads as silence and not as a gap.
float live_fill(float v) noexcept {
    const float level = std::isnan(v) ? 1e-6f : std::max(v, 1e-6f);
    return std::clamp((20.0f * std::log10(level) + LIVE_RANGE_DB) / LIVE_RANGE_DB, 0.0f, 1.0f);
}

// Sizes the series to one value per whole pixel, so callers can place entry i at left + i: a width
// of 190.7 gives 190 values. A zero or negative width still gives one.
std::vector<float> live_series(const EditorState& state, std::size_t column, float width) {
    std::vector<float> out(static_cast<std::size_t>(std::max(std::floor(width), 1.0f)));
    history_series(history_source(state), column, SeriesMode::Max, out);
    return out;
}

// The ducking depth as a gapped line down from `top` over `height`.
void ducking_line(const Painter& painter, const std::vector<float>& duck, float left, float top, float height,
                  float width) {
    std::vector<ImVec2> pts(duck.size());
    // A NaN depth stays NaN through the clamp and leaves a gap.
    for (std::size_t i = 0; i < duck.size(); ++i)
        pts[i] =
            v2(left + static_cast<float>(i), top + height * std::clamp(duck[i] / DUCK_RANGE_DB, 0.0f, 1.0f));
    draw_gapped_line(painter, pts, width, DUCK_RED);
}

// Reads the same history column as the ducking line, so the number and the line share one source.
std::string ducking_now(const EditorState& state) {
    return ducking_text(history_source(state).value(DUCKING_COLUMN, 0));
}

// [SECTION] DELAY

constexpr std::array<Rgba, 8> TAP_COLORS{{{150, 90, 255, 255},
                                          {60, 210, 140, 255},
                                          {255, 190, 60, 255},
                                          {60, 140, 255, 255},
                                          {255, 120, 80, 255},
                                          {200, 230, 90, 255},
                                          {120, 230, 230, 255},
                                          {255, 150, 220, 255}}};
// Must stay at or below the size of TAP_COLORS for the taps to have distinct colours; beyond that
// the modulo lookups start the palette again.
constexpr std::size_t DELAY_TAPS = 6;

struct DelayTap {
    bool on = false;
    float sixteenths = 0.0f, level_db = 0.0f, pan = 0.0f;
};

// `n` counts from 0 while the parameter ids count from 1, so n = 0 reads pon_1, ptime_1, plev_1
// and ppan_1.
DelayTap delay_tap(const EditorState& state, std::size_t n) {
    const auto value = [&](std::string_view base) {
        return visual_value(state, fmt::format("{}_{}", base, n + 1));
    };
    // Filled by position, so this order has to match the order of the fields in DelayTap.
    return {value("pon") > 0.5f, value("ptime"), value("plev"), value("ppan")};
}

// Gives an empty string when the division parameter is not found, so the caller needs no check of
// its own.
std::string division_value_text(const EditorState& state) {
    const auto div = visual_param(state, "dlydiv");
    return div ? value_text(*div, div->param->normalized(), false) : std::string{};
}

}  // namespace

// Reads the settings and draws the card first, so the title and legend appear even when the
// section is off. Only then does it return early or go on to the grid, the bars, the live strip
// and the info rows, with later shapes painted over earlier ones.
void delay_visual_view(const Ui& ui, HostSetter&, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const float mix = visual_value(state, "dly"), tap_mix = visual_value(state, "tapmix");
    const bool ping_pong = visual_on(state, "pp");
    std::array<DelayTap, DELAY_TAPS> taps{};
    for (std::size_t n = 0; n < DELAY_TAPS; ++n) taps[n] = delay_tap(state, n);

    // Declared outside the loop so that the label text outlasts the legend entries built from it,
    // up to the call that draws the card.
    std::array<std::string, DELAY_TAPS> tap_labels;
    std::vector<PlotLegendEntry> legend{{"YOUR VOICE", theme[TEXT]}};
    if (mix > SHOWN_PCT) {
        if (ping_pong) {
            legend.push_back({"ECHO LEFT", theme[ACCENT_1]});
            legend.push_back({"ECHO RIGHT", theme[ACCENT_2]});
        } else {
            legend.push_back({"ECHOES", theme[ACCENT_2]});
        }
    }
    // The same two conditions, tap mix and tap switch, decide below whether a tap is drawn, which
    // keeps the legend in step with the plot. Change both places together.
    if (tap_mix > SHOWN_PCT)
        for (std::size_t n = 0; n < DELAY_TAPS; ++n)
            if (taps[n].on) {
                tap_labels[n] = fmt::format("TAP {}", n + 1);
                legend.push_back({tap_labels[n], TAP_COLORS[n % TAP_COLORS.size()]});
            }
    legend.push_back({"LIVE LEVEL", theme[HIGHLIGHT]});
    const bool ducking = visual_value(state, "dlyduck") > SHOWN_PCT;
    if (ducking) legend.push_back({"DUCKING", DUCK_RED});
    draw_plot_card(painter, rect, "DELAY", legend);
    if (!visual_on(state, "dly_on")) {
        draw_section_off_note(painter, rect, "Delay");
        return;
    }

    const float b = visual_tempo(state);
    const bool in_ms = visual_on(state, "echoms");
    const float e = echo_time_s(in_ms, visual_value(state, "echot"), visual_value(state, "dlydiv"), b);
    // Feedback arrives in percent and is used as a ratio: 35 becomes 0.35.
    const float q = visual_value(state, "dlyfb") / 100.0f;
    // The right margin of 190 leaves room for the info rows, which start 180 from the edge, and
    // the bottom margin of 16 holds the live strip. With a rect from 0 to 600 the plot runs from
    // 10 to 410 and the rows start at 420.
    const float x0 = rect.x0 + 10, x1 = rect.x1 - 190, y0 = rect.y0 + 22, y1 = rect.y1 - 16;
    const float ym = (y0 + y1) / 2, hh = y1 - y0;
    const float w = echo_window_s(e);
    const auto x_at = [&](float t) { return x0 + (x1 - x0) * t / w; };

    // Seconds per beat: 120 BPM gives 0.5, so a window of 2 s gets five grid lines, at 0, 0.5, 1,
    // 1.5 and 2 s. The loop relies on a positive, finite tempo to reach its end.
    const float beat = 60.0f / b;
    for (float t = 0.0f; t <= w; t += beat)
        dl.AddLine(v2(x_at(t), y0), v2(x_at(t), y1), im_color(with_alpha(theme[EDGES], 40)), 1.0f);
    dl.AddLine(v2(x0, ym), v2(x1, ym), im_color(with_alpha(theme[EDGES], 60)), 1.0f);
    // The voice stands at time 0 with the half-height an echo of gain 1 would have, so the echo
    // bars can be read against it.
    dl.AddRectFilled(v2(x0, ym - 0.45f * hh), v2(x0 + 4, ym + 0.45f * hh), im_color(theme[TEXT]), 2.0f);

    // Stays 0 when the mix is too low to show, so the info row then reports no repeats.
    std::size_t audible = 0;
    if (mix > SHOWN_PCT) {
        const auto bars = echo_bars(e, w, q);
        audible = audible_echoes(bars);
        for (std::size_t i = 0; i < bars.size(); ++i) {
            // Echoes are numbered from 1, so with ping-pong the first, third and fifth take the
            // left colour and the upper half, and the even ones the right colour and the lower
            // half.
            const std::size_t k = i + 1;
            const float x = x_at(bars[i].t), a = hh * bars[i].gain * 0.45f;
            // Fades with the gain but never below 80, so weak echoes remain visible: gain 1 gives
            // 250, 0.5 gives 165. The limits come before the cast because converting an
            // out-of-range float to an 8-bit integer is undefined.
            const auto alpha =
                static_cast<std::uint8_t>(std::min(std::max(170.0f * bars[i].gain + 80.0f, 0.0f), 255.0f));
            // Without ping-pong the bar keeps both halves, mirrored about the middle line; with
            // it, one end is pulled back to the middle.
            float top = ym - a, bottom = ym + a;
            Rgba color = theme[ACCENT_2];
            if (ping_pong && k % 2 == 1) {
                bottom = ym;
                color = theme[ACCENT_1];
            } else if (ping_pong) {
                top = ym;
            }
            dl.AddRectFilled(v2(x - 2, top), v2(x + 2, bottom), im_color(with_alpha(color, alpha)), 2.0f);
        }
    }
    if (tap_mix > SHOWN_PCT)
        for (std::size_t n = 0; n < DELAY_TAPS; ++n) {
            const DelayTap& tap = taps[n];
            if (!tap.on) continue;
            // Taps follow the host's tempo as it is; only the echo time clamps it.
            const float x = x_at(beat * 0.25f * tap.sixteenths);
            // Bar length follows the level over 30 dB: 0 dB gives 1, -15 dB gives 0.5, and from
            // -28.5 dB down it holds at 0.05 so that an enabled tap keeps a visible stub.
            const float l = std::clamp((30.0f + tap.level_db) / 30.0f, 0.05f, 1.0f);
            // The half-height and the pan offset each reach at most 0.2 of the plot height for a
            // pan within 100 either way, so the bar stays within 0.4 of the middle line.
            const float half = 0.2f * hh * l, cy = ym + hh * (tap.pan / -100.0f) * 0.2f;
            const Rgba color = TAP_COLORS[n % TAP_COLORS.size()];
            // A tap whose time or pan is not finite has no place on the plot, so both its bar and
            // its number are skipped.
            if (!std::isfinite(x) || !std::isfinite(cy)) continue;
            dl.AddRectFilled(v2(x - 2.5f, cy - half), v2(x + 2.5f, cy + half), im_color(color), 2.0f);
            painter_fit_text_display(painter, x, cy - half - 7, {1, 1}, n + 1,
                                     {FontFamily::Proportional, 9.5f}, color);
        }

    // Live strip under the plot.
    const ControlRect z{x0, y1 + 2, x1, rect.y1 - 4};
    // The strip is 10 high, from 14 to 4 above the bottom of the rect, and spans the same width as
    // the plot. Its horizontal axis is the frame history, not the echo time above it.
    const auto level = live_series(state, DELAY_LEVEL_COLUMN, z.width());
    std::vector<ImVec2> pts(level.size());
    // live_fill turns a NaN level into 0, so this line rests on the strip's floor where the
    // ducking line would break.
    for (std::size_t i = 0; i < level.size(); ++i)
        pts[i] = v2(z.x0 + static_cast<float>(i), z.y1 - z.height() * live_fill(level[i]));
    draw_gapped_line(painter, pts, 1.2f, theme[HIGHLIGHT]);
    if (ducking)
        ducking_line(painter, live_series(state, DUCKING_COLUMN, z.width()), z.x0, z.y0, z.height(), 1.2f);

    const float lx = rect.x1 - 180, ly = rect.y0 + 28;
    draw_info_row(painter, lx, ly, 0, "Echo every", echo_every_text(in_ms, division_value_text(state), e),
                  theme[ACCENT_2]);
    draw_info_row(painter, lx, ly, 1, "Repeats you'll hear", fmt::format("{}", audible), theme[ACCENT_2]);
    draw_info_row(painter, lx, ly, 2, "Ping-pong", ping_pong ? "on" : "off", theme[ACCENT_2]);
    // Shown whatever the ducking amount is, unlike the line in the strip, so the rows keep fixed
    // positions.
    draw_info_row(painter, lx, ly, 3, "Ducking now", ducking_now(state), DUCK_RED);
    draw_info_row(painter, lx, ly, 4, "Tempo", fmt::format("{:.0f} BPM", b), theme[TEXT_DIM]);
}

// [SECTION] REVERB TAILS

namespace {

constexpr std::size_t TAIL_STEPS = 200;  // 201 points per curve

// The legend, the curves and the info rows all take their colour from here, which is what ties
// them together. Any letter other than B or C gets the theme's accent.
Rgba layer_color(const Theme& theme, char letter) {
    if (letter == 'B') return {255, 150, 90, 255};
    if (letter == 'C') return {120, 230, 200, 255};
    return theme[ACCENT_3];
}

std::string layer_name(const ReverbLayer& l) {
    return fmt::format("{} {}", l.letter, reverb_type_text(static_cast<std::int32_t>(l.kind)));
}

}  // namespace

// The curves need two passes: the first samples the layers and finds the peak, the second draws,
// because the vertical scale is unknown until the whole sum has been seen.
void reverb_visual_view(const Ui& ui, HostSetter&, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const std::vector<ReverbLayer> layers = reverb_layers(state);
    std::vector<std::string> names;
    for (const ReverbLayer& l : layers) names.push_back(layer_name(l));
    std::vector<PlotLegendEntry> legend;
    // Runs only after `names` is complete: growing the vector can move its strings, which would
    // invalidate any reference to their text taken earlier.
    for (std::size_t i = 0; i < layers.size(); ++i)
        legend.push_back({names[i], layer_color(theme, layers[i].letter)});
    legend.push_back({"LIVE", theme[HIGHLIGHT]});
    legend.push_back({"DUCKING", DUCK_RED});
    draw_plot_card(painter, rect, "REVERB TAILS", legend);
    // Written as a negated comparison so that a NaN amount counts as off.
    if (!visual_on(state, "rev_on") || !(visual_value(state, "rev") > SHOWN_PCT)) {
        draw_section_off_note(painter, rect, "Reverb");
        return;
    }

    const bool frozen = visual_on(state, "freeze");
    const float reverse = visual_value(state, "revrev") / 100.0f,
                shimmer = visual_value(state, "shim") / 100.0f;
    const float w = reverb_window_s(layers);
    // The tail plot ends 40 past the centre, and the live panel takes what is left before the info
    // rows. For a rect from 0 to 800 the plot is 10 to 440, the panel 450 to 610 and the rows
    // start at 620.
    const ControlRect p{rect.x0 + 10, rect.y0 + 22, rect.cx() + 40, rect.y1 - 10};
    dl.AddRectFilled(v2(p.x0, p.y0), v2(p.x1, p.y1), im_color(with_alpha(theme[EDGES], 22)), 6.0f);
    // A 3 s window gets seven lines, one each half second; a 10 s window gets eleven, one each
    // second. Positions are computed from the integer index, so no rounding error builds up.
    const float step = w <= 4.0f ? 0.5f : 1.0f;
    for (int g = 0; static_cast<float>(g) * step <= w; ++g) {
        const float t = static_cast<float>(g) * step, x = p.x0 + p.width() * t / w;
        dl.AddLine(v2(x, p.y0), v2(x, p.y1), im_color(with_alpha(theme[EDGES], 40)), 1.0f);
        // Multiples of 0.5 are exact in a float, so comparing with the floor reliably separates
        // "0.5s" from "2s".
        painter_fit_text_owned(painter, x + 2, p.y1 - 6, {0, 1},
                               t != std::floor(t) ? fmt::format("{:.1f}s", t) : fmt::format("{:.0f}s", t),
                               {FontFamily::Proportional, 8.0f}, theme[TEXT_DIM]);
    }

    // Each layer's curve and their sum; only layer A hears the reverse amount.
    std::array<std::array<float, TAIL_STEPS + 1>, REVERB_LAYER_MAX> level{};
    std::array<float, TAIL_STEPS + 1> sum{};
    // Starting at 0.6 keeps a quiet tail looking quiet: a sum peaking at 0.3 fills 45 % of the
    // height, while one peaking at 1.2 is scaled to 90 %.
    float peak = 0.6f;
    for (std::size_t i = 0; i <= TAIL_STEPS; ++i) {
        const float t = static_cast<float>(i) * w / static_cast<float>(TAIL_STEPS);
        // `level` has REVERB_LAYER_MAX rows, so the layer list must never be longer than that.
        for (std::size_t l = 0; l < layers.size(); ++l) {
            const ReverbLayer& layer = layers[l];
            // Stored before blending; the blend is applied once in the sum and once more when the
            // layer's own curve is drawn.
            level[l][i] = reverb_tail_level(layer.kind, layer.size, layer.pre_delay, t, frozen,
                                            l == 0 ? reverse : 0.0f);
            sum[i] += level[l][i] * layer.blend;
        }
        if (sum[i] > peak) peak = sum[i];
    }
    const auto x_at = [&](std::size_t i) {
        return p.x0 + p.width() * static_cast<float>(i) / static_cast<float>(TAIL_STEPS);
    };
    // Captures `peak` by reference, so it may only be used once the sampling loop has finished.
    // The layers and their sum share this scale, which keeps their heights comparable.
    const auto y_at = [&](float v) { return p.y1 - 0.9f * p.height() * v / peak; };
    const ImU32 area = im_color(with_alpha(theme[ACCENT_3], 22));
    for (std::size_t i = 0; i < TAIL_STEPS; ++i) {
        // Neighbouring quads share their edge exactly, so the fill shows no seams.
        const float xa = x_at(i), xb = x_at(i + 1), ya = y_at(sum[i]), yb = y_at(sum[i + 1]);
        if (!std::isfinite(ya) || !std::isfinite(yb)) continue;
        dl.AddQuadFilled(v2(xa, ya), v2(xb, yb), v2(xb, p.y1), v2(xa, p.y1), area);
    }
    std::array<ImVec2, TAIL_STEPS + 1> pts{};
    // One point buffer serves all layers in turn, each overwriting the last. The curves come after
    // the filled sum so that they lie on top of it.
    for (std::size_t l = 0; l < layers.size(); ++l) {
        for (std::size_t i = 0; i <= TAIL_STEPS; ++i)
            pts[i] = v2(x_at(i), y_at(level[l][i] * layers[l].blend));
        draw_gapped_line(painter, pts, 2.0f, layer_color(theme, layers[l].letter));
    }
    if (shimmer > 0.02f)
        painter_fit_text_owned(painter, p.cx(), p.y0 + 10, {1, 1},
                               fmt::format("shimmer {:.0f}% (octave-up glow)", shimmer * 100.0f),
                               {FontFamily::Proportional, 9.0f}, Rgba{255, 100, 170, 255});

    // The width works out as half the rect's width less 240, so a rect of 480 or narrower has no
    // live panel.
    const ControlRect q{p.x1 + 10, p.y0, rect.x1 - 190, p.y1};
    if (q.width() > 0.0f) {
        dl.AddRectFilled(v2(q.x0, q.y0), v2(q.x1, q.y1), im_color(with_alpha(theme[EDGES], 22)), 6.0f);
        const auto live = live_series(state, REVERB_LEVEL_COLUMN, q.width());
        const ImU32 bar = im_color(with_alpha(theme[HIGHLIGHT], 90));
        for (std::size_t i = 0; i < live.size(); ++i) {
            // live_fill would turn NaN into silence, so a missing reading is skipped here to leave
            // a real gap.
            if (std::isnan(live[i])) continue;
            const float x = q.x0 + static_cast<float>(i) + 0.5f;
            dl.AddLine(v2(x, p.y1), v2(x, p.y1 - p.height() * live_fill(live[i])), bar, 1.0f);
        }
        ducking_line(painter, live_series(state, DUCKING_COLUMN, q.width()), q.x0, p.y0, p.height(), 1.4f);
    }

    const float lx = rect.x1 - 180, ly = rect.y0 + 28;
    // Counts on from the layers, so the two ducking rows follow directly: with two layers they
    // land on rows 2 and 3.
    int row = 0;
    for (const ReverbLayer& l : layers)
        draw_info_row(painter, lx, ly, row++, fmt::format("Layer {}", layer_name(l)),
                      reverb_layer_text(l, frozen), layer_color(theme, l.letter));
    draw_info_row(painter, lx, ly, row++, "Ducking now", ducking_now(state), DUCK_RED);
    draw_info_row(painter, lx, ly, row, "Duck source",
                  duck_source_text(visual_on(state, "duckoff"), visual_on(state, "ducksc"),
                                   visual_on(state, "duckboth")),
                  theme[TEXT_DIM]);
}

}  // namespace keld
