#include "tarn/editor/tarn_fonts.h"

#include <imgui.h>

#include <algorithm>

#include "platform/font_data.h"

namespace tarn {

namespace {

std::size_t sans_index(float points) noexcept {
    const auto* it = std::lower_bound(TARN_SANS_POINTS.begin(), TARN_SANS_POINTS.end(), points);
    return static_cast<std::size_t>(std::min(it, TARN_SANS_POINTS.end() - 1) - TARN_SANS_POINTS.begin());
}

}  // namespace

TarnFonts tarn_fonts_build(ImFontAtlas& atlas, float pixels_per_point) {
    atlas.Clear();
    TarnFonts fonts;
    const std::size_t first = sans_index(12.0f);
    fonts.sans[first] = platform::add_editor_font(atlas, platform::Typeface::Sans, 12.0f * pixels_per_point);
    for (std::size_t i = 0; i < TARN_SANS_POINTS.size(); ++i)
        if (i != first)
            fonts.sans[i] = platform::add_editor_font(atlas, platform::Typeface::Sans,
                                                      TARN_SANS_POINTS[i] * pixels_per_point);
    fonts.mono =
        platform::add_editor_font(atlas, platform::Typeface::Mono, TARN_MONO_POINTS * pixels_per_point);
    atlas.Build();
    // Sizes in points: each font draws 1 / pixels-per-point of its raster size.
    for (ImFont* font : fonts.sans) font->Scale = 1.0f / pixels_per_point;
    fonts.mono->Scale = 1.0f / pixels_per_point;
    return fonts;
}

ImFont* tarn_sans(const TarnFonts& fonts, float points) noexcept {
    return fonts.sans[sans_index(points)];
}

}  // namespace tarn
