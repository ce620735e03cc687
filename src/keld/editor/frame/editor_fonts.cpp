#include "keld/editor/frame/editor_fonts.h"

#include <imgui.h>

#include "keld/editor/frame/font_data.h"

namespace keld {

namespace {

// Latin-1, General Punctuation, Arrows, Geometric Shapes, Miscellaneous Symbols; zero-ended.
constexpr ImWchar GLYPH_RANGES[] = {0x0020, 0x00FF, 0x2000, 0x206F, 0x2190, 0x21FF,
                                    0x25A0, 0x25FF, 0x2600, 0x26FF, 0};

ImFont* add_font(ImFontAtlas& atlas, std::span<const std::uint8_t> ttf, float pixels) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    // Rasterised at the exact pixel size: no horizontal oversampling, glyphs on whole pixels.
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    // ImGui only reads the bytes; its signature asks for a mutable pointer.
    void* data = const_cast<std::uint8_t*>(ttf.data());
    return atlas.AddFontFromMemoryTTF(data, static_cast<int>(ttf.size()), pixels, &config, GLYPH_RANGES);
}

}  // namespace

EditorFonts editor_fonts_build(ImFontAtlas& atlas, float font_scale, float pixels_per_point) {
    atlas.Clear();
    EditorFonts fonts;
    fonts.font_scale = font_scale;
    fonts.pixels_per_point = pixels_per_point;
    const float pixels_per_size = font_scale * pixels_per_point;
    // The default font goes first: ImGui draws its own widgets with the atlas's first font.
    fonts.sans[DEFAULT_FONT_INDEX] =
        add_font(atlas, dejavu_sans_ttf(), EDITOR_FONT_POINTS[DEFAULT_FONT_INDEX] * pixels_per_size);
    for (std::size_t i = 0; i < EDITOR_FONT_POINTS.size(); ++i) {
        if (i != DEFAULT_FONT_INDEX)
            fonts.sans[i] = add_font(atlas, dejavu_sans_ttf(), EDITOR_FONT_POINTS[i] * pixels_per_size);
        fonts.mono[i] = add_font(atlas, dejavu_sans_mono_ttf(), EDITOR_FONT_POINTS[i] * pixels_per_size);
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
    std::size_t i = 0;
    while (i + 1 < EDITOR_FONT_POINTS.size() && EDITOR_FONT_POINTS[i + 1] <= points) ++i;
    ImFont* font = (mono ? fonts.mono : fonts.sans)[i];
    return {font, points / EDITOR_FONT_POINTS[i]};
}

}  // namespace keld
