#pragma once
// The colour tools of the CUSTOM COLORS page as geometry and arithmetic: where the wheel, the
// BRIGHT bar and the swatches sit on a page, the wheel's triangle mesh (hue by angle, saturation
// by distance, at the colour's brightness) and what a press on the wheel or the bar picks.
// No Dear ImGui here: the page paints the mesh.

#include <cstdint>
#include <optional>
#include <vector>

#include "keld/editor/core/custom_colors_edit.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/theme_derive.h"

namespace keld {

struct PageRect {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
};

// The middle column of a page: the wheel's centre and radius (R at most 160; zero or less on a
// page too small for it, when no wheel or bar is drawn) and the swatch cell size (zero or less:
// no swatches).
struct ColorToolsLayout {
    float cx = 0.0f, cy = 0.0f, radius = 0.0f;
    float cell = 0.0f;
    [[nodiscard]] bool has_wheel() const noexcept { return radius > 0.0f; }
    [[nodiscard]] bool has_swatches() const noexcept { return cell > 4.0f; }
    // The top of the preview row: below the wheel, or below the wheel's place when it has none.
    [[nodiscard]] float below_wheel() const noexcept { return cy + (radius > 0.0f ? radius : 0.0f); }
};
[[nodiscard]] ColorToolsLayout color_tools_layout(const PageRect& page) noexcept;

inline constexpr int WHEEL_RINGS = 19;
inline constexpr int WHEEL_SPOKES = 72;
inline constexpr int WHEEL_VERTICES = WHEEL_RINGS * WHEEL_SPOKES;             // 1368
inline constexpr int WHEEL_TRIANGLES = (WHEEL_RINGS - 1) * WHEEL_SPOKES * 2;  // 2592
// The disc is never darker than this, so hue and saturation stay visible on a black colour.
inline constexpr float WHEEL_MIN_VALUE = 0.06f;

struct MeshVertex {
    float x = 0.0f, y = 0.0f;
    Rgba color;
};
struct ColorWheelMesh {
    std::vector<MeshVertex> vertices;    // ring j, spoke k at 72 j + k
    std::vector<std::uint16_t> indices;  // three per triangle
};
// Rebuilds the disc around (cx, cy) at value max(v, 0.06), keeping the lists' memory: ring j at
// distance R j / 18, spoke k at angle 2 pi k / 72 counter-clockwise from the right on screen.
void color_wheel_mesh(ColorWheelMesh& mesh, float cx, float cy, float radius, float value);

// A press on the wheel at (dx, dy) from its centre (y down): hue by angle, saturation by
// distance (a corner outside the disc gives 1); a colour darker than 0.05 becomes value 0.8.
[[nodiscard]] Hsv wheel_pick(Hsv current, float dx, float dy, float radius) noexcept;
// The value of a press at y on a bar from cy - radius (1) to cy + radius (0), clamped.
[[nodiscard]] float value_bar_pick(float y, float cy, float radius) noexcept;

}  // namespace keld
