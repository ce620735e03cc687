#pragma once
// The painters the read-only views share: the card a plot sits on, a dB grid, a line with gaps, a
// pitch track, a row of a label / value list, the five coloured frequency regions and the note
// shown over a section that is off. Each paints through the frame's painter and keeps nothing between frames.
// What can be computed without painting (the grid's values, the runs of a line) is computed by
// its own function, tested without a window. [editor-thread], inside an ImGui window.

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/pitch_trace.h"

namespace keld {

struct PlotLegendEntry {
    std::string_view label;
    Rgba color;
};

// The card: Screens with corner radius 8, an Edges / lines outline at alpha 120, the title at
// the top left in Accent 1 and the legend's dots and labels to its right.
void draw_plot_card(const Painter& painter, const ControlRect& rect, std::string_view title,
                    std::span<const PlotLegendEntry> legend);

// The grid's dB values from 0 down to `floor_db` (negative): every 20 dB below a floor of -40,
// else every 6 dB. Empty for a floor that is not negative or not a number. [thread-safe]
[[nodiscard]] std::vector<int> db_grid_values(float floor_db);
// A line and its value for each of db_grid_values, 0 dB at the top, the floor at the bottom.
void draw_db_grid(const Painter& painter, const ControlRect& rect, float floor_db);

// The runs of at least two points between points whose x or y is not finite, as (first, count)
// over `points`; shorter runs are dropped. [thread-safe]
struct PointRun {
    std::size_t first = 0, count = 0;
    bool operator==(const PointRun&) const = default;
};
[[nodiscard]] std::vector<PointRun> gapped_runs(std::span<const ImVec2> points);
// Each run as an open polyline; a width of 0 or less paints nothing visible.
void draw_gapped_line(const Painter& painter, std::span<const ImVec2> points, float width, Rgba color);

// A pitch track shown as centre +- half: the pieces of pitch_trace_pieces as one gapped line.
void draw_pitch_trace(const Painter& painter, std::span<const float> values, const TraceLayout& layout,
                      float centre, float half, Rgba color, float width);

// Row `row` of a label / value list 17 points apart: the label at x in Text (dim), the value
// right-aligned at x + 168 in `value_color`.
void draw_info_row(const Painter& painter, float x, float y, int row, std::string_view label,
                   std::string_view value, Rgba value_color);

// The five regions of BAND_REGIONS clipped to `plot`: a faint fill, a line at each region's
// upper edge and, with `labels`, the names of regions wider than 40 points.
void draw_band_regions(const Painter& painter, const ControlRect& plot,
                       const std::function<float(float)>& freq_to_x, bool labels);

// "<section> is off: turn it on to see what it does to the vocal", centred just below the middle.
void draw_section_off_note(const Painter& painter, const ControlRect& rect, std::string_view section);

}  // namespace keld
