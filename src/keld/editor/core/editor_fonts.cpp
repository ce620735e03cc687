/*
 * Fills an ImGui atlas with both typefaces at every table size, then picks a font and draw factor
 * for a requested size. Both steps index the same size table, so a slot stands for one size in
 * either array.
 */
#include "keld/editor/core/editor_fonts.h"

#include <imgui.h>

#include "platform/font_data.h"

namespace keld {

EditorFonts editor_fonts_build(ImFontAtlas& atlas, float font_scale, float pixels_per_point) {
    // Clearing deletes the fonts of an earlier build, so pointers kept in an older EditorFonts
    // dangle from here on.
    atlas.Clear();
    EditorFonts fonts;
    fonts.font_scale = font_scale;
    fonts.pixels_per_point = pixels_per_point;
    // With font scale 1.2 and 2 pixels per point, 13 pt is rasterised at 31.2 and drawn at half
    // that, 15.6 points.
    const float pixels_per_size = font_scale * pixels_per_point;
    // The default font goes first: ImGui draws its own widgets with the atlas's first font.
    fonts.sans[DEFAULT_FONT_INDEX] = platform::add_editor_font(
        atlas, platform::Typeface::Sans, EDITOR_FONT_POINTS[DEFAULT_FONT_INDEX] * pixels_per_size);
    for (std::size_t i = 0; i < EDITOR_FONT_POINTS.size(); ++i) {
        if (i != DEFAULT_FONT_INDEX)
            fonts.sans[i] = platform::add_editor_font(atlas, platform::Typeface::Sans,
                                                      EDITOR_FONT_POINTS[i] * pixels_per_size);
        fonts.mono[i] = platform::add_editor_font(atlas, platform::Typeface::Mono,
                                                  EDITOR_FONT_POINTS[i] * pixels_per_size);
    }
    atlas.Build();
    // Sizes in points: each font draws 1 / pixels-per-point of its raster size.
    for (std::size_t i = 0; i < EDITOR_FONT_POINTS.size(); ++i) {
        fonts.sans[i]->Scale = 1.0f / pixels_per_point;
        fonts.mono[i]->Scale = 1.0f / pixels_per_point;
    }
    return fonts;
}

FontChoice editor_font(const EditorFonts& fonts, float points, bool mono) noexcept {
    // Relies on the table ascending: 17 stops at 16 and gives factor 1.0625.
    std::size_t i = 0;
    while (i + 1 < EDITOR_FONT_POINTS.size() && EDITOR_FONT_POINTS[i + 1] <= points) ++i;
    ImFont* font = (mono ? fonts.mono : fonts.sans)[i];
    return {font, points / EDITOR_FONT_POINTS[i]};
}

}  // namespace keld
