#include "keld/plugin/morph_motion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace keld {

namespace {

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr float FIGURE_8_HEIGHT = 0.6f;  // the loops are flatter than they are wide

// Random drift: a 64-bit mix (a split-mix style finaliser) gives each cycle its own point.
constexpr std::uint64_t GOLDEN_GAMMA = 0x9e3779b97f4a7c15ull;  // 2^64 / golden ratio
constexpr std::uint64_t MIX_MULTIPLIER = 0x94d049bb133111ebull;
constexpr std::uint64_t SALT_X = 0xc2b2ae3d27d4eb4full;
constexpr std::uint64_t SALT_Y = 0x85655c7a4fa9d69eull;
constexpr float TWO_POW_24 = 16777216.0f;

// Uniform in -1 .. 1 from the top 24 bits of the mix.
float hash_unit(std::uint64_t z) noexcept {
    const std::uint64_t h = ((z ^ (z >> 31)) * MIX_MULTIPLIER) >> 40;
    return static_cast<float>(h) / TWO_POW_24 * 2.0f - 1.0f;
}

// Whole cycles run, as a signed count: NaN counts as 0, beyond the range as the largest count.
std::int64_t whole_cycles(double phase) noexcept {
    if (std::isnan(phase)) return 0;
    const double f = std::floor(phase);
    constexpr double LIMIT = 9223372036854775808.0;  // 2^63
    if (f >= LIMIT) return std::numeric_limits<std::int64_t>::max();
    if (f < -LIMIT) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(f);
}

float lerp(float a, float b, float t) noexcept {
    return a + (b - a) * t;
}

}  // namespace

MotionPosition morph_motion_position(std::uint64_t shape, double phase, float base_x, float base_y,
                                     float size, std::span<const MorphPathPoint> path) noexcept {
    double whole = std::fmod(phase, 1.0);
    if (whole < 0.0) whole += 1.0;
    // fmod of NaN or infinity is NaN: such a phase sits at the cycle's start.
    // A fraction just below 1 may round up to 1 in f32; keep g below 1.
    const float g =
        std::isfinite(whole) ? std::min(static_cast<float>(whole), std::nextafter(1.0f, 0.0f)) : 0.0f;
    const float r = std::clamp(size, 0.0f, 1.0f) * 0.5f;
    float dx = 0.0f, dy = 0.0f;

    switch (shape) {
        case MORPH_MOTION_CIRCLE:
            dx = std::cos(TWO_PI * g) * r;
            dy = std::sin(TWO_PI * g) * r;
            break;
        case MORPH_MOTION_FIGURE_8:
            dx = std::sin(TWO_PI * g) * r;
            dy = std::sin(2.0f * TWO_PI * g) * r * FIGURE_8_HEIGHT;
            break;
        case MORPH_MOTION_PING_PONG_LR:
            dx = (1.0f - 4.0f * std::abs(g - 0.5f)) * r;
            break;
        case MORPH_MOTION_PING_PONG_UD:
            dy = (1.0f - 4.0f * std::abs(g - 0.5f)) * r;
            break;
        case MORPH_MOTION_RANDOM_DRIFT: {
            const std::uint64_t a = static_cast<std::uint64_t>(whole_cycles(phase)) * GOLDEN_GAMMA;
            const std::uint64_t b = a + GOLDEN_GAMMA;
            const float s = g * g * (3.0f - 2.0f * g);
            dx = lerp(hash_unit(a ^ SALT_X), hash_unit(b ^ SALT_X), s) * r;
            dy = lerp(hash_unit(a ^ SALT_Y), hash_unit(b ^ SALT_Y), s) * r;
            break;
        }
        case MORPH_MOTION_YOUR_PATH:
            if (path.size() >= 2) {
                const float t = g * static_cast<float>(path.size());
                const float fl = std::floor(t);
                const std::size_t i = static_cast<std::size_t>(fl) % path.size();
                const float f = t - fl;
                const auto [px, py] = path[i];
                const auto [qx, qy] = path[(i + 1) % path.size()];
                return {std::clamp(lerp(px, qx, f), 0.0f, 1.0f), std::clamp(lerp(py, qy, f), 0.0f, 1.0f)};
            }
            break;
        default:
            break;
    }
    return {std::clamp(base_x + dx, 0.0f, 1.0f), std::clamp(base_y + dy, 0.0f, 1.0f)};
}

}  // namespace keld
