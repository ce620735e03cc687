/*
 * Draws the eased spectra before and after the EQ over shaded frequency regions, with a list of
 * the average changes beside them. Each call first advances the levels in the editor state, then
 * turns them into one point per band and curve. The chosen view decides which curves appear, and
 * the difference bars need both; the list is drawn in every view.
 */
#include "keld/editor/visuals/eq_visual_view.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "keld/editor/core/band_regions.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/visuals/band_change_list.h"
#include "keld/editor/visuals/before_after_toggle.h"
#include "keld/editor/visuals/eq_visual_model.h"
#include "keld/editor/visuals/plot_painters.h"

namespace keld {

namespace {

constexpr float BAR_ABOVE_DB = -85.0f;  // quieter before-levels draw no difference bar
constexpr float BAR_MIN_DB = 0.5f;
constexpr float TOP_DB = -10.0f;  // the level at the plot's top edge; the bottom is -100 dB

// Three decades span the plot, so 200 Hz lies one third across. Frequencies below 20 Hz stay on
// the left edge, which also keeps zero out of the logarithm.
float log_x(const ControlRect& p, float freq) noexcept {
    return p.x0 + std::log10(std::max(freq / 20.0f, 1.0f)) / 3.0f * p.width();
}

}  // namespace

void eq_visual_view(const Ui& ui, HostSetter&, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const std::array<PlotLegendEntry, 2> legend{PlotLegendEntry{"BEFORE", with_alpha(theme[TEXT], 120)},
                                                PlotLegendEntry{"AFTER", theme[ACCENT_2]}};
    draw_plot_card(painter, rect, "BEFORE / AFTER EQ", legend);
    before_after_toggle(ui, state, rect.y0, rect.x1);

    const ControlRect p{rect.x0 + 10, rect.y0 + 20, rect.x1 - 176, rect.y1 - 14};
    eq_view_update(state);
    // Taken after eq_view_update, which may resize the vector and would leave an earlier span
    // dangling.
    const std::span<const float> levels{state.eq_view_levels};
    const auto before = levels.first(EQ_VIEW_BANDS), after = levels.subspan(EQ_VIEW_BANDS);

    draw_band_regions(
        painter, p, [&](float f) { return log_x(p, f); }, true);
    const float w = p.width(), h = p.height();
    // -100 dB lies at the bottom and -10 dB at the top, so -55 dB falls halfway.
    const auto level_y = [&](float db) {
        return p.y1 - h * std::clamp((db - EQ_VIEW_START_DB) / (TOP_DB - EQ_VIEW_START_DB), 0.0f, 1.0f);
    };
    const VisualView view = state.visual_view;
    std::array<ImVec2, EQ_VIEW_BANDS> before_pts{}, after_pts{};
    std::array<std::size_t, EQ_VIEW_BANDS> region{};
    // Bars are half a pixel wider than a band so that neighbours overlap slightly: a 960 wide plot
    // has bands of 10 and a half bar of 5.25.
    const float half_bar = (w / static_cast<float>(EQ_VIEW_BANDS) + 0.5f) * 0.5f;
    for (std::size_t l = 0; l < EQ_VIEW_BANDS; ++l) {
        const float f = eq_view_centre(l);
        const float x = log_x(p, f);
        region[l] = band_region(f);
        before_pts[l] = v2(x, level_y(before[l]));
        after_pts[l] = v2(x, level_y(after[l]));
        if (view == VisualView::Both && before[l] > BAR_ABOVE_DB &&
            std::fabs(after[l] - before[l]) > BAR_MIN_DB) {
            const bool boost = after[l] > before[l];
            const float y0 = std::min(before_pts[l].y, after_pts[l].y),
                        y1 = std::max(before_pts[l].y, after_pts[l].y);
            // Boosts are painted at about twice the strength of cuts, as both share the region's
            // colour.
            dl.AddRectFilled(v2(x - half_bar, y0), v2(x + half_bar, y1),
                             im_color(with_alpha(BAND_REGIONS[region[l]].color, boost ? 150 : 70)));
        }
    }
    if (view != VisualView::After) draw_gapped_line(painter, before_pts, 1.2f, with_alpha(theme[TEXT], 110));
    // Drawn piece by piece because the colour changes along the curve; each piece takes the region
    // of its left-hand band.
    if (view != VisualView::Before)
        for (std::size_t l = 0; l + 1 < EQ_VIEW_BANDS; ++l)
            dl.AddLine(after_pts[l], after_pts[l + 1], im_color(BAND_REGIONS[region[l]].color), 2.0f);

    painter_fit_text(painter, rect.x1 - 166, rect.y0 + 22, {0, 1}, "WHAT CHANGED",
                     {FontFamily::Proportional, 9.0f}, theme[TEXT_DIM]);
    band_change_list(painter, rect.x1 - 166, rect.y0 + 32, eq_band_changes(levels));
}

}  // namespace keld
