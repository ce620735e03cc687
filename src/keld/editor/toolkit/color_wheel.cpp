#include "keld/editor/toolkit/color_wheel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace keld {

namespace {

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
// Column and panel insets of the page, in points from its corners.
constexpr float TOOLS_LEFT = 264.0f, TOOLS_TOP = 52.0f;
constexpr float RIGHT_COLUMN = 250.0f, BOTTOM_MARGIN = 16.0f, BELOW_WHEEL = 160.0f;
constexpr float BAR_ROOM = 70.0f, MAX_DIAMETER = 320.0f, WHEEL_INSET = 10.0f;
constexpr float SWATCH_MAX = 34.0f;

}  // namespace

ColorToolsLayout color_tools_layout(const PageRect& page) noexcept {
    const float ax = page.x0 + TOOLS_LEFT, ay = page.y0 + TOOLS_TOP;
    const float w = (page.x1 - RIGHT_COLUMN) - ax;
    const float h = (page.y1 - BOTTOM_MARGIN) - ay - BELOW_WHEEL;
    float d = w - BAR_ROOM;
    if (!std::isnan(h)) d = std::min(d, h);
    const float radius = 0.5f * std::min(d, MAX_DIAMETER);
    ColorToolsLayout l;
    l.radius = std::isfinite(radius) ? radius : 0.0f;
    l.cx = ax + WHEEL_INSET + std::max(l.radius, 0.0f);
    l.cy = ay + WHEEL_INSET + std::max(l.radius, 0.0f);
    l.cell = std::min((w - 20.0f) / static_cast<float>(SWATCH_COLUMNS), SWATCH_MAX);
    if (!std::isfinite(l.cell)) l.cell = 0.0f;
    return l;
}

void color_wheel_mesh(ColorWheelMesh& mesh, float cx, float cy, float radius, float value) {
    mesh.vertices.clear();
    mesh.indices.clear();
    mesh.vertices.reserve(WHEEL_VERTICES);
    mesh.indices.reserve(static_cast<std::size_t>(WHEEL_TRIANGLES) * 3);
    const float v = std::max(value, WHEEL_MIN_VALUE);
    constexpr float LAST_RING = WHEEL_RINGS - 1;
    for (int j = 0; j < WHEEL_RINGS; ++j) {
        const float s = static_cast<float>(j) / LAST_RING;
        for (int k = 0; k < WHEEL_SPOKES; ++k) {
            const float a = TWO_PI * static_cast<float>(k) / WHEEL_SPOKES;
            mesh.vertices.push_back({cx + radius * s * std::cos(a), cy - radius * s * std::sin(a),
                                     hsv_to_color(static_cast<float>(k) / WHEEL_SPOKES, s, v)});
        }
    }
    for (int j = 0; j + 1 < WHEEL_RINGS; ++j) {
        for (int k = 0; k < WHEEL_SPOKES; ++k) {
            const int k2 = (k + 1) % WHEEL_SPOKES;
            const auto at = [](int ring, int spoke) {
                return static_cast<std::uint16_t>(ring * WHEEL_SPOKES + spoke);
            };
            for (const std::uint16_t i :
                 {at(j, k), at(j, k2), at(j + 1, k), at(j, k2), at(j + 1, k2), at(j + 1, k)})
                mesh.indices.push_back(i);
        }
    }
}

Hsv wheel_pick(Hsv current, float dx, float dy, float radius) noexcept {
    float angle = std::atan2(-dy, dx);
    if (angle < 0.0f) angle += TWO_PI;
    Hsv out = current;
    out.h = angle / TWO_PI;
    out.s = std::min(1.0f, std::max(0.0f, std::hypot(dx, dy) / radius));
    if (out.v < 0.05f) out.v = 0.8f;
    return out;
}

float value_bar_pick(float y, float cy, float radius) noexcept {
    const float v = ((cy + radius) - y) / (2.0f * radius);
    return std::isnan(v) ? 0.0f : std::min(1.0f, std::max(0.0f, v));
}

}  // namespace keld
