/*
 * Draws one of four pages over a rectangle: three share a compressor layout, the fourth shows
 * SMOOTH. dynamics_view picks the page and draws its card before it looks at the section's switch,
 * so a section that is off still shows its title and legend. The compressor pages place the
 * transfer square, a history plot with one value per pixel column and the newest readings side by
 * side, fed from the history source and the parameters. The SMOOTH page copies live values from
 * shared atomics and keeps a held curve in the editor state between frames.
 */
#include "keld/editor/visuals/dynamics_visual_view.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/text_fit.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/visuals/dynamics_visual_model.h"
#include "keld/editor/visuals/history_series.h"
#include "keld/editor/visuals/plot_painters.h"
#include "keld/editor/visuals/visual_params.h"

namespace keld {

namespace {

constexpr Rgba COMPRESSION_RED{240, 80, 80, 255};
constexpr Rgba DEESS_CYAN{80, 220, 255, 255};
// Indexed by band together with BAND_NAMES, low to high; the multiband rows, the SMOOTH tints and
// the legends rely on that order.
constexpr std::array<Rgba, 3> BAND_COLORS{Rgba{60, 140, 255, 255}, Rgba{60, 210, 140, 255},
                                          Rgba{255, 190, 60, 255}};
constexpr std::array<std::string_view, 3> BAND_NAMES{"LOW", "MID", "HIGH"};
constexpr std::chrono::milliseconds SMOOTH_REPAINT{33};

// History columns as the dynamics section writes them.
constexpr std::size_t IN_LEVEL = 6, COMP1 = 7, COMP2 = 8, DEESS = 9, MB_LOW = 10, OUT_LEVEL = 13;
constexpr std::size_t RIDER_GAIN = 27, VOCAL_LEVEL = 29, BEAT_LEVEL = 30;

// Missing history frames arrive as NaN; reading them as 0 keeps sums and texts from turning into
// NaN.
float or_zero(float v) noexcept {
    return std::isnan(v) ? 0.0f : v;
}

// Maps a linear level onto a 60 dB scale: 1.0 lies at the top edge, 0.1 is -20 dB and lies two
// thirds up, -60 dB and below lie on the bottom edge. The floor of 1e-6 keeps the logarithm finite
// for silence.
float level_y(const ControlRect& p, float v) noexcept {
    const float db = 20.0f * std::log10(std::max(or_zero(v), 1e-6f));
    return p.y1 - std::clamp((db + 60.0f) / 60.0f, 0.0f, 1.0f) * p.height();
}

// What one dynamics_view call hands to its helpers. It refers to the Ui and the state, so it must
// not outlive that call; even a const Frame lets smooth_page write to the state.
struct Frame {
    const Ui& ui;
    EditorState& state;
    Painter painter;
    Theme theme;
    ControlRect rect;
};

std::vector<float> series(const HistorySource& h, std::size_t column, SeriesMode mode, std::size_t n) {
    std::vector<float> out(n);
    history_series(h, column, mode, out);
    return out;
}

// [SECTION] Pages 0 .. 2: transfer square, history, readings

ControlRect transfer_square(const Frame& f) {
    const Theme& theme = f.theme;
    ImDrawList& dl = *f.painter.draw_list;
    const float side = f.rect.height() - 28;
    const ControlRect sq{f.rect.x0 + 10, f.rect.y0 + 20, f.rect.x0 + 10 + side, f.rect.y0 + 20 + side};
    dl.AddRectFilled(v2(sq.x0, sq.y0), v2(sq.x1, sq.y1), im_color(with_alpha(theme[EDGES], 25)), 4.0f);
    dl.AddLine(v2(sq.x0, sq.y1), v2(sq.x1, sq.y0), im_color(with_alpha(theme[TEXT_DIM], 60)), 1.0f);
    const float thr = visual_value(f.state, "thr"), ratio = visual_value(f.state, "ratio", 1.0f);
    draw_gapped_line(f.painter, transfer_curve_points(sq, thr, ratio), 2.0f, theme[ACCENT_2]);
    // The second compressor's curve stands on its own rather than being chained after the first,
    // and the dot below follows the first compressor only.
    if (visual_on(f.state, "c2_on"))
        draw_gapped_line(
            f.painter,
            transfer_curve_points(sq, visual_value(f.state, "thr2"), visual_value(f.state, "ratio2", 1.0f)),
            1.2f, with_alpha(theme[ACCENT_3], 160));
    const float v = history_source(f.state).value(IN_LEVEL, 0);
    // A missing level counts as -120 dB, which is also what silence gives after the 1e-6 floor, so
    // the test below treats both alike.
    const float in = std::isnan(v) ? -120.0f : 20.0f * std::log10(std::max(v, 1e-6f));
    if (in > DYNAMICS_FLOOR_DB) {
        const float out = transfer_out_db(in, thr, ratio);
        // Both axes span -60 to 0 dB, so an input of -15 dB lies three quarters across. The width
        // also serves as the height because the area is square.
        const ImVec2 dot = v2(sq.x0 + (in + 60.0f) / 60.0f * sq.width(),
                              sq.y1 - std::clamp((out + 60.0f) / 60.0f, 0.0f, 1.0f) * sq.width());
        dl.AddCircleFilled(dot, 5.0f, im_color(theme[HIGHLIGHT]));
        dl.AddCircle(dot, 8.0f, im_color(with_alpha(theme[HIGHLIGHT], 120)), 0, 1.0f);
    }
    painter_fit_text(f.painter, sq.cx(), sq.y1 - 6, CENTRE, "in > out", {FontFamily::Proportional, 8.0f},
                     theme[TEXT_DIM]);
    return sq;
}

// Input level rises from the bottom, compression hangs from the top and de-essing rises over the
// input level. The output curve is painted after the loop so that it lies over all the columns.
void dynamics_history(const Frame& f, const HistorySource& h, const ControlRect& p, std::size_t n) {
    ImDrawList& dl = *f.painter.draw_list;
    const auto in = series(h, IN_LEVEL, SeriesMode::Max, n), out = series(h, OUT_LEVEL, SeriesMode::Max, n);
    const auto c1 = series(h, COMP1, SeriesMode::Max, n), c2 = series(h, COMP2, SeriesMode::Max, n);
    const auto de = series(h, DEESS, SeriesMode::Max, n);
    const ImU32 before = im_color(with_alpha(f.theme[TEXT], 40));
    const ImU32 red = im_color(with_alpha(COMPRESSION_RED, 170)), cyan = im_color(DEESS_CYAN);
    for (std::size_t i = 0; i < n; ++i) {
        // Without an input level the pixel column stays empty, its compression and de-essing
        // included.
        if (std::isnan(in[i])) continue;
        const float x = p.x0 + static_cast<float>(i) + 0.5f;
        dl.AddLine(v2(x, p.y1), v2(x, level_y(p, in[i])), before, 1.0f);
        // Both compressors add up to one bar, and or_zero lets one count while the other is
        // missing. A sum of 24 fills 60 % of the height, so 6 + 6 gives 12 / 24 x 0.6 = 30 %.
        const float comp = or_zero(c1[i]) + or_zero(c2[i]);
        if (comp > 0.1f)
            dl.AddLine(v2(x, p.y0), v2(x, p.y0 + std::min(comp / 24.0f, 1.0f) * 0.6f * p.height()), red,
                       1.0f);
        // NaN compares false and draws nothing. This bar is measured in fixed pixels, not as a
        // share of the plot: 3 gives 6 pixels, 12 and more give 24.
        if (de[i] > 0.3f)
            dl.AddLine(v2(x, p.y1), v2(x, p.y1 - std::min(de[i] / 12.0f, 1.0f) * 24.0f), cyan, 1.0f);
    }
    std::vector<ImVec2> pts(n);
    level_to_db_points(out, p, pts);
    draw_gapped_line(f.painter, pts, 1.5f, f.theme[ACCENT_2]);
}

void multiband_history(const Frame& f, const HistorySource& h, const ControlRect& p, std::size_t n) {
    ImDrawList& dl = *f.painter.draw_list;
    const float row_h = p.height() / 3.0f;
    for (std::size_t b = 0; b < 3; ++b) {
        const float row_top = p.y0 + row_h * static_cast<float>(b);
        painter_fit_text(f.painter, p.x0 + 2, row_top + row_h / 2, LEFT_MIDDLE, BAND_NAMES[b],
                         {FontFamily::Proportional, 8.0f}, with_alpha(BAND_COLORS[b], 200));
        // Relies on the band columns standing side by side: 10, 11 and 12 for LOW, MID and HIGH.
        const auto gr = series(h, MB_LOW + b, SeriesMode::Max, n);
        const ImU32 ink = im_color(with_alpha(BAND_COLORS[b], 190));
        for (std::size_t i = 0; i < n; ++i)
            if (gr[i] > 0.05f) {
                const float x = p.x0 + static_cast<float>(i) + 0.5f;
                // 12 and more fill the row less 3 pixels, which keep a full bar off the next row;
                // 6 fills half of that.
                dl.AddLine(v2(x, row_top), v2(x, row_top + std::min(gr[i] / 12.0f, 1.0f) * (row_h - 3)), ink,
                           1.0f);
            }
    }
}

void rider_history(const Frame& f, const HistorySource& h, const ControlRect& p, std::size_t n) {
    // One buffer serves all three curves, so each must be drawn before the next one overwrites the
    // points.
    std::vector<ImVec2> pts(n);
    level_to_db_points(series(h, BEAT_LEVEL, SeriesMode::Max, n), p, pts);
    draw_gapped_line(f.painter, pts, 1.0f, with_alpha(f.theme[TEXT], 100));
    level_to_db_points(series(h, VOCAL_LEVEL, SeriesMode::Max, n), p, pts);
    draw_gapped_line(f.painter, pts, 1.5f, f.theme[ACCENT_2]);
    const float centre = p.cy();
    f.painter.draw_list->AddLine(v2(p.x0, centre), v2(p.x1, centre),
                                 im_color(with_alpha(f.theme[HIGHLIGHT], 50)), 1.0f);
    // ±12 dB reach the plot's edges; larger gains run past them, missing frames leave gaps.
    const auto gain = series(h, RIDER_GAIN, SeriesMode::Newest, n);
    for (std::size_t i = 0; i < n; ++i)
        pts[i] = v2(p.x0 + static_cast<float>(i), centre - gain[i] / 12.0f * p.height() / 2.0f);
    draw_gapped_line(f.painter, pts, 2.0f, f.theme[HIGHLIGHT]);
}

void readings(const Frame& f, const HistorySource& h) {
    // compressor_page ends its plot 190 from the right edge, which leaves a gap of 10 before this
    // column; the two offsets belong together.
    const float x = f.rect.x1 - 180, y = f.rect.y0 + 28;
    const auto newest = [&](std::size_t column) { return or_zero(h.value(column, 0)); };
    const Painter& p = f.painter;
    draw_info_row(p, x, y, 0, "Compressor 1", reduction_text(newest(COMP1)), COMPRESSION_RED);
    // On and off come from the parameters, not from the history, so a unit reads off at once even
    // while the history still holds its earlier reductions.
    draw_info_row(p, x, y, 1, "Compressor 2",
                  visual_on(f.state, "c2_on") ? reduction_text(newest(COMP2)) : "off", COMPRESSION_RED);
    draw_info_row(p, x, y, 2, "De-esser", reduction_text(newest(DEESS)), DEESS_CYAN);
    draw_info_row(p, x, y, 3, "Multiband L/M/H",
                  visual_on(f.state, "mb_on") ? fmt::format("{:.0f}/{:.0f}/{:.0f}", newest(MB_LOW),
                                                            newest(MB_LOW + 1), newest(MB_LOW + 2))
                                              : std::string{"off"},
                  BAND_COLORS[1]);
    draw_info_row(p, x, y, 4, "Rider",
                  visual_value(f.state, "rdmode") < 1.0f ? std::string{"off"}
                                                         : fmt::format("{:+.1f} dB", newest(RIDER_GAIN)),
                  f.theme[HIGHLIGHT]);
}

void compressor_page(const Frame& f, std::uint8_t page) {
    const ControlRect sq = transfer_square(f);
    const ControlRect plot{sq.x1 + 10, f.rect.y0 + 20, f.rect.x1 - 190, f.rect.y1 - 8};
    draw_db_grid(f.painter, plot, DYNAMICS_FLOOR_DB);
    const HistorySource h = history_source(f.state);
    // One history value per whole pixel: a width of 412.7 gives 412. The lower bound of 1 also
    // covers a panel so narrow that the width turns negative, which could not be converted to an
    // unsigned count.
    const auto n = static_cast<std::size_t>(std::max(std::floor(plot.width()), 1.0f));
    if (page == 0) dynamics_history(f, h, plot, n);
    if (page == 1) multiband_history(f, h, plot, n);
    if (page == 2) rider_history(f, h, plot, n);
    readings(f, h);
}

// [SECTION] Page 3: SMOOTH

// A text turned a quarter to read upward, centred on (x, y): Dear ImGui 1.86 draws no rotated
// text, so the text's vertices are turned by hand after it is painted.
void upward_text(const Painter& painter, float x, float y, std::string_view text, Rgba color) {
    ImDrawList& dl = *painter.draw_list;
    // An index rather than a pointer marks the text's first vertex, because painting may grow the
    // buffer and move it.
    const int first = dl.VtxBuffer.Size;
    painter_fit_text(painter, x, y, CENTRE, text, {FontFamily::Proportional, 8.0f}, color);
    for (int i = first; i < dl.VtxBuffer.Size; ++i) {
        ImVec2& v = dl.VtxBuffer[i].pos;
        // An offset (dx, dy) becomes (dy, -dx): a corner 10 to the right of the centre ends 10
        // above it, as y grows downwards. The new point is complete before v is written, so both
        // reads see the old position.
        v = v2(x + (v.y - y), y - (v.x - x));
    }
}

void smooth_page(const Frame& f) {
    const Theme& theme = f.theme;
    ImDrawList& dl = *f.painter.draw_list;
    EditorState& state = f.state;
    const ControlRect p{f.rect.x0 + 30, f.rect.y0 + 24, f.rect.x1 - 196, f.rect.y1 - 22};
    dl.AddRectFilled(v2(p.x0, p.y0), v2(p.x1, p.y1), im_color(with_alpha(theme[EDGES], 18)), 4.0f);
    // Three decades span the plot: 200 Hz lies one third across, 2 kHz two thirds.
    const auto freq_x = [&](float hz) { return p.x0 + std::log(hz / 20.0f) / std::log(1000.0f) * p.width(); };
    const FitFont grid_font{FontFamily::Monospace, 7.5f};
    const Rgba grid_ink = with_alpha(theme[TEXT_DIM], 160);
    for (const int depth : {0, 6, 12, 18}) {
        const float y = p.y0 + static_cast<float>(depth) / SMOOTH_DEPTH_DB * p.height();
        dl.AddLine(v2(p.x0, y), v2(p.x1, y), im_color(with_alpha(theme[EDGES], 35)), 1.0f);
        painter_fit_text_owned(f.painter, p.x0 - 4, y, RIGHT_MIDDLE,
                               depth == 0 ? "0" : fmt::format("-{}", depth), grid_font, grid_ink);
    }
    struct GridLine {
        float hz;
        std::string_view label;
    };
    constexpr std::array<GridLine, 10> FREQ_GRID{{{20, "20"},
                                                  {50, "50"},
                                                  {100, "100"},
                                                  {200, "200"},
                                                  {500, "500"},
                                                  {1000, "1k"},
                                                  {2000, "2k"},
                                                  {5000, "5k"},
                                                  {10000, "10k"},
                                                  {20000, "20k"}}};
    for (const GridLine& g : FREQ_GRID) {
        const float x = freq_x(g.hz);
        dl.AddLine(v2(x, p.y0), v2(x, p.y1), im_color(with_alpha(theme[EDGES], 25)), 1.0f);
        painter_fit_text(f.painter, x, p.y1 + 9, CENTRE, g.label, grid_font, grid_ink);
    }

    // Three bands take four edges, and neighbours share one, so their tints meet without a gap.
    const SmoothEdges edges = smooth_band_edges(visual_value(state, "sm_xlo"), visual_value(state, "sm_xhi"));
    const std::array<float, 3> amounts{visual_value(state, "sm_lo"), visual_value(state, "sm_mid"),
                                       visual_value(state, "sm_hi")};
    for (std::size_t b = 0; b < 3; ++b) {
        const float x0 = freq_x(edges.hz[b]), x1 = freq_x(edges.hz[b + 1]);
        const float amount = or_zero(amounts[b]);
        // The tint deepens with the amount: 0 gives alpha 8, 100 gives 19 and 200 gives 30. The
        // clamp comes before the cast because a float outside the byte's range has no defined
        // conversion.
        const auto alpha =
            static_cast<std::uint8_t>(std::clamp(8.0f + 22.0f * amount / 200.0f, 0.0f, 255.0f));
        dl.AddRectFilled(v2(x0, p.y0), v2(x1, p.y1), im_color(with_alpha(BAND_COLORS[b], alpha)));
        painter_fit_text_owned(f.painter, (x0 + x1) / 2, p.y0 + 8, CENTRE,
                               fmt::format("{} {:.0f}%", BAND_NAMES[b], amount),
                               {FontFamily::Proportional, 8.0f}, with_alpha(BAND_COLORS[b], 200));
    }
    const std::array<std::pair<std::array<float, 2>, std::string_view>, 2> LEFT_ALONE{
        {{{20.0f, SMOOTH_LOW_EDGE_HZ}, "rumble: CLEANUP"},
         {{SMOOTH_HIGH_EDGE_HZ, 20000.0f}, "air: left alone"}}};
    for (const auto& [range, label] : LEFT_ALONE) {
        const float x0 = freq_x(range[0]), x1 = freq_x(range[1]);
        dl.AddRectFilled(v2(x0, p.y0), v2(x1, p.y1), im_color(with_alpha(theme[SCREENS], 200)));
        upward_text(f.painter, (x0 + x1) / 2, p.cy(), label, with_alpha(theme[TEXT_DIM], 170));
    }

    std::array<float, SMOOTH_REGION_COUNT> centres{}, depths{};
    for (std::size_t r = 0; r < SMOOTH_REGION_COUNT; ++r) {
        // Relaxed loads keep each value whole but set no order between them, so a centre and its
        // depth may stem from different updates. Copying them once lets the curve and the summary
        // of this frame work from the same numbers.
        centres[r] = state.shared->smooth_centres[r].load(std::memory_order_relaxed);
        depths[r] = state.shared->smooth_cuts[r].load(std::memory_order_relaxed);
    }
    const SmoothRegions regions{centres, depths};
    const bool cut_mode = std::lround(visual_value(state, "sm_mode")) == 1;
    const auto n = static_cast<std::size_t>(std::max(std::floor(p.width()), 2.0f));
    std::vector<float> cut(n);
    smooth_cut_curve(regions, cut_mode, cut);
    std::vector<float>& hold = state.smooth_hold[combine_id(area_id(), "sm_hold")];
    // Runs before the held curve is plotted, so that curve already takes in this frame's cut.
    smooth_hold_update(hold, cut);
    std::vector<ImVec2> pts(n);
    depth_points(hold, p, pts);
    draw_gapped_line(f.painter, pts, 1.0f, with_alpha(theme[HIGHLIGHT], 170));
    const ImU32 fill = im_color(with_alpha(theme[ACCENT_2], 60));
    for (std::size_t i = 0; i < n; ++i)
        if (cut[i] > 0.05f) {
            const float x = p.x0 + static_cast<float>(i);
            dl.AddLine(v2(x, p.y0),
                       v2(x, p.y0 + std::min(cut[i], SMOOTH_DEPTH_DB) / SMOOTH_DEPTH_DB * p.height()), fill,
                       1.0f);
        }
    depth_points(cut, p, pts);
    draw_gapped_line(f.painter, pts, 2.0f, theme[ACCENT_2]);

    const SmoothSummary summary = smooth_summary(regions);
    const float x = f.rect.x1 - 180, y = f.rect.y0 + 28;
    draw_info_row(f.painter, x, y, 0, "Mode", cut_mode ? "CUT" : "SMOOTH", theme[ACCENT_1]);
    draw_info_row(f.painter, x, y, 1, "Amount",
                  fmt::format("{:.0f}%", or_zero(visual_value(state, "sm_amt"))), theme[ACCENT_1]);
    draw_info_row(f.painter, x, y, 2, "Deepest cut now", smooth_deepest_text(summary), theme[ACCENT_2]);
    draw_info_row(f.painter, x, y, 3, "At", smooth_at_text(summary), theme[ACCENT_2]);
    draw_info_row(f.painter, x, y, 4, "Regions working",
                  fmt::format("{} of {}", summary.working, SMOOTH_REGION_COUNT), theme[ACCENT_3]);
    draw_info_row(f.painter, x, y, 5, "Added latency", "none", theme[TEXT_DIM]);
    if (visual_on(state, "sm_lis"))
        painter_fit_text(f.painter, p.cx(), p.y1 - 10, CENTRE,
                         "LISTENING: you hear only what SMOOTH takes out", {FontFamily::Proportional, 10.0f},
                         theme[HIGHLIGHT]);
    // Reached only while the page is really drawn: with SMOOTH off, dynamics_view returns earlier
    // and this timed repaint is not requested.
    request_repaint(state, SMOOTH_REPAINT);
}

}  // namespace

void dynamics_view(const Ui& ui, HostSetter&, EditorState& state, const ControlRect& rect) {
    const Frame f{ui, state, ui_painter(ui), current_palette(), rect};
    const std::uint8_t page = dynamics_page_shown(state.dynamics_page);
    const Theme& theme = f.theme;
    // The legends repeat the colours of the pages, some at another strength: BEFORE has alpha 120
    // here and 40 in the plot. A colour changed in a page has to be changed here too.
    switch (page) {
        case 0: {
            const std::array<PlotLegendEntry, 4> legend{
                PlotLegendEntry{"BEFORE", with_alpha(theme[TEXT], 120)},
                PlotLegendEntry{"AFTER", theme[ACCENT_2]}, PlotLegendEntry{"COMPRESSION", COMPRESSION_RED},
                PlotLegendEntry{"DE-ESS", DEESS_CYAN}};
            draw_plot_card(f.painter, rect, "DYNAMICS", legend);
            break;
        }
        case 1: {
            const std::array<PlotLegendEntry, 3> legend{PlotLegendEntry{"LOW", BAND_COLORS[0]},
                                                        PlotLegendEntry{"MID", BAND_COLORS[1]},
                                                        PlotLegendEntry{"HIGH", BAND_COLORS[2]}};
            draw_plot_card(f.painter, rect, "MULTIBAND", legend);
            break;
        }
        case 2: {
            const std::array<PlotLegendEntry, 3> legend{PlotLegendEntry{"VOCAL", theme[ACCENT_2]},
                                                        PlotLegendEntry{"BEAT", with_alpha(theme[TEXT], 110)},
                                                        PlotLegendEntry{"RIDER", theme[HIGHLIGHT]}};
            draw_plot_card(f.painter, rect, "VOCAL RIDER", legend);
            break;
        }
        // Takes every page past 2 and returns by itself, so the code after the switch sees only
        // pages 0 to 2.
        default: {
            const std::array<PlotLegendEntry, 2> legend{
                PlotLegendEntry{"CUTTING NOW", theme[ACCENT_2]},
                PlotLegendEntry{"RECENT DEEPEST", with_alpha(theme[HIGHLIGHT], 170)}};
            draw_plot_card(f.painter, rect, "SMOOTH", legend);
            if (!visual_on(state, "sm_on")) {
                draw_section_off_note(f.painter, rect, "SMOOTH");
                return;
            }
            smooth_page(f);
            return;
        }
    }
    // d_on governs pages 0 and 1 only. VOCAL RIDER is drawn regardless, and its Rider reading says
    // off while rdmode is below 1.
    if (page < 2 && !visual_on(state, "d_on")) {
        draw_section_off_note(f.painter, rect, "Dynamics");
        return;
    }
    compressor_page(f, page);
}

}  // namespace keld
