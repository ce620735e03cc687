/*
 * Holds the built-in colour tables and the process-wide choice between them and one installed
 * custom theme. current_palette reads the atomic index first and takes the read lock only for
 * CUSTOM_THEME_INDEX; when the lock or the theme is not to be had, it returns built-in theme 0.
 * custom_theme_to_palette turns a stored slot list into a full Theme, the form
 * install_custom_theme puts behind the lock before it switches the index.
 */
#include "keld/editor/core/palette.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "keld/params/persisted_caps.h"

namespace keld {

// A stored custom theme keeps this many slots.
static_assert(THEME_SLOT_COUNT == STORED_THEME_SLOTS);

namespace {

using Hex = std::array<std::uint32_t, THEME_SLOT_COUNT>;

// A built-in theme from its 19 colours written 0xRRGGBB, alpha 255.
constexpr Theme builtin(std::string_view name, const Hex& hex) {
    Theme theme{.name = name, .colors = {}};
    // The cast to eight bits drops the higher channels left by each shift: 0x2de2e6 gives 0x2d,
    // then 0x2de2 cut to 0xe2, then 0xe6.
    for (std::size_t i = 0; i < THEME_SLOT_COUNT; ++i)
        theme.colors[i] = {static_cast<std::uint8_t>(hex[i] >> 16), static_cast<std::uint8_t>(hex[i] >> 8),
                           static_cast<std::uint8_t>(hex[i]), 255};
    return theme;
}

// A theme's place here is its index, and the colours of each follow ThemeSlot order, so the
// fourteenth value is ACCENT_1. Reordering either changes what an already chosen index or slot
// paints. A colour list that is too short still compiles and leaves its last slots black.
constexpr std::array<Theme, BUILTIN_THEME_COUNT> BUILTIN_THEMES{
    builtin("Quillmoor Neon", {0x0a081e, 0x1e0e3a, 0x130e2c, 0x1e1742, 0x2d235f, 0x342a68, 0x341e5a, 0x282054,
                               0x1c163c, 0x3a2e78, 0x060a18, 0x282150, 0x181430, 0x2de2e6, 0xff3cac, 0x7b5cff,
                               0xffb347, 0xe9e6ff, 0x8d86b8}),
    builtin("Cobalt Baby Blue", {0x061234, 0x0c2860, 0x0a1c46, 0x122c64, 0x1c3e84, 0x224a96, 0x184296,
                                 0x163476, 0x0c2254, 0x2e62be, 0x040c22, 0x18346e, 0x0e1e46, 0x78c8ff,
                                 0xff78aa, 0xbe8cff, 0xffcd64, 0xebf5ff, 0x8caad7}),
    builtin("Black & Green", {0x030604, 0x08140c, 0x080e0a, 0x0e1a12, 0x142c1c, 0x183622, 0x10301a, 0x122218,
                              0x0a140e, 0x1e502e, 0x020603, 0x12281a, 0x0a160e, 0x39ff14, 0x00c8ff, 0xc878ff,
                              0xffcd46, 0xdcffe1, 0x6ea078}),
    builtin("Rose Gold & Pink", {0x24121a, 0x462030, 0x301822, 0x422430, 0x5e3244, 0x6c3c4e, 0x6e2e4a,
                                 0x542e3c, 0x3a1e2a, 0x966268, 0x160a10, 0x50303c, 0x341c26, 0xf0b496,
                                 0xff5aaa, 0xaa91ff, 0x6ee1cd, 0xffeeec, 0xc89ea0}),
    builtin("Black & White", {0x060606, 0x1a1a1a, 0x101010, 0x1e1e1e, 0x303030, 0x3a3a3a, 0x383838, 0x282828,
                              0x161616, 0x5a5a5a, 0x040404, 0x2c2c2c, 0x1a1a1a, 0xf5f5f5, 0xff5f5f, 0x73aaff,
                              0xffd250, 0xf5f5f5, 0x969696}),
    builtin("Gold & Black", {0x060502, 0x181308, 0x0e0c06, 0x1c170c, 0x342a12, 0x3e3216, 0x3c2e0e, 0x28210e,
                             0x161208, 0x6e5824, 0x040301, 0x2c2410, 0x1a1509, 0xffc83c, 0xff5f7d, 0x78b4ff,
                             0x78e6a0, 0xfff6dc, 0xaa9664}),
    builtin("Red & Black", {0x080304, 0x1c060a, 0x100608, 0x1e0a0e, 0x3e1218, 0x4a161c, 0x501018, 0x2c0e12,
                            0x18080a, 0x78222c, 0x050102, 0x301014, 0x1c090c, 0xff374b, 0xffa53c, 0xa091ff,
                            0x5adcff, 0xffebeb, 0xaa6e73}),
    builtin("Purple Haze", {0x10061e, 0x2c1046, 0x1a0a2e, 0x281244, 0x42206a, 0x4e287a, 0x501e78, 0x381c5c,
                            0x22103c, 0x6e40aa, 0x0a0414, 0x341a54, 0x1e0e32, 0xbe78ff, 0xff5aaa, 0x5adcff,
                            0xffbe6e, 0xf5ebff, 0xa082c8}),
    builtin("Ocean Teal", {0x021216, 0x062c34, 0x041c22, 0x0a2a32, 0x104852, 0x145660, 0x0e505a, 0x0c3a44,
                           0x06242c, 0x1e7882, 0x010a0c, 0x0c3840, 0x062026, 0x00e6c8, 0xff7396, 0x969bff,
                           0xffd278, 0xe1fffc, 0x6eaaa8}),
    builtin("Midnight Studio", {0x060a14, 0x0e182c, 0x0c1222, 0x162038, 0x223256, 0x2a3c64, 0x1e3460,
                                0x1c2846, 0x10182c, 0x385082, 0x04070f, 0x1c2846, 0x10182a, 0xffb43c,
                                0x46d2ff, 0xff6496, 0x82eb8c, 0xecf2ff, 0x8c9bbe}),
    builtin("Sunset Vapor", {0x18081e, 0x3c1234, 0x220c2a, 0x34143c, 0x54225c, 0x622a6a, 0x602260, 0x481e50,
                             0x2c1034, 0x8c468c, 0x0e0412, 0x461e4e, 0x280e2e, 0xff9646, 0xff50a0, 0x6ec8ff,
                             0xffe678, 0xffeef6, 0xc396be}),
    builtin("Forest Night", {0x060e0a, 0x0e2016, 0x0a1610, 0x12241a, 0x1e3e2c, 0x264a34, 0x1c462e, 0x1a3224,
                             0x0e1e16, 0x326848, 0x030906, 0x183224, 0x0e1e16, 0x78e678, 0xffaa50, 0x6ebeff,
                             0xff5aa0, 0xe8faec, 0x82aa8c}),
    builtin("Carbon Pro", {0x0e0e10, 0x1e1e22, 0x16161a, 0x24242a, 0x36363e, 0x40404a, 0x3c3c48, 0x2e2e36,
                           0x1c1c20, 0x5c5c68, 0x08080a, 0x2e2e36, 0x1c1c20, 0x3cdcff, 0xff5078, 0xaa78ff,
                           0xffc83c, 0xf0f0f5, 0x9696a5}),
};

// The process-wide current theme.
std::atomic<std::uint64_t> g_theme_index{0};
// The build stops on a platform where reading the index would need a hidden lock.
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

// The theme may be touched only under a guard of the lock beside it; it is empty until the first
// install.
struct InstalledCustom {
    fw::RwLock lock;
    std::optional<Theme> theme;
};
InstalledCustom g_custom;

}  // namespace

std::optional<ThemeSlot> theme_slot_named(std::string_view name) noexcept {
    // The names stand in slot order, so the matching position is the slot itself: "Selected" is
    // found at 6, which is SELECTED. The comparison is case-sensitive.
    for (std::size_t i = 0; i < THEME_SLOT_COUNT; ++i)
        if (THEME_SLOT_NAMES[i] == name) return static_cast<ThemeSlot>(i);
    return std::nullopt;
}

const std::array<Theme, BUILTIN_THEME_COUNT>& builtin_themes() noexcept {
    return BUILTIN_THEMES;
}

Rgba from_premultiplied(Rgba c) noexcept {
    // Alpha 0 would divide by zero below.
    if (c.a == 0) return {0, 0, 0, 0};
    const auto straight = [&](std::uint8_t x) {
        // Adding half the alpha rounds to nearest: channel 64 at alpha 128 gives (16320 + 64) /
        // 128 = 128. A channel above its alpha overshoots, as 200 at alpha 100 gives 510, and
        // without the cap the cast would wrap it to 254.
        const unsigned v = (x * 255u + c.a / 2u) / c.a;
        return static_cast<std::uint8_t>(v > 255u ? 255u : v);
    };
    return {straight(c.r), straight(c.g), straight(c.b), c.a};
}

std::uint64_t current_theme_index() noexcept {
    return g_theme_index.load(std::memory_order_relaxed);
}

void set_current_theme_index(std::uint64_t index) noexcept {
    // Stored as given; the limit to the last built-in theme is applied in current_palette. Relaxed
    // order is enough because the custom theme is synchronised by its own lock, not by this word.
    g_theme_index.store(index, std::memory_order_relaxed);
}

Theme current_palette() noexcept {
    // Read once, so that the test and the table lookup use the same index even if another thread
    // changes it in between.
    const std::uint64_t index = current_theme_index();
    if (index != CUSTOM_THEME_INDEX) return BUILTIN_THEMES[std::min(index, LAST_BUILTIN_THEME)];
    // The guard lives until the returned copy is made, so an install on another thread cannot
    // change the theme halfway through.
    if (const auto guard = g_custom.lock.read(); guard && g_custom.theme) return *g_custom.theme;
    return BUILTIN_THEMES[0];
}

void install_custom_theme(const Theme& theme) noexcept {
    // The theme goes in before the index points at it, and the write guard is released before the
    // index is stored.
    if (const auto guard = g_custom.lock.write()) g_custom.theme = theme;
    set_current_theme_index(CUSTOM_THEME_INDEX);
}

fw::RwLock& custom_theme_lock() noexcept {
    return g_custom.lock;
}

Theme custom_theme_to_palette(const CustomTheme& custom) noexcept {
    // Starting from a whole theme fills the slots a short list lacks: with five stored entries,
    // slots 0 to 4 are replaced and 5 to 18 keep these colours.
    Theme theme = BUILTIN_THEMES[0];
    // Theme holds only a view of its name, so a fixed text is used that outlives the stored theme.
    theme.name = CUSTOM_PALETTE_NAME;
    for (std::size_t k = 0; k < std::min(custom.slots.size(), THEME_SLOT_COUNT); ++k)
        theme.colors[k] = {custom.slots[k][0], custom.slots[k][1], custom.slots[k][2], 255};
    return theme;
}

}  // namespace keld
