/*
 * Draws the stereo panel from left to right: the scope, then the mono meter, then the width bands.
 * The scope returns its right edge, and the other two are placed from it, so it has to run first.
 * One snapshot of the output rings feeds both the dots and the correlation, while the bands come
 * from the settings. A low panel switches to a layout that gives the scope no width and puts the
 * bands beside the meter instead of under it.
 */
#include "keld/editor/visuals/stereo_image_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "keld/editor/core/band_regions.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/visuals/plot_painters.h"
#include "keld/editor/visuals/stereo_image_model.h"

namespace keld {

namespace {

constexpr float SHORT_BELOW = 110.0f;
constexpr Rgba RED{230, 70, 80, 255};
constexpr float SCOPE_REACH = 0.45f;
constexpr float METER_W = 220.0f, METER_H = 12.0f;

// Three decades across the area: 20 Hz is the left edge, 200 Hz a third of the way, 20 kHz the
// right edge. Lower frequencies are held at the left edge; higher ones are not limited.
float log_x(const ControlRect& a, float f) noexcept {
    return a.x0 + std::log10(std::max(f / 20.0f, 1.0f)) / 3.0f * a.width();
}

// The square, its dots and the correlation; returns the square's right edge.
float vectorscope(const Painter& painter, const Theme& theme, const StereoPairs& pairs,
                  const ControlRect& rect, bool short_layout) {
    ImDrawList& dl = *painter.draw_list;
    const float a = rect.height() - 28;
    // In the short layout the square has zero width, so the returned edge puts the meter where the
    // scope would have started.
    const float x0 = rect.x0 + 10, y0 = rect.y0 + 20, x1 = short_layout ? x0 : x0 + a, y1 = y0 + a;
    dl.AddRectFilled(v2(x0, y0), v2(x1, y1), im_color(with_alpha(theme[EDGES], 25)), 4.0f);
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    dl.AddLine(v2(cx, y0), v2(cx, y1), im_color(with_alpha(theme[TEXT_DIM], 50)), 1.0f);
    dl.AddLine(v2(x0, cy), v2(x1, cy), im_color(with_alpha(theme[TEXT_DIM], 30)), 1.0f);
    painter_fit_text(painter, x0 + 4, y0 + 6, {0, 1}, "L", {FontFamily::Proportional, 8.0f}, theme[TEXT_DIM]);
    painter_fit_text(painter, x1 - 4, y0 + 6, {2, 1}, "R", {FontFamily::Proportional, 8.0f}, theme[TEXT_DIM]);

    // Mid up, side across: a mono voice is a vertical line, the loudest sample 45 % of the side out.
    const float k = (x1 - x0) * SCOPE_REACH / pairs.peak * std::numbers::sqrt2_v<float> / 2.0f;
    const ImU32 dot = im_color(with_alpha(theme[ACCENT_2], 120));
    // With zero width the scale `k` is 0 and finite pairs all land on one point, so one pass is
    // enough. Otherwise the step of two plots 512 of the 1024 pairs.
    const std::size_t last = short_layout ? 1 : STEREO_PAIRS;
    for (std::size_t i = 0; i < last; i += 2) {
        const float x = cx + k * (pairs.left[i] - pairs.right[i]),
                    y = cy - k * (pairs.left[i] + pairs.right[i]);
        // Points outside the square are dropped, and a NaN sample fails these comparisons too.
        if (x >= x0 && x <= x1 && y >= y0 && y <= y1) dl.AddCircleFilled(v2(x, y), 1.0f, dot);
    }
    return x1;
}

void mono_safety(const Painter& painter, const Theme& theme, float m, float my, float v) {
    ImDrawList& dl = *painter.draw_list;
    painter_fit_text(painter, m, my - 7, {0, 1}, "MONO SAFETY (correlation)",
                     {FontFamily::Proportional, 9.0f}, theme[TEXT_DIM]);
    dl.AddRectFilled(v2(m, my), v2(m + METER_W, my + METER_H), im_color(theme[METER_TRACK]), 4.0f);
    // Tints the negative half of the track, from -1 to the centre at 0.
    dl.AddRectFilled(v2(m, my), v2(m + METER_W / 2, my + METER_H), im_color(with_alpha(RED, 50)), 4.0f);
    const std::array<Rgba, 3> tones{theme[ACCENT_1], theme[HIGHLIGHT], RED};
    // Only the marker's position uses this limited value. A NaN reading is shown in the centre,
    // yet the tone and the verdict take `v` itself and fall through to their last case.
    const float shown = std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
    dl.AddCircleFilled(v2(m + METER_W / 2 + shown * METER_W / 2, my + 6), 6.0f,
                       im_color(tones[mono_marker_tone(v)]));
    painter_fit_text(painter, m, my + 20, {0, 1}, "-1", {FontFamily::Monospace, 8.0f}, theme[TEXT_DIM]);
    painter_fit_text(painter, m + METER_W, my + 20, {2, 1}, "+1", {FontFamily::Monospace, 8.0f},
                     theme[TEXT_DIM]);
    painter_fit_text(painter, m + METER_W + 10, my + 6, {0, 1}, mono_verdict_text(mono_verdict(v)),
                     {FontFamily::Proportional, 10.0f}, theme[TEXT]);
}

void width_bands(const Painter& painter, const Theme& theme, const EditorState& state, const ControlRect& a) {
    draw_band_regions(
        painter, a, [&](float f) { return log_x(a, f); }, false);
    for (const ImagerBand& band : imager_bands(state)) {
        const float x0 = log_x(a, band.low) + 2, x1 = log_x(a, band.high) - 2;
        const float half = imager_bar_half(band.width) * a.height();
        // The geometric mean is the band's middle on a logarithmic axis: 200 Hz and 5 kHz give 1
        // kHz, and the bar takes that region's colour.
        const Rgba color = BAND_REGIONS[band_region(std::sqrt(band.low * band.high))].color;
        // The bar is inset by 2 on each side, so a band 4 wide or less is left out, as is one with
        // NaN or reversed edges.
        if (!(x1 > x0)) continue;
        painter.draw_list->AddRectFilled(v2(x0, a.cy() - half), v2(x1, a.cy() + half),
                                         im_color(with_alpha(color, 110)), 4.0f);
        painter_fit_text_owned(
            painter, (x0 + x1) / 2, a.cy(), {1, 1},
            fmt::format("{} {:.0f}%", band.name, std::isfinite(band.width) ? band.width : 0.0f),
            {FontFamily::Proportional, 9.0f}, theme[TEXT]);
    }
    painter_fit_text(painter, a.x0 + 2, a.y1 - 6, {0, 1},
                     "width by frequency (100% = as recorded, 0% = mono)", {FontFamily::Proportional, 8.0f},
                     theme[TEXT_DIM]);
}

}  // namespace

void stereo_image_view(const Ui& ui, HostSetter&, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const std::array<PlotLegendEntry, 2> legend{PlotLegendEntry{"VECTORSCOPE", theme[ACCENT_2]},
                                                PlotLegendEntry{"MONO SAFETY", theme[ACCENT_1]}};
    draw_plot_card(painter, rect, "STEREO IMAGE", legend);
    const bool short_layout = rect.height() < SHORT_BELOW;

    const TakeRecorder& take = *state.shared->take;
    StereoPairs pairs;
    read_stereo_pairs(take.output_left, take.output_right,
                      take.output_ring_pos.load(std::memory_order_relaxed), pairs);
    const float x1 = vectorscope(painter, theme, pairs, rect, short_layout);
    // The eased value lives in the editor state between frames; a second call in the same frame
    // would make the meter move faster.
    const float v = ease_mono_safety(state.mono_safety_corr, pairs.correlation);

    const float m = x1 + 14;
    mono_safety(painter, theme, m, rect.y0 + (short_layout ? 30.0f : 34.0f), v);
    // The short layout starts the bands 380 past the meter's left edge, clear of its 220 track and
    // with room for the verdict; otherwise they go below it.
    const ControlRect a{short_layout ? m + 380 : m, rect.y0 + (short_layout ? 20.0f : 62.0f), rect.x1 - 12,
                        rect.y1 - (short_layout ? 8.0f : 10.0f)};
    if (a.width() > 0.0f && a.height() > 0.0f) width_bands(painter, theme, state, a);
}

}  // namespace keld
