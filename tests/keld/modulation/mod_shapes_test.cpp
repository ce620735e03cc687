#include "keld/modulation/mod_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "keld/modulation/mod_plot.h"
#include "keld/modulation/shape_library.h"
#include "keld/records/mod_sources.h"

namespace keld {
namespace {

std::vector<GPoint> preset(std::string_view name) {
    for (auto& p : curve_presets())
        if (p.name == name) return p.points;
    ADD_FAILURE() << "no curve preset " << name;
    return {};
}

TEST(CurveValueAt, ReadsPresetsAtKnownPoints) {
    struct Case {
        const char* curve;
        float x, want;
    };
    const std::array cases{
        Case{"Switch", 0.49f, 0.0f},
        Case{"Switch", 0.5f, 1.0f},  // a vertical step reads its upper segment
        Case{"Straight", 1.0f, 1.0f},
        Case{"Straight", 0.3f, 0.3f},
        Case{"Gentle", 0.5f, std::pow(0.5f, std::exp2(1.5f))},  // about 0.141
        Case{"Eager", 0.5f, std::pow(0.5f, std::exp2(-1.5f))},
        Case{"4 Steps", 0.3f, 1.0f / 3.0f},
        Case{"4 Steps", 0.75f, 1.0f},
        Case{"4 Steps", 1.0f, 1.0f},
        Case{"Middle Only", 0.0f, 0.0f},
        Case{"One Way", 0.5f, 0.75f},
        Case{"Inverted", 0.25f, 0.75f},
        Case{"Above Half", 0.4f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.curve) + " at " + std::to_string(c.x));
        EXPECT_NEAR(curve_value_at(preset(c.curve), c.x), c.want, 1e-5f);
    }
    EXPECT_NEAR(curve_value_at(preset("Gentle"), 0.5f), 0.141f, 0.001f);
}

TEST(CurveValueAt, EmptySingleAndOutsideTheCurve) {
    EXPECT_FLOAT_EQ(curve_value_at({}, 0.3f), 0.3f);
    const std::vector<GPoint> one{{0.4f, 0.7f, 0.0f}};
    EXPECT_FLOAT_EQ(curve_value_at(one, 0.0f), 0.7f);
    EXPECT_FLOAT_EQ(curve_value_at(one, 0.9f), 0.7f);
    const std::vector<GPoint> mid{{0.2f, 0.1f, 0}, {0.6f, 0.9f, 0}};
    EXPECT_FLOAT_EQ(curve_value_at(mid, 0.1f), 0.1f) << "before the first point";
    EXPECT_FLOAT_EQ(curve_value_at(mid, 0.8f), 0.9f) << "past the last point";
    EXPECT_FLOAT_EQ(curve_value_at(mid, 0.4f), 0.5f);
}

TEST(LfoShapeValue, FormulasAtKnownPhases) {
    struct Case {
        std::uint8_t shape;
        double x;
        float want;
    };
    const std::array cases{
        Case{SHAPE_SINE, 0.25, 1.0f},          Case{SHAPE_SINE, -0.25, -1.0f},
        Case{SHAPE_TRIANGLE, 0.5, 1.0f},       Case{SHAPE_TRIANGLE, 0.0, -1.0f},
        Case{SHAPE_RAMP_UP, 0.75, 0.5f},       Case{SHAPE_RAMP_DOWN, 0.75, -0.5f},
        Case{SHAPE_SQUARE, 0.49, 1.0f},        Case{SHAPE_SQUARE, 0.5, -1.0f},
        Case{SHAPE_PULSE, 0.24, 1.0f},         Case{SHAPE_PULSE, 0.25, -1.0f},
        Case{SHAPE_STAIRS, 0.3, -1.0f / 3.0f}, Case{SHAPE_STAIRS, 0.99, 1.0f},
        Case{SHAPE_CUSTOM, 0.6, 1.0f / 3.0f},  Case{SHAPE_EXP_RISE, 0.0, -1.0f},
        Case{SHAPE_EXP_RISE, 0.999999, 1.0f},  Case{SHAPE_EXP_FALL, 0.0, 1.0f},
        Case{SHAPE_HALF_SINE, 0.5, 1.0f},      Case{SHAPE_HALF_SINE, 0.0, -1.0f},
        Case{SHAPE_BALL_BOUNCE, 0.3, 1.0f},    Case{SHAPE_BALL_BOUNCE, 0.8, 0.1f},  // 0.55 of the height
        Case{SHAPE_TRAPEZOID, 0.5, 1.0f},      Case{SHAPE_TRAPEZOID, 0.0, -1.0f},
        Case{SHAPE_TRIPLET_STEPS, 0.1, -1.0f}, Case{SHAPE_TRIPLET_STEPS, 0.5, 0.0f},
        Case{SHAPE_TRIPLET_STEPS, 0.9, 1.0f},  Case{SHAPE_RAMP_UP, 3.25, -0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(LFO_SHAPE_NAMES[c.shape]) + " at " + std::to_string(c.x));
        EXPECT_NEAR(lfo_shape_value(c.shape, c.x), c.want, 1e-4f);
    }
}

TEST(LfoShapeValue, RandomShapesFollowTheUnwrappedPhase) {
    // Sample & Hold: four held values per cycle, the same at the same song position
    EXPECT_EQ(lfo_shape_value(SHAPE_SAMPLE_HOLD, 2.01), lfo_shape_value(SHAPE_SAMPLE_HOLD, 2.2));
    EXPECT_NE(lfo_shape_value(SHAPE_SAMPLE_HOLD, 2.2), lfo_shape_value(SHAPE_SAMPLE_HOLD, 2.3));
    EXPECT_NE(lfo_shape_value(SHAPE_SAMPLE_HOLD, 0.1), lfo_shape_value(SHAPE_SAMPLE_HOLD, 1.1));
    EXPECT_FLOAT_EQ(lfo_shape_value(SHAPE_SAMPLE_HOLD, 1.1), 2.0f * shape_random(4.0) - 1.0f);
    // Random Smooth passes through r(m) at each half-cycle boundary
    EXPECT_NEAR(lfo_shape_value(SHAPE_RANDOM_SMOOTH, 1.5), 2.0f * shape_random(3.0) - 1.0f, 1e-6f);
    for (double x = -3.0; x < 3.0; x += 0.01) {
        const float v = lfo_shape_value(SHAPE_RANDOM_SMOOTH, x);
        ASSERT_TRUE(v >= -1.0f && v <= 1.0f) << x;
    }
    EXPECT_EQ(shape_random(std::numeric_limits<double>::quiet_NaN()), shape_random(0.0));
    EXPECT_EQ(shape_random(1e300), shape_random(9.3e18));
    const float u = shape_random(12345.0);
    EXPECT_TRUE(u >= 0.0f && u < 1.0f);
}

TEST(LfoValue, CustomShapeReadsItsPoints) {
    LfoDef lfo{.shape = SHAPE_CUSTOM, .points = {}};
    EXPECT_FLOAT_EQ(lfo_value(lfo, 0.0), -1.0f) << "no points play a ramp";
    EXPECT_FLOAT_EQ(lfo_value(lfo, 0.75), 0.5f);
    EXPECT_FLOAT_EQ(lfo_value(lfo, -0.25), 0.5f);
    lfo.points = {{0.0f, 1.0f, 0}, {0.5f, 0.0f, 0}, {1.0f, 1.0f, 0}};
    EXPECT_FLOAT_EQ(lfo_value(lfo, 0.5), -1.0f);
    EXPECT_FLOAT_EQ(lfo_value(lfo, 1.25), 0.0f);
    lfo.shape = SHAPE_SQUARE;
    EXPECT_FLOAT_EQ(lfo_value(lfo, 0.75), -1.0f) << "built-in shapes ignore the points";
}

TEST(ApplyModCurve, BipolarSourcesAreMappedIntoTheCurveRange) {
    const auto inverted = preset("Inverted");
    EXPECT_FLOAT_EQ(apply_mod_curve({}, 0, 0.3f), 0.3f) << "empty curve passes the value";
    EXPECT_FLOAT_EQ(apply_mod_curve(inverted, SRC_VOCAL_ENVELOPE, 0.25f), 0.75f);
    EXPECT_FLOAT_EQ(apply_mod_curve(inverted, 0 /* LFO 1 */, 0.5f), -0.5f);
    EXPECT_FLOAT_EQ(apply_mod_curve(inverted, 60, 0.25f), 0.75f) << "unknown ids count as unipolar";
    const std::vector<GPoint> one{{0.5f, 0.2f, 0}};
    EXPECT_FLOAT_EQ(apply_mod_curve(one, SRC_ONSET, 0.9f), 0.2f) << "one point gives its y everywhere";
    const ModRoute route{.target = "x", .src = SRC_RANDOM, .curve = preset("One Way")};
    EXPECT_FLOAT_EQ(apply_mod_curve(route, -1.0f), 0.0f);
}

TEST(ShapeLibrary, ShapePointsAndLists) {
    EXPECT_EQ(lfo_shape_points(SHAPE_CUSTOM), preset("4 Steps"));
    EXPECT_EQ(lfo_shape_points(SHAPE_STAIRS), preset("4 Steps"));
    EXPECT_EQ(lfo_shape_points(200), preset("4 Steps"));
    EXPECT_EQ(lfo_shape_points(SHAPE_SINE).size(), 13u);
    const auto fall = lfo_shape_points(SHAPE_EXP_FALL);
    ASSERT_EQ(fall.size(), 65u);
    EXPECT_FLOAT_EQ(fall[0].y, 1.0f);
    EXPECT_FLOAT_EQ(fall[64].x, 1.0f);
    EXPECT_NEAR(fall[64].y, 0.0f, 1e-3f) << "the last sample is read just before the cycle wraps";

    EXPECT_EQ(curve_presets().size(), 11u);
    const auto drawn = drawn_shape_presets();
    ASSERT_EQ(drawn.size(), 21u);
    const std::array<std::string_view, 21> names{
        "Sine",          "Triangle",      "Ramp Up",      "Ramp Down",   "Square",      "Pulse",
        "Stairs",        "Swell",         "Pluck",        "Rise & Hold", "Bounce",      "Gate 1/8",
        "Sidechain",     "Exp Rise",      "Exp Fall",     "Half Sine",   "Ball Bounce", "Trapezoid",
        "Random Smooth", "Sample & Hold", "Triplet Steps"};
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(drawn[i].name, names[i]) << i;
    ASSERT_EQ(drawn[11].points.size(), 16u);
    EXPECT_EQ(drawn[11].points[2], (GPoint{0.15f, 0.0f, 0.0f}));
    EXPECT_EQ(drawn[11].points[15], (GPoint{1.0f, 0.0f, 0.0f}));

    EXPECT_TRUE(lfo_shape_library(5, 5).empty());
    const std::array<std::uint8_t, 3> idx{15, 0, 7};
    EXPECT_EQ(shape_name_list(idx), (std::vector<std::string_view>{"Triplet Steps", "Sine", "Custom"}));
}

TEST(ShapeLibrary, SteppedSineTakesTheMiddleOfEachStep) {
    const std::vector<GPoint> lead{{0, 0.5f, 0}};
    const auto pts = stepped_shape_points({}, SHAPE_SINE, 4, 0, 4, {});
    ASSERT_EQ(pts.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        const float want = 0.5f + 0.5f * std::sin(2.0f * 3.14159265f * (i + 0.5f) / 4.0f);
        EXPECT_FLOAT_EQ(pts[2 * i].x, i / 4.0f);
        EXPECT_FLOAT_EQ(pts[2 * i + 1].x, (i + 1) / 4.0f);
        EXPECT_NEAR(pts[2 * i].y, want, 1e-5f);
        EXPECT_EQ(pts[2 * i].y, pts[2 * i + 1].y);
    }
    const auto wrapped = stepped_shape_points(lead, SHAPE_SINE, 4, 1, 2, lead);
    ASSERT_EQ(wrapped.size(), 4u);
    EXPECT_EQ(wrapped.front(), lead[0]);
    EXPECT_EQ(wrapped.back(), lead[0]);
}

TEST(ModPlot, WaveAndCurvePreviewMapIntoTheRect) {
    const PlotRect rect{.left = 10, .top = 100, .right = 130, .bottom = 200};
    const LfoDef ramp{.shape = SHAPE_RAMP_UP, .phase = 0.5f};
    const auto wave = lfo_wave_points(ramp, rect, 0, 120);
    ASSERT_EQ(wave.size(), 121u);
    EXPECT_EQ(wave[0], (PlotPoint{10, 150})) << "phase offset 0.5 starts the ramp in its middle";
    EXPECT_FLOAT_EQ(wave[30].x, 40.0f);
    EXPECT_NEAR(wave[59].y, 150.0f - 42.0f * (2.0f * (0.5f + 59.0f / 120) - 1.0f), 1e-3f);

    const auto straight = curve_preview_points(std::nullopt, {}, rect, 0, 4, 4);
    ASSERT_EQ(straight.size(), 5u);
    EXPECT_EQ(straight[1], (PlotPoint{40, 175}));
    const auto square = curve_preview_points(SHAPE_SQUARE, {}, rect, 3, 4, 4);
    EXPECT_EQ(square[0], (PlotPoint{100, 200})) << "low half of the square";
    EXPECT_EQ(square[1], (PlotPoint{130, 200})) << "the end reads just before the wrap";
}

}  // namespace
}  // namespace keld
