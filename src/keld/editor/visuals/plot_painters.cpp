/*
 * Paints the shared parts of the read-only plots onto the painter's ImGui draw list, reading theme
 * colours from the current palette on each call. Values are worked out first and painted second:
 * the dB grid follows db_grid_values, and a pitch trace becomes one list of points with NaN
 * separators that gapped_runs cuts into polylines. Screen y grows downward, so the top of a plot
 * is rect.y0 and levels are subtracted from rect.y1. Apart from the trace's point buffer, which is
 * cleared at the start of each use, no call leaves data for the next.
 */
#include "keld/editor/visuals/plot_painters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "keld/editor/core/band_regions.h"
#include "keld/editor/core/text_fit.h"
#include "keld/editor/core/vec2.h"

namespace keld {

namespace {

constexpr float CARD_RADIUS = 8.0f;
constexpr float INFO_ROW_PITCH = 17.0f;
// Offset of the value's right edge, not its left: draw_info_row aligns the value RIGHT_MIDDLE, so
// longer values grow back towards the label.
constexpr float INFO_VALUE_X = 168.0f;
constexpr float REGION_LABEL_MIN_WIDTH = 40.0f;

}  // namespace

void draw_plot_card(const Painter& painter, const ControlRect& rect, std::string_view title,
                    std::span<const PlotLegendEntry> legend) {
    const Theme theme = current_palette();
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(theme[SCREENS]), CARD_RADIUS);
    dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(with_alpha(theme[EDGES], 120)),
               CARD_RADIUS, 0, 1.0f);
    const float y = rect.y0 + 9;
    const FitRect t = painter_fit_text(painter, rect.x0 + 10, y, LEFT_MIDDLE, title,
                                       {FontFamily::Proportional, 9.5f}, theme[ACCENT_1]);
    // Each legend entry starts from the right edge reported for the text before it, so a longer
    // title or label pushes the rest along.
    float x = t.max_x + 10;
    for (const PlotLegendEntry& e : legend) {
        dl.AddCircleFilled(v2(x + 4, y), 3.5f, im_color(e.color));
        const FitRect l = painter_fit_text(painter, x + 11, y, LEFT_MIDDLE, e.label,
                                           {FontFamily::Proportional, 9.0f}, theme[TEXT_DIM]);
        x = l.max_x + 12;
    }
}

std::vector<int> db_grid_values(float floor_db) {
    std::vector<int> values;
    // Negated so that NaN is refused too. A floor of 0 would otherwise yield the single value 0
    // and make draw_db_grid divide by zero.
    if (!(floor_db < 0.0f)) return values;
    // A floor of -60 gives 0, -20, -40, -60. A floor of exactly -40 still takes the 6 dB step and
    // ends at -36, the last value not under the floor.
    const int step = floor_db < -40.0f ? 20 : 6;
    for (int v = 0; static_cast<float>(v) >= floor_db; v -= step) values.push_back(v);
    return values;
}

void draw_db_grid(const Painter& painter, const ControlRect& rect, float floor_db) {
    const Theme theme = current_palette();
    const ImU32 line = im_color(with_alpha(theme[EDGES], 30));
    for (const int v : db_grid_values(floor_db)) {
        // The list is empty unless the floor is negative, so the divisor is positive. With a floor
        // of -60, the value -20 gives 40 / 60 = 0.67, a line one third of the way down.
        const float t = std::clamp((static_cast<float>(v) - floor_db) / -floor_db, 0.0f, 1.0f);
        const float y = rect.y1 - t * rect.height();
        painter.draw_list->AddLine(v2(rect.x0, y), v2(rect.x1, y), line, 1.0f);
        painter_fit_text_display(painter, rect.x0 + 2, y - 5, LEFT_MIDDLE, v, {FontFamily::Monospace, 7.5f},
                                 with_alpha(theme[TEXT_DIM], 150));
    }
}

