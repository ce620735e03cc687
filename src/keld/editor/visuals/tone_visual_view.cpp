#include "keld/editor/visuals/tone_visual_view.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/band_regions.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/visuals/band_change_list.h"
#include "keld/editor/visuals/plot_painters.h"
#include "keld/editor/visuals/tone_visual_model.h"
#include "keld/editor/visuals/visual_params.h"

namespace keld {

namespace {

constexpr std::size_t SHAPE_POINTS = 81;  // x from -1 to 1 in steps of 1/40
constexpr float SHAPE_REACH = 1.2f;       // +-1.2 spans the square's height
constexpr float HARMONICS_W = 138.0f;
constexpr float CURVE_REACH_DB = 12.0f;  // +-12 dB reach the curve plot's edges

void saturation_shape(const Painter& painter, const Theme& theme, const ControlRect& s, float drive,
                      std::uint64_t kind, std::string_view kind_name) {
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(s.x0, s.y0), v2(s.x1, s.y1), im_color(with_alpha(theme[EDGES], 25)), 4.0f);
    dl.AddLine(v2(s.x0, s.y1), v2(s.x1, s.y0), im_color(with_alpha(theme[TEXT_DIM], 60)), 1.0f);
    std::array<ImVec2, SHAPE_POINTS> pts{};
    const float side = s.width(), mid = s.cy();
    for (std::size_t i = 0; i < SHAPE_POINTS; ++i) {
        const float x = static_cast<float>(i) / 40.0f - 1.0f;
        const float y = std::clamp(saturation_curve(x, drive, kind), -SHAPE_REACH, SHAPE_REACH);
        pts[i] = v2(s.x0 + (x + 1.0f) / 2.0f * side, mid - y / (2.0f * SHAPE_REACH) * side);
    }
    draw_gapped_line(painter, pts, 2.0f, theme[HIGHLIGHT]);
    painter_fit_text(painter, s.cx(), s.y1 - 6, {1, 1}, kind_name, {FontFamily::Proportional, 8.0f},
                     theme[TEXT_DIM]);
}

void harmonics(const Painter& painter, const Theme& theme, float x0, float y0, float y1, float top,
               float drive, std::uint64_t kind) {
    const auto levels = harmonics_added(drive, kind);
    const float q = HARMONICS_W / static_cast<float>(HARMONICS_SHOWN);
    for (std::size_t k = 2; k < 2 + HARMONICS_SHOWN; ++k) {
        const float left = x0 + static_cast<float>(k - 2) * q;
        const float bar_top = y1 - (levels[k - 2] - HARMONIC_FLOOR_DB) / -HARMONIC_FLOOR_DB * (y1 - y0);
        painter.draw_list->AddRectFilled(v2(left + 2, bar_top), v2(left + q - 2, y1),
                                         im_color(with_alpha(theme[ACCENT_3], k % 2 ? 150 : 220)), 2.0f);
        painter_fit_text_display(painter, left + q / 2, y1 + 8, {1, 1}, k, {FontFamily::Proportional, 8.0f},
                                 theme[TEXT_DIM]);
    }
    painter_fit_text(painter, x0, top + 21, {0, 1}, "even = warm \u00b7 odd = edge",
                     {FontFamily::Proportional, 8.0f}, theme[TEXT_DIM]);
}

std::array<float, 5> tone_curve_plot(const Painter& painter, const Theme& theme, const ControlRect& t,
                                     const EditorState& state) {
    const auto log_x = [&](float f) {
        return t.x0 + std::log10(std::max(f / 20.0f, 1.0f)) / 3.0f * t.width();
    };
    draw_band_regions(painter, t, log_x, true);
    ImDrawList& dl = *painter.draw_list;
    const float mid = t.cy();
    dl.AddLine(v2(t.x0, mid), v2(t.x1, mid), im_color(with_alpha(theme[TEXT_DIM], 60)), 1.0f);
    const ToneCurve curve = tone_curve(visual_value(state, "low"), visual_value(state, "pres"),
                                       visual_value(state, "air"), visual_value(state, "tilt"));
    const float stroke = t.width() / static_cast<float>(TONE_CURVE_POINTS - 1) + 0.6f;
    ImVec2 prev{};
    for (std::size_t l = 0; l < TONE_CURVE_POINTS; ++l) {
        const float f = tone_curve_freq(l), r = curve.db[l];
        const Rgba band = BAND_REGIONS[band_region(f)].color;
        const ImVec2 tip =
            v2(log_x(f), mid - std::clamp(r / CURVE_REACH_DB, -1.0f, 1.0f) * t.height() * 0.5f);
        dl.AddLine(v2(tip.x, mid), tip, im_color(with_alpha(band, r > 0.0f ? 110 : 55)), stroke);
        if (l > 0) dl.AddLine(prev, tip, im_color(band), 2.0f);
        prev = tip;
    }
    return curve.region_mean_db;
}

}  // namespace

void tone_visual_view(const Ui& ui, HostSetter&, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const std::array<PlotLegendEntry, 3> legend{PlotLegendEntry{"SATURATION SHAPE", theme[HIGHLIGHT]},
                                                PlotLegendEntry{"HARMONICS ADDED", theme[ACCENT_3]},
                                                PlotLegendEntry{"TONE CURVE", theme[ACCENT_2]}};
    draw_plot_card(painter, rect, "TONE", legend);
    if (!visual_on(state, "e_on")) {
        draw_section_off_note(painter, rect, "Tone");
        return;
    }
    const float drive = visual_value(state, "drive") / 100.0f;
    const float kind_value = std::clamp(visual_value(state, "satk"), 0.0f, 11.0f);
    const auto kind = static_cast<std::uint64_t>(std::isfinite(kind_value) ? kind_value : 0.0f);
    std::string kind_name;
    if (const auto satk = visual_param(state, "satk"))
        kind_name = value_text(*satk, satk->param->normalized(), false);

    const float side = rect.height() - 28;
    const ControlRect s{rect.x0 + 10, rect.y0 + 20, rect.x0 + 10 + side, rect.y0 + 20 + side};
    saturation_shape(painter, theme, s, drive, kind, kind_name);
    harmonics(painter, theme, s.x1 + 12, rect.y0 + 22, rect.y1 - 18, rect.y0, drive, kind);
    const ControlRect t{s.x1 + 164, rect.y0 + 20, rect.x1 - 176, rect.y1 - 8};
    const auto means = tone_curve_plot(painter, theme, t, state);
    painter_fit_text(painter, rect.x1 - 166, rect.y0 + 22, {0, 1}, "TONE EQ ADDS / REMOVES",
                     {FontFamily::Proportional, 9.0f}, theme[TEXT_DIM]);
    band_change_list(painter, rect.x1 - 166, rect.y0 + 32, means);
}

}  // namespace keld
