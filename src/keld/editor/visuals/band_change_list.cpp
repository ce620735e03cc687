#include "keld/editor/visuals/band_change_list.h"

#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/band_regions.h"
#include "keld/editor/core/vec2.h"

namespace keld {

namespace {

constexpr float SAME_BELOW_DB = 0.3f;
constexpr float ROW_PITCH = 19.0f, ROW_W = 150.0f, ROW_H = 16.0f;
constexpr Rgba BOOST_GREEN{110, 230, 140, 255};
constexpr Rgba CUT_RED{255, 110, 110, 255};

}  // namespace

BandChangeText band_change_text(float change_db) {
    if (!(std::fabs(change_db) >= SAME_BELOW_DB)) return {"same", true};
    return {change_db > 0.0f ? fmt::format("+{:.1f} dB", change_db) : fmt::format("{:.1f} dB", change_db),
            false};
}

void band_change_list(const Painter& painter, float x, float y, const std::array<float, 5>& changes_db) {
    const Theme theme = current_palette();
    ImDrawList& dl = *painter.draw_list;
    for (std::size_t i = 0; i < BAND_REGIONS.size(); ++i) {
        const float top = y + ROW_PITCH * static_cast<float>(i);
        const Rgba k = BAND_REGIONS[i].color;
        dl.AddRectFilled(v2(x, top), v2(x + ROW_W, top + ROW_H), im_color(with_alpha(k, 30)), 4.0f);
        dl.AddRectFilled(v2(x, top), v2(x + 4, top + ROW_H), im_color(k), 2.0f);
        painter_fit_text(painter, x + 9, top + 8, {0, 1}, BAND_REGIONS[i].name,
                         {FontFamily::Proportional, 9.0f}, theme[TEXT]);
        const BandChangeText value = band_change_text(changes_db[i]);
        const Rgba ink = value.same ? theme[TEXT_DIM] : changes_db[i] > 0.0f ? BOOST_GREEN : CUT_RED;
        painter_fit_text_owned(painter, x + 144, top + 8, {2, 1}, value.text, {FontFamily::Monospace, 9.5f},
                               ink);
    }
}

}  // namespace keld
