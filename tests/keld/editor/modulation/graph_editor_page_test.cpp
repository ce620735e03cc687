// The GRAPH EDITOR tab on headless frames, through the MODULATION page and its write-back: the
// sidebar and its fallback, routing curves (presets, points, snapping), LFO waves (presets and
// freehand painting) and the step-sequencer editor's canvas and chips.
#include "keld/editor/modulation/graph_editor_page.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <vector>

#include "controls_fixture.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/page_flags.h"
#include "keld/editor/modulation/curve_graph_editor.h"
#include "keld/editor/modulation/modulation_panel.h"
#include "keld/editor/modulation/step_seq_editor.h"
#include "keld/modulation/mod_shapes.h"
#include "keld/modulation/shape_library.h"
#include "keld/records/mod_config.h"
#include "page_areas.h"

namespace keld::test_editor {
namespace {

using modulation_areas::AWAY_X;
using modulation_areas::AWAY_Y;
using modulation_areas::PAGE;
// The tab's content is 218..1222 x 84..684; the sidebar is 196 wide, the main area starts at 428.
constexpr float MAIN_X = 428, MAIN_Y = 84;
constexpr float CANVAS_L = 462, CANVAS_R = 1214;
// Routing canvas (two rows of preset chips): 184..584; LFO canvas (three rows): 214..584; step
// canvas (two rows of pattern chips): 184..610.
constexpr float ROUTE_TOP = 184, ROUTE_BOTTOM = 584, LFO_TOP = 214, LFO_BOTTOM = 584;
constexpr float STEP_TOP = 184, STEP_BOTTOM = 610;

// Dear ImGui reads the pointer in whole points: a fraction of the canvas is exact to about this.
constexpr float POINT_FRACTION = 0.003f;

float canvas_x(float fx) {
    return CANVAS_L + fx * (CANVAS_R - CANVAS_L);
}

class GraphEditorPage : public ControlsFixture, public ::testing::Test {
  protected:
    static constexpr ControlRect MAIN{MAIN_X, MAIN_Y, 1222, 684};
    GraphEditorPage() {
        state_->modulation_open = true;
        state_->modulation_view = MOD_TAB_GRAPH;
        auto config = fields().mod_cfg.write();
        mod_config_fill_defaults(*config);
        config->routes = {{"rsize", 4, -0.5f, {}}, {"g_3", 20, 0.1f, {}}};
    }
    PersistedFields& fields() { return state_->params->fields; }
    ModConfig stored() { return *fields().mod_cfg.read(); }
    // One frame of the MODULATION panel, or of `body` in its place.
    void draw(float x = AWAY_X, float y = AWAY_Y, bool down = false, bool shift = false) {
        frame({.x = x, .y = y, .down = down, .shift = shift}, [this] {
            if (body_)
                body_();
            else if (state_->modulation_open)
                modulation_panel(ui_, *setter_, *state_, PAGE);
        });
    }
    std::function<void()> body_;
    // Half a second of frames: the next press is no double click.
    void settle() {
        for (int i = 0; i < 30; ++i) draw();
    }
    void click(float x, float y) {
        settle();
        draw(x, y);
        draw(x, y, true);
        draw(x, y);
    }
    void double_click(float x, float y) {
        settle();
        for (const bool down : {false, true, false, true, false}) draw(x, y, down);
    }
    void right_click(float x, float y) {
        settle();
        draw(x, y);
        ImGui::GetIO().MouseDown[1] = true;
        draw(x, y);
        ImGui::GetIO().MouseDown[1] = false;
        draw(x, y);
    }
    // A press at `from` dragged to `to` in ten steps.
    void drag(ImVec2 from, ImVec2 to, bool shift = false) {
        settle();
        draw(from.x, from.y);
        draw(from.x, from.y, true, shift);
        for (int i = 1; i <= 10; ++i) {
            const float t = static_cast<float>(i) / 10.0f;
            draw(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, true, shift);
        }
        draw(to.x, to.y, false, shift);
    }
    // Preset chip i of the curve or step editor (eight per row in this width).
    static ImVec2 chip(std::size_t i) {
        return {MAIN_X + 92.0f * static_cast<float>(i % 8) + 43,
                MAIN_Y + 28 + 30.0f * static_cast<float>(i / 8) + 12};
    }
    void select_route(std::size_t i) {
        const ModRoute r = stored().routes[i];
        state_->modulation_target = RouteGraph{r.target, r.src};
    }
};

TEST_F(GraphEditorPage, SidebarPicksAndFallsBack) {
    // LFO 2 is the second chip of the first row; Seq 1 the first chip under STEP SEQUENCERS.
    click(226 + 93 + 40, 84 + 26 + 10);
    EXPECT_EQ(state_->modulation_target, GraphSelection{LfoGraph{1}});
    state_->graph_selected_point = 3;
    click(226 + 40, 84 + 26 + 8 * 23 + 24 + 10);
    EXPECT_EQ(state_->modulation_target, GraphSelection{SeqGraph{0}});
    EXPECT_FALSE(state_->graph_selected_point);

    // A routing whose route has gone falls back to LFO 1 and drops the point.
    state_->modulation_target = RouteGraph{"nothere", 3};
    state_->graph_selected_point = 1;
    draw();
    EXPECT_EQ(state_->modulation_target, GraphSelection{LfoGraph{0}});
    EXPECT_FALSE(state_->graph_selected_point);
}

TEST_F(GraphEditorPage, RoutingPresetsAndPoints) {
    select_route(0);
    const std::uint32_t before = state_->shared->mod_generation.load();
    draw();
    draw();
    EXPECT_EQ(state_->shared->mod_generation.load(), before) << "showing the straight line writes nothing";

    click(chip(1).x, chip(1).y);  // "Inverted"
    EXPECT_EQ(stored().routes[0].curve, (std::vector<GPoint>{{0, 1, 0}, {1, 0, 0}}));
    click(chip(0).x, chip(0).y);  // "Straight"
    EXPECT_TRUE(stored().routes[0].curve.empty());

    // Moving the first point of the straight default stores a curve of two points.
    drag({canvas_x(0), ROUTE_BOTTOM}, {canvas_x(0.1f), ROUTE_BOTTOM - 100});
    EXPECT_EQ(stored().routes[0].curve, (std::vector<GPoint>{{0, 0.25f, 0}, {1, 1, 0}}));
    EXPECT_EQ(state_->graph_selected_point, std::optional<std::size_t>{0});

    // Double-clicking an end point does nothing; on empty canvas it adds a point there.
    double_click(canvas_x(1), ROUTE_TOP);
    EXPECT_EQ(stored().routes[0].curve.size(), 2u);
    state_->graph_snap = false;
    double_click(canvas_x(0.5f), ROUTE_BOTTOM - 0.1f * 400);
    ASSERT_EQ(stored().routes[0].curve.size(), 3u);
    EXPECT_NEAR(stored().routes[0].curve[1].x, 0.5f, POINT_FRACTION);
    EXPECT_NEAR(stored().routes[0].curve[1].y, 0.1f, POINT_FRACTION);
    EXPECT_EQ(state_->graph_selected_point, std::optional<std::size_t>{1});
    // A right-click deletes it again.
    right_click(canvas_x(0.5f), ROUTE_BOTTOM - 0.1f * 400);
    EXPECT_EQ(stored().routes[0].curve.size(), 2u);
    EXPECT_FALSE(state_->graph_selected_point);
    EXPECT_EQ(undo_steps(), 0u) << "the graph editor pushes no undo step";
}

TEST_F(GraphEditorPage, SnapMovesMiddlePointsToTheGridUnlessShift) {
    {
        auto config = fields().mod_cfg.write();
        config->routes[0].curve = {{0, 0, 0}, {0.3f, 0.3f, 0}, {1, 1, 0}};
    }
    select_route(0);
    state_->graph_grid = 2;  // "1/4"
    const ImVec2 middle{canvas_x(0.3f), ROUTE_BOTTOM - 0.3f * 400};
    drag(middle, {canvas_x(0.61f), ROUTE_BOTTOM - 0.77f * 400});
    GPoint moved = stored().routes[0].curve[1];
    EXPECT_FLOAT_EQ(moved.x, 0.5f);
    EXPECT_NEAR(moved.y, 0.77f, POINT_FRACTION) << "y never snaps";
    drag({canvas_x(0.5f), ROUTE_BOTTOM - 0.77f * 400}, {canvas_x(0.61f), ROUTE_BOTTOM - 0.5f * 400}, true);
    moved = stored().routes[0].curve[1];
    EXPECT_NEAR(moved.x, 0.61f, POINT_FRACTION);
}

TEST_F(GraphEditorPage, BendDiamondDragsAndStraightens) {
    select_route(0);
    // The straight default's only segment has its diamond at the middle of the canvas.
    const ImVec2 diamond{canvas_x(0.5f), ROUTE_BOTTOM - 200};
    drag(diamond, {diamond.x, diamond.y + 50});
    const float bend = stored().routes[0].curve.at(0).bend;
    EXPECT_NEAR(bend, 0.4f, 1e-4f);
    const float y_mid = curve_value_at(stored().routes[0].curve, 0.5f);
    double_click(diamond.x, ROUTE_BOTTOM - 400 * y_mid);
    EXPECT_EQ(stored().routes[0].curve.at(0).bend, 0.0f);
}

TEST_F(GraphEditorPage, LfoPresetsAndFreehandPainting) {
    state_->modulation_target = LfoGraph{0};
    const std::vector<CurvePreset> shapes = drawn_shape_presets();
    const auto index_of = [&](std::string_view name) {
        for (std::size_t i = 0; i < shapes.size(); ++i)
            if (shapes[i].name == name) return i;
        ADD_FAILURE() << name;
        return std::size_t{0};
    };
    ImVec2 at = chip(index_of("Square"));
    click(at.x, at.y);
    EXPECT_EQ(stored().lfo[0].shape, SHAPE_SQUARE);
    EXPECT_EQ(stored().lfo[0].points, lfo_shape_points(SHAPE_SQUARE));
    at = chip(index_of("Swell"));
    click(at.x, at.y);
    EXPECT_EQ(stored().lfo[0].shape, SHAPE_CUSTOM);

    // DRAW on an untouched Sine, with SNAP on a free 1/16 grid: 16 columns of constant steps.
    state_->modulation_target = LfoGraph{1};
    {
        auto config = fields().mod_cfg.write();
        config->lfo[1].sync = false;
    }
    state_->graph_draw = true;
    state_->graph_grid = 8;
    const float height = LFO_BOTTOM - LFO_TOP;
    drag({canvas_x(0.26f), LFO_BOTTOM - 0.9f * height}, {canvas_x(0.55f), LFO_BOTTOM - 0.9f * height});
    const LfoDef painted = stored().lfo[1];
    EXPECT_EQ(painted.shape, SHAPE_CUSTOM);
    for (const float x : {0.26f, 0.4f, 0.55f})
        EXPECT_NEAR(curve_value_at(painted.points, x), 0.9f, POINT_FRACTION) << x;
    // Outside the stroke the 33-point sine remains.
    EXPECT_NEAR(curve_value_at(painted.points, 0.75f), 0.0f, 1e-4f);
    EXPECT_NEAR(curve_value_at(painted.points, 0.125f), (lfo_shape_value(SHAPE_SINE, 0.125) + 1) / 2, 1e-4f);
    for (const GPoint& p : painted.points) {
        const float columns = p.x * 16;
        if (p.x > 0.24f && p.x < 0.57f) {
            EXPECT_NEAR(columns, std::round(columns), 1e-4f) << p.x;
        }
    }
}

TEST_F(GraphEditorPage, StepCanvasAndChips) {
    state_->modulation_target = SeqGraph{0};
    {
        auto config = fields().mod_cfg.write();
        config->seq[0].steps = 4;
    }
    const float height = STEP_BOTTOM - STEP_TOP;
    const float step_w = (CANVAS_R - CANVAS_L) / 4;
    const auto step_x = [&](int k) { return CANVAS_L + step_w * (static_cast<float>(k) + 0.5f); };
    struct Case {
        const char* name;
        float fraction;
        bool snap;
        float want;
    };
    const std::array cases{Case{"SNAP, 60 %", 0.60f, true, 0.5f}, Case{"SNAP, 63 %", 0.63f, true, 0.75f},
                           Case{"free, 63 %", 0.63f, false, 0.63f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_->graph_snap = c.snap;
        click(step_x(1), STEP_BOTTOM - c.fraction * height);
        EXPECT_NEAR(stored().seq[0].vals[1], c.want, POINT_FRACTION);
    }
    state_->graph_snap = true;
    double_click(step_x(2), STEP_BOTTOM - 0.5f * height);  // 0.5 is not above half: full
    EXPECT_EQ(stored().seq[0].vals[2], 1.0f);
    double_click(step_x(2), STEP_BOTTOM - 0.75f * height);  // 0.75 is: empty
    EXPECT_EQ(stored().seq[0].vals[2], 0.0f);
    right_click(step_x(1), STEP_BOTTOM - 0.9f * height);
    EXPECT_EQ(stored().seq[0].vals[1], 0.0f);
    // A drag across the steps draws each one it passes.
    drag({step_x(0), STEP_BOTTOM - height}, {step_x(3), STEP_BOTTOM - height});
    for (int k = 0; k < 4; ++k) EXPECT_EQ(stored().seq[0].vals[k], 1.0f) << k;

    // "Trance" rewrites all 32 levels; "Shift >" rotates only the 4 played ones.
    const StepPattern& trance = step_pattern_presets()[2];
    click(chip(2).x, chip(2).y);
    click(chip(13).x, chip(13).y);
    const std::vector<float> vals = stored().seq[0].vals;
    EXPECT_EQ(vals[0], trance.levels[3]);
    for (std::size_t m = 1; m < 4; ++m) EXPECT_EQ(vals[m], trance.levels[m - 1]) << m;
    for (std::size_t m = 4; m < 32; ++m) EXPECT_EQ(vals[m], trance.levels[m % 16]) << m;
    EXPECT_EQ(undo_steps(), 0u);
}

TEST_F(GraphEditorPage, SidebarWithoutRoutesHasNoScrollArea) {
    const auto draw_lists = [this] {
        draw();
        return ImGui::GetDrawData()->CmdListsCount;
    };
    const int with_routes = draw_lists();
    fields().mod_cfg.write()->routes.clear();
    EXPECT_EQ(draw_lists(), with_routes - 1) << "the KNOB CURVES list is the sidebar's only child window";
}

// The editors straight on a working configuration the panel did not pad: nothing is read or
// written outside its lists, and a routing whose route has gone is never written.
TEST_F(GraphEditorPage, EditorsStayInsideTheirLists) {
    ModConfig work = stored();
    const ModConfig before = work;
    const GraphSelection gone = RouteGraph{"nothere", 3};
    body_ = [&] { curve_graph_editor(ui_, *state_, MAIN, work, gone); };
    state_->graph_selected_point = 7;  // beyond the two default points: the "Click a point" row
    draw();
    drag({canvas_x(0), ROUTE_BOTTOM}, {canvas_x(0.1f), ROUTE_BOTTOM - 100});
    click(chip(1).x, chip(1).y);  // "Inverted"
    double_click(canvas_x(0.5f), ROUTE_BOTTOM - 300);
    EXPECT_TRUE(mod_config_eq(work, before)) << "a routing that has gone writes nothing";

    // Three stored levels, 40 steps (shown as 32) of division 20 (shown as "1/32").
    work.seq[0].vals = {0.25f, 0.5f, 1.0f};
    work.seq[0].steps = 40;
    work.seq[0].div = 20;
    body_ = [&] { step_seq_editor(ui_, *state_, MAIN, work, 0); };
    const float step_w = (CANVAS_R - CANVAS_L) / 32;
    click(CANVAS_L + step_w * 20.5f, STEP_BOTTOM - 100);  // step 21: not stored, not written
    click(CANVAS_L + step_w * 1.5f, STEP_BOTTOM - 1);     // step 2: stored, set to 0
    click(chip(13).x, chip(13).y);                        // "Shift >" rotates the three there are
    EXPECT_EQ(work.seq[0].vals, (std::vector<float>{1.0f, 0.25f, 0.0f}));
    click(chip(12).x, chip(12).y);  // "Shift <"
    click(chip(11).x, chip(11).y);  // "Randomize"
    EXPECT_EQ(work.seq[0].vals.size(), 3u);
    EXPECT_EQ(work.seq[0].steps, 40) << "shown clamped, stored as it was";
    EXPECT_EQ(work.seq[0].div, 20);
    EXPECT_EQ(undo_steps(), 0u);
}

}  // namespace
}  // namespace keld::test_editor
