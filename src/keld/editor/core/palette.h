#pragma once
// The editor's colours: a `Theme` of 19 named slots, the 13 built-in themes, and the process-wide
// current theme that every widget paints with through `current_palette`. Each editor frame copies
// its instance's theme choice here before it draws, so drawing code is never handed a theme.
//
// Colours are straight (unmultiplied) RGBA bytes everywhere in the editor; a colour a painter
// needs premultiplied is converted at the painter, and one given premultiplied is converted here
// (`from_premultiplied`), in one place.
//
// No Dear ImGui here: the palette is plain data, tested without a window.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "framework/rw_lock.h"
#include "keld/presets/user_settings.h"

namespace keld {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// [r, g, b], the form of a stored custom theme's slots.
using Rgb = std::array<std::uint8_t, 3>;

inline constexpr std::size_t THEME_SLOT_COUNT = 19;

enum ThemeSlot : std::uint8_t {
    BACKGROUND_TOP,
    BACKGROUND_BOTTOM,
    PANELS,
    PANELS_RAISED,
    HOVER,
    HOVER_BRIGHT,
    SELECTED,
    KNOB,
    KNOB_CENTER,
    EDGES,
    SCREENS,
    METER_TRACK,
    METER_OFF,
    ACCENT_1,
    ACCENT_2,
    ACCENT_3,
    HIGHLIGHT,
    TEXT,
    TEXT_DIM,
};

// The display name of each slot, in slot order, as the custom colours page shows it.
inline constexpr std::array<std::string_view, THEME_SLOT_COUNT> THEME_SLOT_NAMES{
    "Background top", "Background bottom",  "Panels",    "Panels (raised)", "Hover",
    "Hover (bright)", "Selected",           "Knob",      "Knob center",     "Edges / lines",
    "Screens",        "Meter & knob track", "Meter off", "Accent 1",        "Accent 2",
    "Accent 3",       "Highlight",          "Text",      "Text (dim)"};

// The slot of a display name (exact text); none for any other text. [thread-safe]
[[nodiscard]] std::optional<ThemeSlot> theme_slot_named(std::string_view name) noexcept;

// One palette. Names are fixed texts, so a Theme copies without allocating.
struct Theme {
    std::string_view name;
    std::array<Rgba, THEME_SLOT_COUNT> colors{};

    [[nodiscard]] constexpr Rgba operator[](ThemeSlot slot) const noexcept { return colors[slot]; }
    bool operator==(const Theme&) const = default;
};

inline constexpr std::size_t BUILTIN_THEME_COUNT = LAST_BUILTIN_THEME + 1;  // 13
inline constexpr std::string_view CUSTOM_PALETTE_NAME = "Custom";

// The built-in themes, index 0..12; theme 0 stands in wherever a theme or a slot is missing.
[[nodiscard]] const std::array<Theme, BUILTIN_THEME_COUNT>& builtin_themes() noexcept;

// The colour's red, green and blue with alpha `alpha` (a colour "at alpha n"). [thread-safe]
[[nodiscard]] constexpr Rgba with_alpha(Rgba color, std::uint8_t alpha) noexcept {
    return {color.r, color.g, color.b, alpha};
}
// The colour with its alpha scaled by `f`, rounded and kept in 0..255. [thread-safe]
[[nodiscard]] inline Rgba fade(Rgba color, float f) noexcept {
    return with_alpha(color, static_cast<std::uint8_t>(std::clamp(std::lround(color.a * f), 0L, 255L)));
}
// Straight alpha from a premultiplied colour; a fully transparent colour stays black. [thread-safe]
[[nodiscard]] Rgba from_premultiplied(Rgba premultiplied) noexcept;

// [SECTION] The process-wide current theme
// Shared by every instance and editor of the loaded library; each editor frame rewrites it from
// its own instance before drawing. The index is one atomic word (no lock); the custom theme sits
// behind one read-write lock.

// 0..12 a built-in theme (above 12 counts as 12), CUSTOM_THEME_INDEX the installed custom theme.
// [thread-safe]
[[nodiscard]] std::uint64_t current_theme_index() noexcept;
void set_current_theme_index(std::uint64_t index) noexcept;

// The theme to draw with now: built-in theme min(index, 12); for the custom index the installed
// custom theme, or built-in theme 0 whole when none is installed or its lock is broken. Allocates
// nothing. [editor-thread; thread-safe]
[[nodiscard]] Theme current_palette() noexcept;

// Makes `theme` the process-wide custom theme (skipped when its lock is broken) and the current
// index CUSTOM_THEME_INDEX (in either case). [editor-thread; thread-safe]
void install_custom_theme(const Theme& theme) noexcept;

// The lock of the process-wide custom theme, for a holder that must break it. [thread-safe]
[[nodiscard]] fw::RwLock& custom_theme_lock() noexcept;

// The palette of a stored custom theme: named "Custom" (its own name is not used); slot k is the
// custom theme's entry k with alpha 255, or built-in theme 0's slot k where the list is shorter;
// entries past the 19th are ignored. [thread-safe]
[[nodiscard]] Theme custom_theme_to_palette(const CustomTheme& custom) noexcept;

}  // namespace keld
