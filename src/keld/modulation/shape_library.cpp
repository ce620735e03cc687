/*
 * Turns fixed tables and shape formulas into the point lists that curve_value_at reads, with
 * levels in 0..1. lfo_shape_points is the core: simple shapes come back as hand-placed corners,
 * formula shapes go through sampled_shape_points, which reads lfo_shape_value by way of
 * shape_level. lfo_shape_library pairs those lists with names, and drawn_shape_presets puts two
 * such runs around its own shapes. Points must stay in rising x order, where two points at one x
 * make a jump. Each call builds new vectors that the caller owns; the shared FOUR_STEPS is const
 * and is copied out.
 */
#include "keld/modulation/shape_library.h"

#include <algorithm>
#include <array>

#include "keld/modulation/mod_shapes.h"

namespace keld {

namespace {

using Points = std::vector<GPoint>;

const Points FOUR_STEPS{{0, 0, 0},
                        {0.25f, 0, 0},
                        {0.25f, 1.0f / 3.0f, 0},
                        {0.5f, 1.0f / 3.0f, 0},
                        {0.5f, 2.0f / 3.0f, 0},
                        {0.75f, 2.0f / 3.0f, 0},
                        {0.75f, 1, 0},
                        {1, 1, 0}};

// Brings a shape's -1..1 into the 0..1 of drawn points: -1 gives 0, 0 gives 0.5, 1 gives 1.
float shape_level(std::uint8_t shape, double x) {
    return (lfo_shape_value(shape, x) + 1.0f) * 0.5f;
}

constexpr std::uint8_t FIRST_SAMPLED_SHAPE = SHAPE_EXP_RISE;  // 8..15 are drawn as 65 samples

}  // namespace

// A point's third number bends the segment after it, so the last point's bend has no effect. Bend
// 0.5 raises t to about 2.83, which puts "Gentle" near 0.14 at x = 0.5; bend -0.5 puts "Eager"
// near 0.78. "One Way" starts at 0.5, the middle of a bipolar source, so -1..1 comes out as 0..1.
std::vector<CurvePreset> curve_presets() {
    return {
        {"Straight", {{0, 0, 0}, {1, 1, 0}}},
        {"Inverted", {{0, 1, 0}, {1, 0, 0}}},
        {"Gentle", {{0, 0, 0.5f}, {1, 1, 0}}},
        {"Eager", {{0, 0, -0.5f}, {1, 1, 0}}},
        {"Above Half", {{0, 0, 0}, {0.5f, 0, 0.3f}, {1, 1, 0}}},
        {"Only Loud", {{0, 0, 0}, {0.7f, 0, -0.2f}, {1, 1, 0}}},
        {"S-Curve", {{0, 0, 0.5f}, {0.5f, 0.5f, -0.5f}, {1, 1, 0}}},
        {"Switch", {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {1, 1, 0}}},
        {"4 Steps", FOUR_STEPS},
        {"Middle Only", {{0, 0, -0.3f}, {0.5f, 1, 0.3f}, {1, 0, 0}}},
        {"One Way", {{0, 0.5f, 0}, {1, 1, 0}}},
    };
}

std::vector<GPoint> lfo_shape_points(std::uint8_t shape) {
    switch (shape) {
        case SHAPE_SINE:
            return sine_shape_points(0, 12);
        case SHAPE_TRIANGLE:
            return {{0, 0, 0}, {0.5f, 1, 0}, {1, 0, 0}};
        case SHAPE_RAMP_UP:
            return {{0, 0, 0}, {1, 1, 0}};
        case SHAPE_RAMP_DOWN:
            return {{0, 1, 0}, {1, 0, 0}};
        case SHAPE_SQUARE:
            return {{0, 1, 0}, {0.5f, 1, 0}, {0.5f, 0, 0}, {1, 0, 0}};
        case SHAPE_PULSE:
            return {{0, 1, 0}, {0.25f, 1, 0}, {0.25f, 0, 0}, {1, 0, 0}};
        default:
            // The upper bound keeps numbers past the shape table out of the sampler; they get the
            // stairs, as in lfo_shape_value.
            if (shape >= FIRST_SAMPLED_SHAPE && shape < LFO_SHAPE_COUNT)
                return sampled_shape_points(shape, 0, 64);
            return FOUR_STEPS;
    }
}

std::vector<CurvePreset> lfo_shape_library(std::uint8_t first, std::uint8_t end) {
    std::vector<CurvePreset> library;
    // The second bound keeps i inside LFO_SHAPE_NAMES: first 14 with end 200 gives shapes 14 and
    // 15.
    for (unsigned i = first; i < end && i < LFO_SHAPE_COUNT; ++i)
        library.push_back({LFO_SHAPE_NAMES[i], lfo_shape_points(static_cast<std::uint8_t>(i))});
    return library;
}

// Shapes 0..6, then six drawn here, then 8..15, which makes 21. Custom (7) is left out because it
// has no shape of its own.
std::vector<CurvePreset> drawn_shape_presets() {
    std::vector<CurvePreset> shapes = lfo_shape_library(0, SHAPE_CUSTOM);
    shapes.push_back({"Swell", {{0, 0, 0.7f}, {1, 1, 0}}});
    shapes.push_back({"Pluck", {{0, 1, -0.7f}, {1, 0, 0}}});
    shapes.push_back({"Rise & Hold", {{0, 0, -0.4f}, {0.5f, 1, 0}, {1, 1, 0}}});
    // Of the three points at x = 0.5 the last one counts there, so the level jumps from 0 to 0.6.
    shapes.push_back(
        {"Bounce",
         {{0, 1, 0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0}, {0.5f, 0.6f, 0.5f}, {0.75f, 0, -0.5f}, {1, 1, 0}}});
    shapes.push_back({"Gate 1/8", gate_shape_points({}, 0, 4, {})});
    shapes.push_back({"Sidechain", {{0, 0, -0.6f}, {0.35f, 1, 0}, {1, 1, 0}}});
    for (auto& s : lfo_shape_library(SHAPE_EXP_RISE, LFO_SHAPE_COUNT)) shapes.push_back(std::move(s));
    return shapes;
}

std::vector<std::string_view> shape_name_list(std::span<const std::uint8_t> shapes) {
    std::vector<std::string_view> names;
    // An index past the table takes the last name, so the result keeps one name per input.
    for (auto s : shapes) names.push_back(LFO_SHAPE_NAMES[std::min<std::size_t>(s, LFO_SHAPE_COUNT - 1)]);
    return names;
}

std::vector<GPoint> sampled_shape_points(std::uint8_t shape, int first, int last) {
    std::vector<GPoint> points;
    for (int i = first; i <= last; ++i) {
        const float x = static_cast<float>(i) / 64.0f;
        // Phase 1 already belongs to the next cycle, so the point at x = 1 takes its level from
        // just before the end.
        points.push_back({x, shape_level(shape, std::min(x, 0.9999f)), 0});
    }
    return points;
}

std::vector<GPoint> stepped_shape_points(std::span<const GPoint> leading, std::uint8_t shape, int q,
                                         int first, int end, std::span<const GPoint> trailing) {
    std::vector<GPoint> points(leading.begin(), leading.end());
    // A q of 0 or less counts as one step, which also avoids dividing by zero.
    const float steps = static_cast<float>(std::max(q, 1));
    for (int i = first; i < end; ++i) {
        // With q = 4, step 1 reads the shape at 0.375 and spans 0.25..0.5.
        const float y = shape_level(shape, (static_cast<double>(i) + 0.5) / steps);
        points.push_back({static_cast<float>(i) / steps, y, 0});
        points.push_back({static_cast<float>(i + 1) / steps, y, 0});
    }
    points.insert(points.end(), trailing.begin(), trailing.end());
    return points;
}

std::vector<GPoint> gate_shape_points(std::span<const GPoint> leading, int first, int end,
                                      std::span<const GPoint> trailing) {
    std::vector<GPoint> points(leading.begin(), leading.end());
    for (int i = first; i < end; ++i) {
        // Gate 1 is high from 0.25 to 0.40 and low up to 0.50, where gate 2 starts with a jump.
        const float start = 0.25f * static_cast<float>(i);
        points.push_back({start, 1, 0});
        points.push_back({start + 0.15f, 1, 0});
        points.push_back({start + 0.15f, 0, 0});
        points.push_back({start + 0.25f, 0, 0});
    }
    points.insert(points.end(), trailing.begin(), trailing.end());
    return points;
}

}  // namespace keld
