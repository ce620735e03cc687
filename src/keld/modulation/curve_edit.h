#pragma once
// What the curve editor does to a point list, without drawing: the snap grids, the editable
// points of an LFO or a routing, hit tests on the canvas, adding, deleting and dragging points
// and bends, and freehand painting. Points stay ordered by x; the first and the last point are
// never removed. All pure. [thread-safe]
//
// Index
// - [SECTION] Grids
// - [SECTION] Working points
// - [SECTION] Hit tests
// - [SECTION] Point edits
// - [SECTION] Freehand painting

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "keld/modulation/mod_plot.h"
#include "keld/records/mod_config.h"

namespace keld {

// [SECTION] Grids

struct LfoGridRow {
    std::string_view name;
    double beats;  // length of one division
};
inline constexpr std::array<LfoGridRow, 14> LFO_GRID{{{"1 Bar", 4.0},
                                                      {"1/2", 2.0},
                                                      {"1/4", 1.0},
                                                      {"1/4T", 2.0 / 3.0},
                                                      {"1/8D", 0.75},
                                                      {"1/8", 0.5},
                                                      {"1/8T", 1.0 / 3.0},
                                                      {"1/16D", 0.375},
                                                      {"1/16", 0.25},
                                                      {"1/16T", 1.0 / 6.0},
                                                      {"1/32", 0.125},
                                                      {"1/32T", 1.0 / 12.0},
                                                      {"1/64", 0.0625},
                                                      {"1/64T", 1.0 / 24.0}}};

struct CurveGridRow {
    std::string_view name;
    int divisions;
};
inline constexpr std::array<CurveGridRow, 12> CURVE_GRID{{{"1/2", 2},
                                                          {"1/3", 3},
                                                          {"1/4", 4},
                                                          {"1/5", 5},
                                                          {"1/6", 6},
                                                          {"1/8", 8},
                                                          {"1/10", 10},
                                                          {"1/12", 12},
                                                          {"1/16", 16},
                                                          {"1/20", 20},
                                                          {"1/24", 24},
                                                          {"1/32", 32}}};

// Divisions of the x axis points snap to: 0 with SNAP off. A routing counts CURVE_GRID's row; an
// LFO counts how many grid rows fit one cycle (its division synced, 4 beats free), 1..256. A row
// past a table's end counts as its last.
[[nodiscard]] int curve_grid_divisions(std::uint8_t grid, bool snap) noexcept;
[[nodiscard]] int lfo_grid_divisions(const LfoDef& lfo, std::uint8_t grid, bool snap) noexcept;

// x rounded to the nearest 1/n when n > 0.
[[nodiscard]] float snap_to_grid(float x, int n) noexcept;

// [SECTION] Working points

// The points the editor shows of an LFO: its own when Custom with two or more, else its shape's.
[[nodiscard]] std::vector<GPoint> lfo_working_points(const LfoDef& lfo);
// A route's curve when it has two or more points, else the straight (0, 0) - (1, 1).
[[nodiscard]] std::vector<GPoint> route_working_points(const ModRoute* route);

// Points a drawn edit of `shape` starts from: the shape's own points for Triangle .. Pulse, 4
// constant steps for Stairs and Sample & Hold, 3 for Triplet Steps, else 33 samples at i/32.
[[nodiscard]] std::vector<GPoint> shape_edit_points(std::uint8_t shape);

// The LFO shape a preset of that name sets: the standard shapes by name, Custom for the rest.
[[nodiscard]] std::uint8_t preset_shape_index(std::string_view name) noexcept;

// [SECTION] Hit tests
// The canvas maps x 0..1 to left..right and y 0..1 to bottom..top.

[[nodiscard]] PlotPoint canvas_point(const PlotRect& canvas, float x, float y) noexcept;
// Segment i has a bend handle when it is at least 0.02 wide and 0.01 high; it sits on the curve
// at the segment's middle.
[[nodiscard]] bool has_bend_handle(std::span<const GPoint> points, std::size_t i) noexcept;
[[nodiscard]] PlotPoint bend_handle_point(const PlotRect& canvas, std::span<const GPoint> points,
                                          std::size_t i) noexcept;
// The nearest point less than 10 screen points from `pointer`.
[[nodiscard]] std::optional<std::size_t> point_hit(const PlotRect& canvas, std::span<const GPoint> points,
                                                   PlotPoint pointer) noexcept;
// The first segment whose bend handle lies less than 9 points from `pointer`.
[[nodiscard]] std::optional<std::size_t> bend_handle_hit(const PlotRect& canvas,
                                                         std::span<const GPoint> points,
                                                         PlotPoint pointer) noexcept;

// [SECTION] Point edits

// Adds (snap_to_grid(clamp(fx)), clamp(fy)) after the last point at or left of it (never before
// the first), with the bend of the point before; returns its index.
std::size_t insert_curve_point(std::vector<GPoint>& points, float fx, float fy, int n);
// Removes point i unless it is the first or the last; true when removed.
bool delete_middle_point(std::vector<GPoint>& points, std::size_t i);
// Moves point i: the first stays at x 0, the last at x 1, the others take fx (snapped unless
// `free`) kept between their neighbours; y = clamp(fy) for all. A non-finite fx or fy moves
// nothing.
void drag_curve_point(std::vector<GPoint>& points, std::size_t i, float fx, float fy, int n, bool free);
// Bends segment i by 0.008 per point the pointer moved down (`dy`): the line bows toward the
// bottom. Kept in -1..1; nothing for a segment without a handle.
void drag_bend(std::vector<GPoint>& points, std::size_t i, float dy);

// [SECTION] Freehand painting

// One step of a stroke from `last` (none at the stroke's start) to (fx, fy): with n >= 2 every
// grid column touched becomes a constant step, else the 64 columns become points. Levels between
// the columns of `last` and the pointer are interpolated; the old points of the painted range go,
// an end point is added where the list would start after 0 or stop before 1, and runs of equal
// straight levels are compacted. Returns the position to pass as `last` next time; a non-finite
// position paints nothing and returns `last`.
std::optional<GPoint> paint_stroke(std::vector<GPoint>& points, float fx, float fy,
                                   std::optional<GPoint> last, int n);

}  // namespace keld
