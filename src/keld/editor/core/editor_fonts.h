#pragma once
// The editor's font set, one per window's ImGui context: DejaVu Sans and DejaVu Sans Mono at
// each size of EDITOR_FONT_POINTS, rasterised at size x font scale x pixels per point so that
// text is sharp at the window's scale, and drawn at size x font scale points. Glyphs: Latin-1,
// General Punctuation, Arrows, Geometric Shapes and Miscellaneous Symbols (· — … ◀ ▶ ★).
//
// Built when the window opens and again between frames when the text size changes, never
// inside a frame.

#include <array>
#include <cstddef>

struct ImFont;
struct ImFontAtlas;

namespace keld {

inline constexpr std::array<float, 13> EDITOR_FONT_POINTS{6.5f,  7.0f,  8.0f,  9.0f,  10.0f, 11.0f, 12.0f,
                                                          13.0f, 14.0f, 15.0f, 16.0f, 18.0f, 20.0f};
// The size ImGui's own widgets use.
inline constexpr std::size_t DEFAULT_FONT_INDEX = 7;  // 13 pt

struct EditorFonts {
    std::array<ImFont*, EDITOR_FONT_POINTS.size()> sans{};
    std::array<ImFont*, EDITOR_FONT_POINTS.size()> mono{};
    float font_scale = 1.0f;
    float pixels_per_point = 1.0f;
};

// Clears `atlas`, adds the whole set and builds it; the atlas's first font is the default.
// The font bytes stay with the plug-in (the atlas does not own them). [editor thread]
EditorFonts editor_fonts_build(ImFontAtlas& atlas, float font_scale, float pixels_per_point);

// The font for text of `points` size (before the font scale): the largest size of the set not
// above it (the smallest below 6.5), and the factor that draws it at `points`. [thread-safe]
struct FontChoice {
    ImFont* font = nullptr;
    float scale = 1.0f;
};
[[nodiscard]] FontChoice editor_font(const EditorFonts& fonts, float points, bool mono = false) noexcept;

}  // namespace keld
