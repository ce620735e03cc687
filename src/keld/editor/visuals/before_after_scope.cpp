#include "keld/editor/visuals/before_after_scope.h"

#include <array>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/visuals/before_after_toggle.h"
#include "keld/editor/visuals/plot_painters.h"
#include "keld/editor/visuals/scope_window.h"

namespace keld {

namespace {

constexpr float LEGEND_MIN_WIDTH = 450.0f;
constexpr float SCOPE_REACH = 0.45f;  // the peak reaches this much of the plot's height from its centre

}  // namespace

void scope_points(std::span<const float> window, const ControlRect& plot, float peak,
                  std::span<ImVec2> out) noexcept {
    const float n = static_cast<float>(window.size());
    for (std::size_t i = 0; i < window.size() && i < out.size(); ++i)
        out[i] = v2(plot.x0 + plot.width() * static_cast<float>(i) / n,
                    plot.cy() - plot.height() * SCOPE_REACH * window[i] / peak);
}

void before_after_scope(const Ui& ui, EditorState& state, const ControlRect& rect, std::string_view title) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const std::array<PlotLegendEntry, 2> legend{PlotLegendEntry{"BEFORE", with_alpha(theme[TEXT], 120)},
                                                PlotLegendEntry{"AFTER", theme[ACCENT_2]}};
    draw_plot_card(painter, rect, title,
                   rect.width() >= LEGEND_MIN_WIDTH ? std::span<const PlotLegendEntry>{legend}
                                                    : std::span<const PlotLegendEntry>{});
    before_after_toggle(ui, state, rect.y0, rect.x1);

    const ControlRect plot{rect.x0 + 10, rect.y0 + 20, rect.x1 - 10, rect.y1 - 8};
    const TakeRecorder& take = *state.shared->take;
    ScopeWindow window;
    scope_window(take.scope_before, take.scope_after, take.scope_ring_pos.load(std::memory_order_relaxed),
                 window);
    painter.draw_list->AddLine(v2(rect.x0 + 10, plot.cy()), v2(rect.x1 - 10, plot.cy()),
                               im_color(with_alpha(theme[EDGES], 50)), 1.0f);
    std::array<ImVec2, SCOPE_WINDOW> points{};
    const VisualView view = state.visual_view;
    if (view != VisualView::After) {
        scope_points(window.before, plot, window.peak, points);
        draw_gapped_line(painter, points, 1.2f, with_alpha(theme[TEXT], 110));
    }
    if (view != VisualView::Before) {
        scope_points(window.after, plot, window.peak, points);
        draw_gapped_line(painter, points, 1.8f, theme[ACCENT_2]);
    }
}

}  // namespace keld
