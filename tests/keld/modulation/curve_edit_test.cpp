// The curve editor's point edits without a window: grid divisions, snapping, adding, deleting,
// dragging and bending points, freehand painting, and the KNOB CURVES list.
#include "keld/modulation/curve_edit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "keld/modulation/knob_curve_list.h"
#include "keld/modulation/mod_shapes.h"
#include "keld/modulation/shape_library.h"
#include "keld/params/param_classifiers.h"

namespace keld {
namespace {

// Stands for a pointer position that is not a number. It compares unequal even to itself, so a NaN
// that leaked into a stored coordinate could not pass the equality checks below.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
// 100 x 100 points, y grows down: canvas (x, y) is screen (x * 100, 100 - y * 100).
constexpr PlotRect CANVAS{0, 0, 100, 100};

TEST(CurveEdit, GridDivisions) {
    LfoDef synced_quarter;  // synced at "1/4"
    LfoDef free_lfo;
    free_lfo.sync = false;
    LfoDef synced_bar;
    synced_bar.div = 2;  // "1 Bar"
    struct Case {
        const char* name;
        // Null picks curve_grid_divisions, the grid of a routing curve. Such a curve has no length
        // in beats, so its row alone gives the count.
        const LfoDef* lfo;
        std::uint8_t grid;
        bool snap;
        // Number of equal columns across the curve, where 0 means no snapping.
        int want;
    };
    // An LFO's count is its length divided by the grid step: 4 beats on 1/16 (a quarter beat) is
    // 16, and 4 beats on 1/64T (1/24 beat) is 96. One beat on a 1 Bar grid is 0.25, which rounds
    // to 0 and is raised to 1.
    const std::array cases{
        Case{"1/4 LFO on a 1 Bar grid rounds to 0, at least 1", &synced_quarter, 0, true, 1},
        Case{"free LFO (4 beats) on 1/16", &free_lfo, 8, true, 16},
        Case{"1 Bar LFO on 1/64T", &synced_bar, 13, true, 96},
        Case{"snap off", &free_lfo, 8, false, 0},
        Case{"grid row past the table counts as its last (1/64T)", &free_lfo, 200, true, 96},
        Case{"routing 1/4", nullptr, 2, true, 4},
        Case{"routing row past the table is 1/32", nullptr, 99, true, 32},
        Case{"routing snap off", nullptr, 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lfo ? lfo_grid_divisions(*c.lfo, c.grid, c.snap) : curve_grid_divisions(c.grid, c.snap),
                  c.want);
    }
}

TEST(CurveEdit, ShapeEditPointsAndPresetShapes) {
    EXPECT_EQ(shape_edit_points(SHAPE_SQUARE), lfo_shape_points(SHAPE_SQUARE));
    const std::vector<GPoint> sine = shape_edit_points(SHAPE_SINE);
    // 33 points make 32 equal segments, so index 8 sits at 8/32 = 0.25, where the sine peaks.
    // Levels run from 0 to 1 here, with 0.5 as the middle.
    ASSERT_EQ(sine.size(), 33u);
    EXPECT_FLOAT_EQ(sine[8].x, 0.25f);
    EXPECT_NEAR(sine[8].y, 1.0f, 1e-5f);
    EXPECT_NEAR(sine.back().y, 0.5f, 1e-3f);  // read just before the end of the cycle
    const std::vector<GPoint> triplet = shape_edit_points(SHAPE_TRIPLET_STEPS);
    ASSERT_EQ(triplet.size(), 6u);  // 3 steps, two points each, nothing before or after
    EXPECT_FLOAT_EQ(triplet.front().x, 0.0f);
    EXPECT_FLOAT_EQ(triplet.back().x, 1.0f);
    // Points 2 and 3 are the two ends of the second step, so they share a level.
    EXPECT_EQ(triplet[2].y, triplet[3].y);
    EXPECT_EQ(shape_edit_points(SHAPE_SAMPLE_HOLD).size(), 8u);

    EXPECT_EQ(preset_shape_index("Square"), SHAPE_SQUARE);
    EXPECT_EQ(preset_shape_index("Triplet Steps"), SHAPE_TRIPLET_STEPS);
    // A name that is no built-in shape gives the same answer as "Custom", so the result alone
    // cannot tell the two apart.
    EXPECT_EQ(preset_shape_index("Swell"), SHAPE_CUSTOM);
    EXPECT_EQ(preset_shape_index("Custom"), SHAPE_CUSTOM);
}

TEST(CurveEdit, WorkingPoints) {
    LfoDef lfo;  // Sine, with the default drawn points of another length
    // Drawn points count only while the shape is SHAPE_CUSTOM; under any other shape they are kept
    // but not shown.
    EXPECT_EQ(lfo_working_points(lfo), lfo_shape_points(SHAPE_SINE));
    lfo.shape = SHAPE_CUSTOM;
    lfo.points = {{0, 0.2f, 0}, {1, 0.8f, 0}};
    EXPECT_EQ(lfo_working_points(lfo), lfo.points);
    lfo.points.resize(1);  // a custom wave of one point shows the shape's stand-in
    EXPECT_EQ(lfo_working_points(lfo), lfo_shape_points(SHAPE_CUSTOM));

    // The identity line is what a routing shows when there is no route or its own curve is empty.
    const std::vector<GPoint> straight{{0, 0, 0}, {1, 1, 0}};
    EXPECT_EQ(route_working_points(nullptr), straight);
    ModRoute route{"g_3", 0, 0.25f, {}};
    EXPECT_EQ(route_working_points(&route), straight);
    route.curve = {{0, 1, 0}, {1, 0, 0}};
    EXPECT_EQ(route_working_points(&route), route.curve);
}

TEST(CurveEdit, HitTestsAndBendHandles) {
    const std::vector<GPoint> points{{0, 0, 0}, {0.5f, 1, 0}, {0.51f, 0.2f, 0}, {1, 0.205f, 0}};
    // Point 1 is drawn at (50, 0), about 2.2 away from the pointer. Point 2 is nearer in x but 79
    // away in y, so both axes have to count.
    EXPECT_EQ(point_hit(CANVAS, points, {52, 1}), std::optional<std::size_t>{1});
    EXPECT_EQ(point_hit(CANVAS, points, {20, 20}), std::nullopt);
    // Segment 0 has a handle at (25, 50); segment 1 is narrower than 0.02, segment 2 lower than 0.01.
    EXPECT_TRUE(has_bend_handle(points, 0));
    EXPECT_FALSE(has_bend_handle(points, 1));
    EXPECT_FALSE(has_bend_handle(points, 2));
    // The last point starts no segment, so its index has no handle.
    EXPECT_FALSE(has_bend_handle(points, 3));
    // The handle at (25, 50) is caught from 5 away and missed from 10 away.
    EXPECT_EQ(bend_handle_hit(CANVAS, points, {25, 55}), std::optional<std::size_t>{0});
    EXPECT_EQ(bend_handle_hit(CANVAS, points, {25, 60}), std::nullopt);
    // This is almost on the middle of segment 2, about (75.5, 79.75), and misses only because so
    // flat a segment has no handle.
    EXPECT_EQ(bend_handle_hit(CANVAS, points, {75, 80}), std::nullopt);
    EXPECT_EQ(bend_handle_hit(CANVAS, std::vector<GPoint>{{0, 0, 0}}, {0, 100}), std::nullopt);

    std::vector<GPoint> flat = points;
    drag_bend(flat, 2, 50);  // no handle: nothing bends
    EXPECT_EQ(flat, points);
}

TEST(CurveEdit, PointEditsKeepTheEndsAndTheOrder) {
    std::vector<GPoint> points{{0, 0, 0}, {1, 1, 0}};
    // The first and last points hold the curve's ends at x 0 and 1, so deleting either is refused
    // and the list stays as it was.
    EXPECT_FALSE(delete_middle_point(points, 0));
    EXPECT_FALSE(delete_middle_point(points, 1));
    EXPECT_EQ(points.size(), 2u);

    points[0].bend = 0.4f;
    EXPECT_EQ(insert_curve_point(points, 0.3f, 0.9f, 4), 1u);  // snapped to 0.25, bend of the point before
    EXPECT_EQ(points[1], (GPoint{0.25f, 0.9f, 0.4f}));
    // Both coordinates are clamped to 0..1, and the new point goes after the first one although
    // they share x 0.
    EXPECT_EQ(insert_curve_point(points, -3.0f, 2.0f, 0), 1u);  // never before the first point
    EXPECT_EQ(points[1], (GPoint{0.0f, 1.0f, 0.4f}));
    EXPECT_EQ(insert_curve_point(points, 1.0f, 0.5f, 0), 4u);  // at the end when none is greater
    // Each deletion shifts the indices: after this one, index 2 is the old end (1, 1). Removing
    // that leaves the point inserted at (1, 0.5) as the last.
    EXPECT_TRUE(delete_middle_point(points, 1));
    EXPECT_TRUE(delete_middle_point(points, 2));
    ASSERT_EQ(points.size(), 3u);

    struct Case {
        const char* name;
        std::size_t index;
        float fx, fy;
        // Grid divisions for the drag: with 4, x 0.61 is 2.44 columns, which rounds to 2 and gives
        // 0.5.
        int n;
        bool free;
        GPoint want;
    };
    // points: (0, 0), (0.25, 0.9), (1, 1)
    const std::array cases{
        Case{"first point stays at x 0", 0, 0.4f, 0.5f, 0, false, {0, 0.5f, 0.4f}},
        Case{"last point stays at x 1", 2, 0.2f, -1.0f, 0, false, {1, 0, 0}},
        Case{"middle point snaps to a quarter", 1, 0.61f, 0.33f, 4, false, {0.5f, 0.33f, 0.4f}},
        Case{"shift moves it freely", 1, 0.61f, 0.33f, 4, true, {0.61f, 0.33f, 0.4f}},
        Case{"kept between its neighbours", 1, 1.6f, 0.5f, 4, false, {1.0f, 0.5f, 0.4f}},
        Case{"a NaN position moves nothing", 1, NaN, 0.5f, 4, false, {0.25f, 0.9f, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for each case, so one drag cannot affect the next. The nonzero bends show
        // that a drag leaves the bend alone.
        std::vector<GPoint> moved{{0, 0, 0.4f}, {0.25f, 0.9f, 0.4f}, {1, 1, 0}};
        drag_curve_point(moved, c.index, c.fx, c.fy, c.n, c.free);
        EXPECT_EQ(moved[c.index], c.want);
    }
}

TEST(CurveEdit, BendFollowsThePointerDownward) {
    struct Case {
        const char* name;
        // The drag distance dy is in screen units and grows downward. 10 units give a bend of
        // 0.08, so 1000 would give 8 and is held at 1.
        float y0, y1, dy, want;
    };
    const std::array cases{
        Case{"rising segment, pointer down bends positive", 0, 1, 10, 0.08f},
        Case{"falling segment, pointer down bends negative", 1, 0, 10, -0.08f},
        Case{"clamped to 1", 0, 1, 1000, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GPoint> points{{0, c.y0, 0}, {1, c.y1, 0}};
        drag_bend(points, 0, c.dy);
        EXPECT_NEAR(points[0].bend, c.want, 1e-6f);
        // A positive bend sags a rising line below its straight middle.
        if (c.want > 0) {
            EXPECT_LT(curve_value_at(points, 0.5f), 0.5f);
        }
    }
}

TEST(CurveEdit, SteppedPaintingReplacesTheColumnsWithSteps) {
    std::vector<GPoint> points = shape_edit_points(SHAPE_SINE);
    // No previous position means the stroke starts here, and only the column under the pointer is
    // painted: 0.3 * 16 = 4.8, column 4. The returned position is the unsnapped one, to be passed
    // to the next call.
    const std::optional<GPoint> last = paint_stroke(points, 0.3f, 0.8f, std::nullopt, 16);
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, (GPoint{0.3f, 0.8f, 0}));
    // Column 4 (0.25..0.3125) is one step at 0.8, with the old curve on each side.
    EXPECT_FLOAT_EQ(curve_value_at(points, 0.26f), 0.8f);
    EXPECT_FLOAT_EQ(curve_value_at(points, 0.31f), 0.8f);
    // The shape's value runs from -1 to 1 and is mapped to the curve's 0..1. The tolerance leaves
    // room for the straight segments that stand in for the sine.
    EXPECT_NEAR(curve_value_at(points, 0.2f), (lfo_shape_value(SHAPE_SINE, 0.2) + 1) / 2, 0.02f);
    EXPECT_NEAR(curve_value_at(points, 0.4f), (lfo_shape_value(SHAPE_SINE, 0.4) + 1) / 2, 0.02f);
    EXPECT_FLOAT_EQ(points.front().x, 0.0f);
    EXPECT_FLOAT_EQ(points.back().x, 1.0f);
    // Equal x is allowed, because a jump between two steps is two points at the same x.
    for (std::size_t i = 1; i < points.size(); ++i) EXPECT_LE(points[i - 1].x, points[i].x) << i;

    // A quick stroke to column 8: every column between is a step at an interpolated level.
    paint_stroke(points, 0.55f, 0.0f, last, 16);
    // The stroke goes from 0.8 in column 4 to 0 in column 8, a drop of 0.2 per column; each is
    // read at its centre, away from the jumps.
    for (int c = 4; c <= 8; ++c) {
        SCOPED_TRACE(c);
        const float want = 0.8f - 0.2f * static_cast<float>(c - 4);
        EXPECT_NEAR(curve_value_at(points, (static_cast<float>(c) + 0.5f) / 16.0f), want, 1e-5f);
    }
    // Equal levels in a row are compacted: painting one level over all 16 columns leaves 2 points.
    std::vector<GPoint> flat{{0, 0, 0}, {1, 1, 0}};
    const auto start = paint_stroke(flat, 0.0f, 0.5f, std::nullopt, 16);
    // x 1.0 would fall in column 16, one past the end, so it has to count as column 15.
    paint_stroke(flat, 1.0f, 0.5f, start, 16);
    EXPECT_EQ(flat, (std::vector<GPoint>{{0, 0.5f, 0}, {1, 0.5f, 0}}));
}

TEST(CurveEdit, SmoothPaintingAndItsEdges) {
    std::vector<GPoint> points{{0, 0, 0}, {1, 1, 0}};
    // Without a grid the stroke paints in 64 columns, one point each: 0.5 is column 32.
    const auto last = paint_stroke(points, 0.5f, 0.2f, std::nullopt, 0);
    EXPECT_EQ(points, (std::vector<GPoint>{{0, 0, 0}, {0.5f, 0.2f, 0}, {1, 1, 0}}));  // one column: one point
    paint_stroke(points, 0.75f, 0.6f, last, 0);  // columns 32..48 interpolated
    // Column 40 is halfway between 32 and 48, so its level is halfway between 0.2 and 0.6.
    EXPECT_NEAR(curve_value_at(points, 40.0f / 64.0f), 0.4f, 1e-5f);

    std::vector<GPoint> none;
    paint_stroke(none, 0.5f, 0.7f, std::nullopt, 0);  // no old points: ends at 0 and 1
    EXPECT_EQ(none, (std::vector<GPoint>{{0, 0, 0}, {0.5f, 0.7f, 0}, {1, 1, 0}}));

    const std::vector<GPoint> before = points;
    // A NaN position hands back the previous one, so the stroke can go on from there at the next
    // good position.
    EXPECT_EQ(paint_stroke(points, NaN, 0.5f, last, 16), last);
    EXPECT_EQ(points, before);
}

TEST(KnobCurveList, GroupsSortsAndMarksOwnCurves) {
    // The second field is the source: 0 reads as LFO 1 and 4 as Vocal Envelope in the rows below.
    // Only route 1 has points of its own.
    const std::vector<ModRoute> routes{
        {"unknown_id", 0, 0.25f, {}},
        {"rsize", 4, 0.25f, {{0, 0, 0}, {1, 1, 0}}},
        {"g_3", 0, 0.25f, {}},
        {"g_1", 0, 0.25f, {}},
    };
    // The expected grouping rests on these two sections, so the test stops here if the parameter
    // table files them elsewhere.
    ASSERT_EQ(param_section("g_3"), "EQ");
    ASSERT_EQ(param_section("rsize"), "REVERB");
    // Names pair with routes by index; a route without one shows its parameter id instead.
    const std::vector<std::string> names{"unknown_id", "Size", "Band 3 Gain"};  // route 3's name is missing
    // Section headings come in alphabetical order and carry no route. The other rows hold the
    // index into the routes as passed in, so sorting does not lose which route a row edits.
    const std::vector<KnobCurveRow> want{
        {"EQ", std::nullopt},
        {"LFO 1 -> Band 3 Gain", 2},
        {"LFO 1 -> g_1", 3},
        {"OTHER", std::nullopt},
        {"LFO 1 -> unknown_id", 0},
        {"REVERB", std::nullopt},
        {"Vocal Envelope -> Size", 1, true},
    };
    const std::vector<KnobCurveRow> rows = knob_curve_rows(routes, names);
    ASSERT_EQ(rows.size(), want.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].text, want[i].text);
        EXPECT_EQ(rows[i].route, want[i].route);
        EXPECT_EQ(rows[i].own_curve, want[i].own_curve);
    }
    // No routes give no rows at all, not even a heading.
    EXPECT_TRUE(knob_curve_rows({}, {}).empty());
}

}  // namespace
}  // namespace keld
