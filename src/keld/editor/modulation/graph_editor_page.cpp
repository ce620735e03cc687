/*
 * Draws the sidebar and the editor beside it for one shared selection, `state.modulation_target`.
 * Each frame, the page first replaces a selection whose route has gone, then draws the sidebar,
 * whose chips leave a click in `pending`, and applies that click before it chooses an editor. The
 * clicked item is therefore edited in the same frame. The sidebar only reads `work`; changes to it
 * are left to the two editors.
 */
#include "keld/editor/modulation/graph_editor_page.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/mod_source_view.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/modulation/curve_graph_editor.h"
#include "keld/editor/modulation/step_seq_editor.h"
#include "keld/editor/toolkit/mod_widgets.h"
#include "keld/editor/toolkit/scroll_area.h"
#include "keld/modulation/knob_curve_list.h"
#include "keld/records/mod_config.h"
#include "keld/records/mod_sources.h"

namespace keld {
namespace {

// Two chips span 93 + 87 = 180, which with the 8 inset on the left leaves 8 free on the right of
// the 196.
constexpr float SIDEBAR_W = 196.0f;
constexpr float CHIP_W = 87.0f, CHIP_H = 20.0f, CHIP_PITCH_X = 93.0f, CHIP_PITCH_Y = 23.0f;
constexpr float ROW_PITCH = 26.0f, ROW_H = 23.0f;

// A routing is identified by its target and source together, so a selection survives reordering of
// the routes, which an index would not.
bool route_exists(const ModConfig& work, const RouteGraph& route) {
    return std::any_of(work.routes.begin(), work.routes.end(),
                       [&](const ModRoute& r) { return r.target == route.target && r.src == route.source; });
}

// A two-column grid of chips from `top`; a click leaves its item in `pending`. Returns the bottom.
template <std::size_t N>
float chip_grid(const Ui& ui, EditorState& state, float left, float top,
                const std::array<std::uint8_t, N>& sources, bool short_names, auto make,
                std::optional<GraphSelection>& pending) {
    // `i` plays two parts: `make(i)` turns it into the item's index within its family, while
    // `sources[i]` is the id that looks up the name and colour. The order of `sources` must
    // therefore match the order of the family's indices.
    const Theme theme = current_palette();
    for (std::size_t i = 0; i < N; ++i) {
        const float x = left + CHIP_PITCH_X * static_cast<float>(i % 2);
        const float y = top + CHIP_PITCH_Y * static_cast<float>(i / 2);
        const std::uint8_t source = sources[i];
        const GraphSelection item = make(static_cast<std::uint8_t>(i));
        const std::string_view caption =
            short_names ? MOD_SOURCES[source].short_name : MOD_SOURCES[source].name;
        // The click is only noted, so the chips drawn later in this pass still highlight the old
        // selection.
        if (mod_chip_button(ui, state, {x, y, x + CHIP_W, y + CHIP_H}, caption,
                            state.modulation_target == item, mod_source_color(theme, source))
                .clicked)
            pending = item;
    }
    // Rounds up, so an odd last chip still gets a full row: 16 chips take 8 rows and 184 of
    // height, 7 would take 4 rows and 92.
    return top + CHIP_PITCH_Y * static_cast<float>((N + 1) / 2);
}

// Turns the routes into rows through `knob_curve_rows` and draws them in a scroll area, as tall as
// the row count times the pitch. With no routes it draws a two-line hint instead.
void knob_curves(const Ui& ui, EditorState& state, const ControlRect& list, const ModConfig& work,
                 std::optional<GraphSelection>& pending) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    if (work.routes.empty()) {
        painter_fit_text(painter, list.x0 + 4, list.y0 + 8, {0, 1}, "Right-click a knob >",
                         {FontFamily::Proportional, 10.0f}, theme[TEXT_DIM]);
        painter_fit_text(painter, list.x0 + 4, list.y0 + 22, {0, 1}, "Modulate with, first.",
                         {FontFamily::Proportional, 10.0f}, theme[TEXT_DIM]);
        return;
    }
    // Kept parallel to `work.routes`, one name per route in the same order. A target that matches
    // no parameter shows its raw id, so its routing can still be picked.
    std::vector<std::string> names;
    names.reserve(work.routes.size());
    for (const ModRoute& r : work.routes) {
        const auto entry = state.param_list.find(r.target);
        names.push_back(entry ? entry->param->name() : r.target);
    }
    const std::vector<KnobCurveRow> rows = knob_curve_rows(work.routes, names);
    scroll_area_with_max_height(
        ui, list, ROW_PITCH * static_cast<float>(rows.size()), "knobcurves",
        [&](const Ui& inner, ControlRect canvas) {
            const Painter rows_painter = ui_painter(inner);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const float y = canvas.y0 + ROW_PITCH * static_cast<float>(i);
                const KnobCurveRow& row = rows[i];
                // A row without a route is a heading: plain text that takes a full pitch and can't
                // be clicked.
                if (!row.route) {
                    painter_fit_text(rows_painter, canvas.x0 + 2, y + ROW_H / 2, {0, 1}, row.text,
                                     {FontFamily::Proportional, 10.0f}, theme[ACCENT_1]);
                    continue;
                }
                // `row.route` is an index into `work.routes`, valid here because the rows were
                // built from that list in this same call and nothing changes it in between.
                const ModRoute& route = work.routes[*row.route];
                const GraphSelection item = RouteGraph{route.target, route.src};
                // The trailing " ~" marks a routing that has a curve of its own.
                const std::string caption = row.own_curve ? row.text + " ~" : row.text;
                if (mod_chip_button(inner, state, {canvas.x0, y, canvas.x1, y + ROW_H}, caption,
                                    state.modulation_target == item, mod_source_color(theme, route.src))
                        .clicked)
                    pending = item;
            }
        });
}

