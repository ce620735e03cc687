#include "keld/modulation/mod_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "keld/records/mod_sources.h"

namespace keld {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float EXP3_MINUS_1 = 19.085537f;  // e^3 - 1: scales e^(3b) - 1 into 0..1

// Fractional part lifted into 0..1.
double wrap_unit(double x) noexcept {
    double b = std::fmod(x, 1.0);
    if (b < 0.0) b += 1.0;
    return b;
}

float random_bipolar(double n) noexcept {
    return 2.0f * shape_random(n) - 1.0f;
}

}  // namespace

float curve_value_at(std::span<const GPoint> points, float x) noexcept {
    if (points.empty()) return x;
    if (points.size() == 1 || x <= points[0].x) return points[0].y;
    for (std::size_t k = 1; k < points.size(); ++k) {
        const GPoint& a = points[k - 1];
        const GPoint& b = points[k];
        if (!(x < b.x || (x == b.x && b.x >= 1.0f))) continue;
        if (b.x - a.x <= 0.000001f) return b.y;
        float t = std::clamp((x - a.x) / (b.x - a.x), 0.0f, 1.0f);
        if (std::abs(a.bend) >= 0.001f) t = std::pow(t, std::exp2(3.0f * std::clamp(a.bend, -1.0f, 1.0f)));
        return a.y + (b.y - a.y) * t;
    }
    return points.back().y;
}

float shape_random(double n) noexcept {
    std::int64_t i = 0;
    if (std::isnan(n))
        i = 0;
    else if (n >= 9.2233720368547758e18)
        i = std::numeric_limits<std::int64_t>::max();
    else if (n <= -9.2233720368547758e18)
        i = std::numeric_limits<std::int64_t>::min();
    else
        i = static_cast<std::int64_t>(n);
    // splitmix64-style finaliser: neighbouring segments get unrelated values
    std::uint64_t h = (static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^ 0xD1B54A32D192ED03ull;
    h = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<float>(h >> 40) * 0x1p-24f;
}

float lfo_shape_value(std::uint8_t shape, double x) noexcept {
    const float b = static_cast<float>(wrap_unit(x));
    switch (shape) {
        case SHAPE_SINE:
            return std::sin(2.0f * PI * b);
        case SHAPE_TRIANGLE:
            return 1.0f - 4.0f * std::abs(b - 0.5f);
        case SHAPE_RAMP_UP:
            return 2.0f * b - 1.0f;
        case SHAPE_RAMP_DOWN:
            return 1.0f - 2.0f * b;
        case SHAPE_SQUARE:
            return b < 0.5f ? 1.0f : -1.0f;
        case SHAPE_PULSE:
            return b < 0.25f ? 1.0f : -1.0f;
        case SHAPE_EXP_RISE:
            return (std::exp(3.0f * b) - 1.0f) / EXP3_MINUS_1 * 2.0f - 1.0f;
        case SHAPE_EXP_FALL:
            return (std::exp(3.0f * (1.0f - b)) - 1.0f) / EXP3_MINUS_1 * 2.0f - 1.0f;
        case SHAPE_HALF_SINE:
            return 2.0f * std::sin(PI * b) - 1.0f;
        case SHAPE_BALL_BOUNCE: {
            // a full bounce over 0.6 of the cycle, then one to 0.55 of the height (2.2 / 4)
            const bool first = b < 0.6f;
            const float f = first ? b / 0.6f : (b - 0.6f) / 0.4f;
            const float k = first ? 4.0f : 2.2f;
            return 2.0f * k * f * (1.0f - f) - 1.0f;
        }
        case SHAPE_TRAPEZOID:
            return std::clamp(1.8f * (1.0f - 4.0f * std::abs(b - 0.5f)), -1.0f, 1.0f);
        case SHAPE_RANDOM_SMOOTH: {
            const double m = std::floor(2.0 * x);
            const double w = 0.5 - 0.5 * std::cos(std::numbers::pi * (2.0 * x - m));
            return static_cast<float>(random_bipolar(m + 1.0) * w + random_bipolar(m) * (1.0 - w));
        }
        case SHAPE_SAMPLE_HOLD:
            return random_bipolar(std::floor(4.0 * x));
        case SHAPE_TRIPLET_STEPS:
            return std::clamp(std::min(std::floor(3.0f * b), 2.0f) - 1.0f, -1.0f, 1.0f);
        default:  // Stairs; also Custom (drawn, read by lfo_value) and unknown numbers
            return std::clamp(std::floor(4.0f * b) * (2.0f / 3.0f) - 1.0f, -1.0f, 1.0f);
    }
}

float lfo_value(const LfoDef& lfo, double x) noexcept {
    if (lfo.shape != SHAPE_CUSTOM) return lfo_shape_value(lfo.shape, x);
    const float c = static_cast<float>(wrap_unit(x));
    return 2.0f * curve_value_at(lfo.points, c) - 1.0f;
}

float apply_mod_curve(std::span<const GPoint> curve, std::uint8_t src, float v) noexcept {
    if (curve.empty()) return v;
    if (mod_source_is_bipolar(src)) return 2.0f * curve_value_at(curve, (v + 1.0f) * 0.5f) - 1.0f;
    return curve_value_at(curve, v);
}

}  // namespace keld
