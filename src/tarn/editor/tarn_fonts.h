#pragma once
// ZT TARN's fonts: DejaVu Sans at every size the page draws and DejaVu Sans Mono at 12 points,
// rasterised at size x pixels per point and drawn at size points. Built when the window opens.

#include <array>

struct ImFont;
struct ImFontAtlas;

namespace tarn {

inline constexpr std::array<float, 10> TARN_SANS_POINTS{8.5f,  9.0f,  10.0f, 10.5f, 11.0f,
                                                        11.5f, 12.0f, 12.5f, 14.0f, 24.0f};
inline constexpr float TARN_MONO_POINTS = 12.0f;

struct TarnFonts {
    std::array<ImFont*, TARN_SANS_POINTS.size()> sans{};
    ImFont* mono = nullptr;
};

// Clears `atlas` and adds the set; the atlas's first font, the one ImGui's own widgets use, is
// sans 12. [editor thread]
TarnFonts tarn_fonts_build(ImFontAtlas& atlas, float pixels_per_point);

// The sans font of `points` (a size of the set), or null in an empty set, where ImGui's own
// font is used. [thread-safe]
[[nodiscard]] ImFont* tarn_sans(const TarnFonts& fonts, float points) noexcept;

}  // namespace tarn
