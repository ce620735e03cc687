/*
 * Draws the mixer page's output card: a frame with a legend, a row of view buttons and, beneath
 * them, bars from the frame history or a rolling spectrogram. The view number in the editor state
 * chooses between the two, and it is read before the buttons run, so a click shows in the next
 * drawn frame. The bar views read the history anew each time and keep nothing. The spectrogram
 * adds a column to a list in the editor state when one is due, trims the list and builds a mesh
 * from the rest, so it gathers columns only while it is on show.
 */
#include "keld/editor/visuals/mixer_output_card.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "keld/editor/core/band_regions.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/child_area.h"
#include "keld/editor/visuals/history_series.h"
#include "keld/editor/visuals/mixer_model.h"
#include "keld/editor/visuals/output_card_model.h"
#include "keld/editor/visuals/plot_painters.h"
#include "keld/editor/visuals/ring_band_levels.h"
#include "keld/presets/user_settings.h"

// Index
// - [SECTION] Buttons and legend
// - [SECTION] Bars and lines
// - [SECTION] Spectrogram
// - [SECTION] Card

namespace keld {

namespace {

constexpr std::size_t SPECTRUM_FFT = 2048;
constexpr float GRID_FLOOR_DB = -60.0f;
constexpr std::array<int, 10> FREQ_GRID{20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};

// [SECTION] Buttons and legend

std::vector<PlotLegendEntry> legend(std::uint8_t view, const Theme& theme) {
    std::vector<PlotLegendEntry> entries;
    if (view == OUTPUT_VIEW_LEVEL) {
        entries.push_back({"LEVEL", theme[ACCENT_2]});
    } else {
        for (const BandRegion& region : BAND_REGIONS) entries.push_back({region.name, region.color});
    }
    if (view != OUTPUT_VIEW_SPECTRUM) {
        entries.push_back({"LIMITER", LIMITER_RED});
        entries.push_back({"LUFS", theme[HIGHLIGHT]});
    }
    return entries;
}

void view_buttons(const Ui& ui, EditorState& state, const ControlRect& card, std::uint8_t view,
                  const Theme& theme) {
    float x = card.x1 - 8;
    // Goes from the last view to the first because the buttons are placed leftwards from the
    // card's right edge, each by its own width. The index is signed so that the loop can end at
    // -1.
    for (int k = static_cast<int>(OUTPUT_VIEWS.size()) - 1; k >= 0; --k) {
        const OutputViewRow& row = OUTPUT_VIEWS[static_cast<std::size_t>(k)];
        const ControlRect r{x - view_button_width(row.caption), card.y0 + 3, x, card.y0 + 20};
        const ControlResponse resp = button_at(ui, r, row.caption, k == view, theme[ACCENT_2]);
        if (resp.hovered) state.hint = fmt::format("Output view {}: {}", row.caption, row.help);
        if (resp.clicked) {
            state.out_view = static_cast<std::uint8_t>(k);
            // The view changes for this editor even when settings.json cannot be written.
            (void)settings_set("out_view", k);
        }
        x = r.x0 - 4;
    }
}

// [SECTION] Bars and lines

struct Series {
    std::vector<float> level, limiter, loudness;
    std::array<std::vector<float>, 5> regions;
};

// The region rows are left empty unless asked for, so they may be indexed only in views that
// passed true.
Series read_series(const HistorySource& source, std::size_t n, bool regions) {
    Series s;
    s.level.resize(n);
    s.limiter.resize(n);
    s.loudness.resize(n);
    // Levels and limiter take the maximum of a slice, so a short peak survives when one point
    // covers several frames; loudness takes the newest frame.
    history_series(source, OUTPUT_METER_COLUMN, SeriesMode::Max, s.level);
    history_series(source, LIMITER_COLUMN, SeriesMode::Max, s.limiter);
    history_series(source, LOUDNESS_COLUMN, SeriesMode::Newest, s.loudness);
    if (regions)
        for (std::size_t k = 0; k < 5; ++k) {
            s.regions[k].resize(n);
            history_series(source, OUTPUT_BANDS_COLUMN + k, SeriesMode::Max, s.regions[k]);
        }
    return s;
}

// Works through the plot one point at a time, with the bars standing on the bottom edge and the
// limiter marks hanging from the top. The traces and the caption come after the loop and so lie
// over the bars.
void draw_bars(const Painter& painter, const ControlRect& plot, std::uint8_t view,
               const HistorySource& source, const Theme& theme) {
    ImDrawList& dl = *painter.draw_list;
    draw_db_grid(painter, plot, GRID_FLOOR_DB);
    const auto n = static_cast<std::size_t>(std::max(std::floor(plot.width()), 1.0f));
    const Series s = read_series(source, n, view != OUTPUT_VIEW_LEVEL);
    const float h = plot.height();
    std::array<std::vector<ImVec2>, 5> lines;
    const ImU32 level_color = im_color(with_alpha(theme[ACCENT_2], 150));
    const ImU32 lines_color = im_color(with_alpha(theme[TEXT], 7));
    const ImU32 limiter_color = im_color(with_alpha(LIMITER_RED, 180));
    for (std::size_t i = 0; i < n; ++i) {
        // No number in the slice, as where the history does not reach back that far yet, leaves
        // this x blank.
        if (std::isnan(s.level[i])) continue;
        // Half a point moves the one-point line to the middle of its column.
        const float x = plot.x0 + static_cast<float>(i) + 0.5f;
        const float y = plot.y1 - level_fraction(s.level[i]) * h;
        RegionEnergy energy;
        if (view != OUTPUT_VIEW_LEVEL) {
            const std::array<float, 5> levels{s.regions[0][i], s.regions[1][i], s.regions[2][i],
                                              s.regions[3][i], s.regions[4][i]};
            energy = region_energy(levels);
        }
        if (view == OUTPUT_VIEW_LEVEL) {
            dl.AddLine(v2(x, plot.y1), v2(x, y), level_color, 1.0f);
        } else if (view == OUTPUT_VIEW_BANDS) {
            // With next to no energy there is nothing to share out among the bands. The negated
            // test stops a NaN sum as well.
            if (!(energy.sum > 1e-12f)) continue;
            float bottom = plot.y1;
            // The bar's full height is split among the five bands, which are stacked upwards from
            // the bottom.
            const std::array<float, 5> pieces = band_piece_lengths(energy, plot.y1 - y);
            for (std::size_t k = 0; k < 5; ++k) {
                if (pieces[k] > 0.05f)
                    dl.AddLine(v2(x, bottom), v2(x, bottom - pieces[k]),
                               im_color(with_alpha(BAND_REGIONS[k].color, 210)), 1.0f);
                // Moves on even past a piece too short to draw, so the pieces above keep their
                // place: lengths of 10, 0.02 and 5 from y = 100 put the third between 89.98 and
                // 84.98.
                bottom -= pieces[k];
            }
        } else if (view == OUTPUT_VIEW_COLOR) {
            if (!(energy.sum > 1e-12f)) continue;
            dl.AddLine(v2(x, plot.y1), v2(x, y), im_color(with_alpha(brightness_color(energy), 200)), 1.0f);
        } else {
            // The overall level stays behind the band lines as a very faint bar.
            dl.AddLine(v2(x, plot.y1), v2(x, y), lines_color, 1.0f);
            for (std::size_t k = 0; k < 5; ++k) {
                const float b = s.regions[k][i];
                // A silent or unreadable band gets a point with a NaN height, which marks a gap
                // for draw_gapped_line, where a number would draw the line along the floor.
                lines[k].push_back(std::isfinite(b) && b > 1e-6f ? v2(x, plot.y1 - level_fraction(b) * h)
                                                                 : v2(x, std::nanf("")));
            }
        }
        // An empty result means no mark at all for this point.
        if (const auto len = limiter_bar_length(s.limiter[i], h))
            dl.AddLine(v2(x, plot.y0), v2(x, plot.y0 + *len), limiter_color, 1.0f);
    }
    if (view == OUTPUT_VIEW_LINES)
        for (std::size_t k = 0; k < 5; ++k) draw_gapped_line(painter, lines[k], 1.6f, BAND_REGIONS[k].color);
    draw_gapped_line(painter, level_trace_points(s.loudness, plot, 0), 2.0f, theme[HIGHLIGHT]);
    // The caption takes the newest frame directly, so it does not depend on how many frames the
    // last point covers.
    painter_fit_text_owned(painter, plot.x1 - 6, plot.y0 + 10, {2, 1},
                           output_caption(source.value(LIMITER_COLUMN, 0), source.value(LOUDNESS_COLUMN, 0)),
                           {FontFamily::Monospace, 10.0f}, theme[TEXT]);
}

// [SECTION] Spectrogram

void add_column(EditorState& state, double now, const std::vector<float>& edges) {
    const TakeRecorder& take = *state.shared->take;
    // std::max returns its first argument when that is NaN, so a NaN rate gets past this line. The
    // finite test in the call below catches it, and infinity too.
    const float rate = std::max(take.sample_rate.load(std::memory_order_relaxed), SPECTRUM_MIN_RATE);
    SpectrumColumn column{now, {}};
    magnitude_spectrum(take.scope_after, take.scope_ring_pos.load(std::memory_order_relaxed), SPECTRUM_FFT,
                       std::isfinite(rate) ? rate : SPECTRUM_MIN_RATE, edges, column.levels);
    state.spectrogram.push_back(column);
}

void draw_spectrogram(const Ui& ui, EditorState& state, const ControlRect& plot, const Theme& theme) {
    // The same edges serve the new column's spectrum and the colours of all cells, so the band
    // number has one meaning in both.
    const std::vector<float> edges =
        sample_curve(0, static_cast<int>(SPECTROGRAM_BANDS), static_cast<int>(SPECTROGRAM_BANDS));
    const double now = ImGui::GetTime();
    if (spectrogram_column_due(state.spectrogram, now)) add_column(state, now, edges);
    spectrogram_trim(state.spectrogram, now);

    const float h = plot.height(), w = plot.width();
    const SpectrogramHistory& history = state.spectrogram;
    // Column j spans from its start to the next newer column's start (the plot's right for the
    // newest), plus half a point against seams; one that ends at or left of the plot is skipped.
    std::vector<float> starts(history.size() + 1, plot.x1);
    // A column half the span old starts in the middle of the plot, and older ones are held at its
    // left edge. The extra last entry stays at plot.x1 and serves as the newest column's right
    // end.
    for (std::size_t j = 0; j < history.size(); ++j) {
        const auto age = static_cast<float>(now - history[j].time);
        starts[j] = std::max(plot.x1 - age / static_cast<float>(SPECTROGRAM_SPAN_SECONDS) * w, plot.x0);
    }
    const auto shown = [&](std::size_t j) { return starts[j + 1] + 0.5f > plot.x0; };
    // Goes into the surrounding window's list, so it lies beneath both child areas.
    ui_painter(ui).draw_list->AddRectFilled(v2(plot.x0, plot.y0), v2(plot.x1, plot.y1),
                                            im_color({4, 4, 10, 255}), 4.0f);
    // The cells get a draw list of their own (a child area over the plot), and the grid another
    // one above it: a full spectrogram is about 64,000 vertices, which with the page's would pass
    // the 65,536 that 16-bit indices reach.
    child_area(combine_id(area_id(), "outspectrum"), plot, [&] {
        // Has to be fetched inside the child area, where the current window's list is the child's
        // own.
        ImDrawList& cells_list = *ImGui::GetWindowDrawList();
        // One mesh for every cell of the frame: count the cells, reserve, then write them.
        std::size_t cells = 0;
        // This count and the loop that writes have to apply the same two tests, since PrimRect
        // writes into the reserved space without checking it. A mismatch would overrun the
        // reservation or leave part of it unwritten.
        for (std::size_t j = 0; j < history.size(); ++j)
            if (shown(j))
                for (std::size_t b = 0; b < SPECTROGRAM_BANDS; ++b)
                    cells += spectrogram_cell_color(history[j].levels[b], edges[b]) ? 1 : 0;
        if (cells > 0) {
            // A rectangle takes 6 indices and 4 vertices, so 100 cells reserve 600 and 400.
            cells_list.PrimReserve(static_cast<int>(cells * 6), static_cast<int>(cells * 4));
            for (std::size_t j = 0; j < history.size(); ++j) {
                if (!shown(j)) continue;
                for (std::size_t b = 0; b < SPECTROGRAM_BANDS; ++b) {
                    const auto color = spectrogram_cell_color(history[j].levels[b], edges[b]);
                    if (!color) continue;
                    const auto fb = static_cast<float>(b);
                    // Band 0 lies at the bottom. Each cell reaches half a point further up and to
                    // the right, so no seam shows between neighbours.
                    cells_list.PrimRect(
                        v2(starts[j], plot.y1 - (fb + 1) * h / static_cast<float>(SPECTROGRAM_BANDS) - 0.5f),
                        v2(starts[j + 1] + 0.5f, plot.y1 - fb * h / static_cast<float>(SPECTROGRAM_BANDS)),
                        im_color(*color));
                }
            }
        }
    });
    child_area(combine_id(area_id(), "outspecgrid"), plot, [&] {
        const Painter painter = ui_painter(ui);
        ImDrawList& dl = *painter.draw_list;
        const ImU32 line = im_color(with_alpha(theme[EDGES], 40)), tick = im_color(theme[TEXT_DIM]);
        for (const int f : FREQ_GRID) {
            // The grid spans the three decades from 20 to 20000 Hz, so 200 Hz lies a third of the
            // way up and 2000 Hz two thirds.
            const float y = plot.y1 - std::log10(static_cast<float>(f) / 20.0f) / 3.0f * h;
            dl.AddLine(v2(plot.x0, y), v2(plot.x1, y), line, 1.0f);
            dl.AddLine(v2(plot.x0, y), v2(plot.x0 + 8, y), tick, 1.0f);
            // The labels at 20 and 20000 Hz would stick out over the plot's edge, so the text
            // alone is held 5 points inside while its line stays in place.
            painter_fit_text_owned(painter, plot.x0 + 11, std::clamp(y, plot.y0 + 5, plot.y1 - 5), {0, 1},
                                   spectrogram_freq_text(f), {FontFamily::Monospace, 9.0f}, theme[TEXT_DIM]);
        }
    });
}

}  // namespace

// [SECTION] Card

void mixer_output_card(const Ui& ui, EditorState& state, const ControlRect& card) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    // A stored number beyond the last view shows the spectrogram. Everything below uses this
    // limited value, so legend, buttons and plot agree within a frame.
    const std::uint8_t view = std::min<std::uint8_t>(state.out_view, OUTPUT_VIEW_SPECTRUM);
    const std::vector<PlotLegendEntry> entries = legend(view, theme);
    draw_plot_card(painter, card, "OUTPUT \u00b7 last 4 s", entries);
    view_buttons(ui, state, card, view, theme);
    const ControlRect plot = output_plot_rect(card);
    if (view == OUTPUT_VIEW_SPECTRUM)
        draw_spectrogram(ui, state, plot, theme);
    else
        draw_bars(painter, plot, view, history_source(state), theme);
}

}  // namespace keld
