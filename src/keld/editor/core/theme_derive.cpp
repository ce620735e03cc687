/*
 * Derives a full theme palette from six base colours by way of HSV. The background is decoded from
 * bytes to linear light and split into hue, saturation and value; each table entry scales the last
 * two and is converted back to bytes. The base colours are copied unchanged, and a few slots are
 * finally blended directly on bytes. Those blends read slots the table loop has filled, so they
 * must follow it.
 */
#include "keld/editor/core/theme_derive.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "keld/dsp/float_convert.h"

namespace keld {

namespace {

// sRGB transfer function over bytes: the linear segment below 10 (0.0031308 in linear light).
float byte_to_linear(std::uint8_t x) noexcept {
    // The constants are the sRGB ones times 255: 12.92 gives 3294.6, 0.055 gives 14.025 and 1.055
    // gives 269.025. Byte 255 therefore maps to exactly 1.
    const float f = x;
    return f <= 10.0f ? f / 3294.6f : std::pow((f + 14.025f) / 269.025f, 2.4f);
}

std::uint8_t linear_to_byte(float x) noexcept {
    // Written as a negation so that NaN also returns 0 and never reaches the integer conversion.
    if (!(x > 0.0f)) return 0;
    if (x <= 0.0031308f) return static_cast<std::uint8_t>(std::floor(3294.6f * x + 0.5f));
    if (x <= 1.0f) {
        const float b = std::floor(269.025f * std::pow(x, 1.0f / 2.4f) - 14.025f + 0.5f);
        return static_cast<std::uint8_t>(std::clamp(b, 0.0f, 255.0f));
    }
    return 255;
}

float gamma_to_linear(float v) noexcept {
    if (v < 0.0f) return -gamma_to_linear(-v);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float linear_to_gamma(float x) noexcept {
    return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
}

float fract(float x) noexcept {
    return x - std::floor(x);
}

Rgb rgb_of(Rgba c) noexcept {
    return {c.r, c.g, c.b};
}

// a + (b - a) t per channel, rounded half away from zero.
Rgb mix(Rgb a, Rgb b, float t) noexcept {
    Rgb out{};
    for (std::size_t i = 0; i < 3; ++i) {
        // Works on the encoded bytes, not in linear light: from 100 to 200 with t = 0.22 gives
        // 122.
        const float v = std::round(static_cast<float>(a[i]) + (static_cast<float>(b[i]) - a[i]) * t);
        out[i] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
    }
    return out;
}

// The derived slots: value factor on a bright background; saturation and value factors on a dark
// one. The factors are f32 literals as the page was tuned, 0.29999995 and 0.70000005 included.
struct DerivedSlot {
    ThemeSlot slot;
    float bright_f, dark_k, dark_f;
};
// These 11 slots, the six copied base colours, SELECTED and TEXT_DIM make up the 19. A slot added
// to the theme but set nowhere would stay black.
constexpr std::array<DerivedSlot, 11> DERIVED{{
    {BACKGROUND_TOP, 1.45f, 1.0f, 0.55f},
    {PANELS, 1.22f, 1.0f, 0.78f},
    {PANELS_RAISED, 0.9f, 0.99f, 1.1f},
    {HOVER, 0.29999995f, 0.93f, 1.7f},
    {HOVER_BRIGHT, 0.2f, 0.905f, 1.95f},
    {KNOB, 0.65f, 0.965f, 1.35f},
    {KNOB_CENTER, 1.1f, 1.0f, 0.9f},
    {EDGES, 0.2f, 0.84f, 2.6f},
    {SCREENS, 1.7f, 1.0f, 0.3f},
    {METER_TRACK, 0.70000005f, 0.97f, 1.3f},
    {METER_OFF, 1.15f, 1.0f, 0.85f},
}};

// Compared with the gamma-encoded value, that is the largest channel over 255: a largest byte of
// 200 (0.78) is bright, 100 (0.39) is dark.
constexpr float BRIGHT_ABOVE = 0.6f;

}  // namespace

Hsv color_to_hsv(Rgb color) noexcept {
    const float r = byte_to_linear(color[0]);
    const float g = byte_to_linear(color[1]);
    const float b = byte_to_linear(color[2]);
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    float h = 0.0f;
    // A grey has no hue and keeps 0, which also avoids dividing by zero.
    if (max != min) {
        const float d = 6.0f * (max - min);
        if (max == r)
            h = (g - b) / d;
        else if (max == g)
            h = (b - r) / d + 1.0f / 3.0f;
        else
            h = (r - g) / d + 2.0f / 3.0f;
        // Reds with more blue than green come out negative and are wrapped here: magenta gives
        // -1/6, which becomes 5/6.
        h = fract(h + 1.0f);
    }
    // Black would divide zero by zero, so its saturation is set to 0.
    const float s = max == 0.0f ? 0.0f : 1.0f - min / max;
    return {h, s, linear_to_gamma(max)};
}

Rgba hsv_to_color(float h, float s, float v) noexcept {
    const float value = gamma_to_linear(v);
    // Wrapped twice because `fract` of a tiny negative hue can round up to 1.0; the second pass
    // turns that into 0.
    h = fract(fract(h) + 1.0f);
    s = clamp01(s);
    const float scaled = h * 6.0f;
    const float sector = std::floor(scaled);
    // `f` is the position within the sector. Hue 0.25 gives 1.5, so sector 1 and f = 0.5; at full
    // saturation red is half the linear value, green all of it and blue 0.
    const float f = scaled - sector;
    const float p = value * (1.0f - s);
    const float q = value * (1.0f - s * f);
    const float t = value * (1.0f - s * (1.0f - f));
    float r = value, g = t, b = p;
    switch (static_cast<int>(sector) % 6) {
        case 0:
            r = value, g = t, b = p;
            break;
        case 1:
            r = q, g = value, b = p;
            break;
        case 2:
            r = p, g = value, b = t;
            break;
        case 3:
            r = p, g = q, b = value;
            break;
        case 4:
            r = t, g = p, b = value;
            break;
        default:
            r = value, g = p, b = q;
            break;
    }
    return {linear_to_byte(r), linear_to_byte(g), linear_to_byte(b), 255};
}

std::array<Rgb, THEME_SLOT_COUNT> derive_palette(const BaseColors& base) noexcept {
    const Hsv bg = color_to_hsv(base.background);
    float h = std::fmod(bg.h, 1.0f);
    if (h < 0.0f) h += 1.0f;
    const bool bright = bg.v > BRIGHT_ABOVE;

    std::array<Rgb, THEME_SLOT_COUNT> slots{};
    slots[BACKGROUND_BOTTOM] = base.background;
    slots[ACCENT_1] = base.accent1;
    slots[ACCENT_2] = base.accent2;
    slots[ACCENT_3] = base.accent3;
    slots[HIGHLIGHT] = base.highlight;
    slots[TEXT] = base.text;
    for (const DerivedSlot& d : DERIVED) {
        // Bright backgrounds keep their saturation and scale only the value, capped at 1. With
        // value 0.8, BACKGROUND_TOP reaches 1.16 and becomes 1, while HOVER falls to 0.24. On a
        // dark background of 0.2, HOVER rises to 0.34.
        const Rgba c = bright ? hsv_to_color(h, clamp01(bg.s), std::min(1.0f, d.bright_f * bg.v))
                              : hsv_to_color(h, clamp01(d.dark_k * bg.s), clamp01(d.dark_f * bg.v));
        slots[d.slot] = rgb_of(c);
    }
    slots[SELECTED] = mix(slots[HOVER], base.accent1, 0.22f);
    // Replaces the table's EDGES with a version tinted 15 % towards the first accent.
    slots[EDGES] = mix(slots[EDGES], base.accent1, 0.15f);
    // White text on black gives 255 - 114.75 = 140.25, stored as 140.
    slots[TEXT_DIM] = mix(base.text, base.background, 0.45f);
    return slots;
}

}  // namespace keld
