#pragma once
// The eight FX pad colours: 0..3 follow the theme's accents and highlight, 4..7 are fixed. Only a
// pad colour's low three bits count. [thread-safe]

#include <array>
#include <cstdint>

#include "keld/editor/core/palette.h"

namespace keld {

inline constexpr std::array<ThemeSlot, 4> THEMED_PAD_COLOURS{ACCENT_1, ACCENT_2, ACCENT_3, HIGHLIGHT};
inline constexpr std::array<Rgba, 4> FIXED_PAD_COLOURS{
    {{80, 220, 120, 255}, {255, 140, 60, 255}, {240, 70, 80, 255}, {230, 230, 240, 255}}};

[[nodiscard]] constexpr Rgba pad_colour(const Theme& theme, std::uint8_t color) noexcept {
    const std::uint8_t c = color & 7;
    return c < THEMED_PAD_COLOURS.size() ? theme[THEMED_PAD_COLOURS[c]] : FIXED_PAD_COLOURS[c - 4];
}

}  // namespace keld