// Lays the three sections out downwards, each starting from the bottom the previous grid returned.
// With 16 LFOs the first grid runs from 26 to 210 below the bar's top, and the sequencer chips
// start at 234. The curve list takes the height that remains. Returns the clicked item, or
// nothing.
std::optional<GraphSelection> sidebar(const Ui& ui, EditorState& state, const ControlRect& bar,
                                      const ModConfig& work) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImGui::GetWindowDrawList()->AddRectFilled(v2(bar.x0, bar.y0), v2(bar.x1, bar.y1),
                                              im_color(theme[SCREENS]), 10.0f);
    const FitFont title{FontFamily::Proportional, 10.5f};
    const float left = bar.x0 + 8;
    std::optional<GraphSelection> pending;
    painter_fit_text(painter, left, bar.y0 + 14, {0, 1}, "LFO WAVES", title, theme[TEXT_DIM]);
    float y = chip_grid(
        ui, state, left, bar.y0 + 26, LFO_SOURCE_IDS, false,
        [](std::uint8_t i) { return GraphSelection{LfoGraph{i}}; }, pending);
    painter_fit_text(painter, left, y + 12, {0, 1}, "STEP SEQUENCERS", title, theme[TEXT_DIM]);
    y = chip_grid(
        ui, state, left, y + 24, SEQ_SOURCE_IDS, true,
        [](std::uint8_t i) { return GraphSelection{SeqGraph{i}}; }, pending);
    painter_fit_text(painter, left, y + 12, {0, 1}, "KNOB CURVES (every routing)", title, theme[TEXT_DIM]);
    knob_curves(ui, state, {bar.x0 + 4, y + 24, bar.x1 - 4, bar.y1 - 6}, work, pending);
    return pending;
}

}  // namespace

void graph_editor_page(const Ui& ui, EditorState& state, const ControlRect& rect, ModConfig& work) {
    // Done before the sidebar and the editor run, so neither sees a routing that is no longer in
    // `work`.
    if (const auto* route = std::get_if<RouteGraph>(&state.modulation_target);
        route && !route_exists(work, *route)) {
        state.modulation_target = LfoGraph{0};
        // The selected point belonged to the curve that has gone and means nothing on the LFO's.
        state.graph_selected_point.reset();
    }
    const std::optional<GraphSelection> pending =
        sidebar(ui, state, {rect.x0, rect.y0, rect.x0 + SIDEBAR_W, rect.y1}, work);
    if (pending) {
        // Clicking the item already selected keeps its selected point; only a real change of item
        // drops it.
        if (!(*pending == state.modulation_target)) state.graph_selected_point.reset();
        state.modulation_target = *pending;
    }
    const ControlRect main{rect.x0 + SIDEBAR_W + 14, rect.y0, rect.x1, rect.y1};
    // The target is read again here, after the click was applied. LFOs and routings share the
    // curve editor, and only a sequencer goes to the step editor.
    if (const auto* seq = std::get_if<SeqGraph>(&state.modulation_target))
        step_seq_editor(ui, state, main, work, seq->index);
    else
        curve_graph_editor(ui, state, main, work, state.modulation_target);
}

}  // namespace keld
