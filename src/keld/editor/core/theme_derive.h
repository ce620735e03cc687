#pragma once
// The SIMPLE mode of the custom colours page: all 19 slots of a theme derived from six base
// colours, and the colour conversions it and the page's colour wheel share. Hue and saturation
// are taken from linear light, value in gamma space (the sRGB transfer function, IEC 61966-2-1,
// in the 0..255 domain). All arithmetic is f32. No Dear ImGui here.

#include <array>

#include "keld/editor/core/palette.h"

namespace keld {

struct Hsv {
    float h = 0.0f, s = 0.0f, v = 0.0f;  // each 0..1
};

// Hue and saturation of the linear-light colour, value as the gamma-encoded maximum (unrounded).
// [thread-safe]
[[nodiscard]] Hsv color_to_hsv(Rgb color) noexcept;
// The inverse: the value decoded to linear light (negative values mirrored), hue wrapped into
// 0..1, saturation clamped, six-sector HSV to RGB, each channel encoded to a byte; alpha 255.
// [thread-safe]
[[nodiscard]] Rgba hsv_to_color(float h, float s, float v) noexcept;

// The six base colours of SIMPLE mode, in this order.
struct BaseColors {
    Rgb background, text, accent1, accent2, accent3, highlight;
};

// The 19 slots from the base colours (alpha of the inputs has no place here). A background whose
// value is above 0.6 follows the bright rules, 0.6 and below the dark ones. [thread-safe]
[[nodiscard]] std::array<Rgb, THEME_SLOT_COUNT> derive_palette(const BaseColors& base) noexcept;

}  // namespace keld