std::vector<PointRun> gapped_runs(std::span<const ImVec2> points) {
    std::vector<PointRun> runs;
    // Start of the run still open. For good, good, NaN, good, NaN, good, good the result is (0, 2)
    // and (5, 2): the lone point at 3 is dropped because a line needs two ends.
    std::size_t first = 0;
    const auto close = [&](std::size_t end) {
        if (end - first >= 2) runs.push_back({first, end - first});
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (std::isfinite(points[i].x) && std::isfinite(points[i].y)) continue;
        close(i);
        first = i + 1;
    }
    // The last run has no separator after it, so it has to be closed here.
    close(points.size());
    return runs;
}

void draw_gapped_line(const Painter& painter, std::span<const ImVec2> points, float width, Rgba color) {
    if (!(width > 0.0f)) return;
    for (const PointRun& run : gapped_runs(points))
        painter.draw_list->AddPolyline(points.data() + run.first, static_cast<int>(run.count),
                                       im_color(color), ImDrawFlags_None, width);
}

void draw_pitch_trace(const Painter& painter, std::span<const float> values, const TraceLayout& layout,
                      float centre, float half, Rgba color, float width) {
    static std::vector<ImVec2> points;  // the editor thread's, reused by every trace
    // Clearing keeps the capacity, so once the buffer has grown, traces of similar length need no
    // new allocation.
    points.clear();
    constexpr float GAP = std::numeric_limits<float>::quiet_NaN();
    for (const auto& piece : pitch_trace_pieces(values, layout, centre, half)) {
        for (const TracePoint& p : piece) points.emplace_back(p.x, p.y);
        // Without this separator the end of one piece would be joined to the start of the next.
        // The one after the last piece only closes its run.
        points.emplace_back(GAP, GAP);
    }
    draw_gapped_line(painter, points, width, color);
}

void draw_info_row(const Painter& painter, float x, float y, int row, std::string_view label,
                   std::string_view value, Rgba value_color) {
    const Theme theme = current_palette();
    const float ry = y + static_cast<float>(row) * INFO_ROW_PITCH;
    painter_fit_text(painter, x, ry, LEFT_MIDDLE, label, {FontFamily::Proportional, 9.5f}, theme[TEXT_DIM]);
    painter_fit_text(painter, x + INFO_VALUE_X, ry, RIGHT_MIDDLE, value, {FontFamily::Monospace, 10.0f},
                     value_color);
}

void draw_band_regions(const Painter& painter, const ControlRect& plot,
                       const std::function<float(float)>& freq_to_x, bool labels) {
    ImDrawList& dl = *painter.draw_list;
    for (const BandRegion& band : BAND_REGIONS) {
        const float x0 = std::max(freq_to_x(band.low), plot.x0);
        const float x1 = std::min(freq_to_x(band.high), plot.x1);
        // Skips a region that clipping left empty, and one for which freq_to_x returned NaN. The
        // mapping has to rise with frequency, or no region passes.
        if (!(x0 < x1)) continue;
        dl.AddRectFilled(v2(x0, plot.y0), v2(x1, plot.y1), im_color(with_alpha(band.color, 16)));
        dl.AddLine(v2(x1, plot.y0), v2(x1, plot.y1), im_color(with_alpha(band.color, 50)), 1.0f);
        // The width is the clipped one, so a wide region that is mostly outside the plot loses its
        // name.
        if (labels && x1 - x0 > REGION_LABEL_MIN_WIDTH)
            painter_fit_text(painter, (x0 + x1) * 0.5f, plot.y0 + 7, CENTRE, band.name,
                             {FontFamily::Proportional, 8.5f}, with_alpha(band.color, 200));
    }
}

void draw_section_off_note(const Painter& painter, const ControlRect& rect, std::string_view section) {
    painter_fit_text_owned(painter, rect.cx(), rect.cy() + 6, CENTRE,
                           fmt::format("{} is off: turn it on to see what it does to the vocal", section),
                           {FontFamily::Proportional, 11.5f}, current_palette()[TEXT_DIM]);
}

}  // namespace keld
