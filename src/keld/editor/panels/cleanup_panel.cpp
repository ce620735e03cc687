/*
 * Draws the two halves of the cleanup tab and turns meter readings into a scrolling plot. On each
 * call cleanup_activity_panel lays out the knob strips in a child window, appends one set of
 * readings from the shared state to the history in EditorState, then paints the panel from that
 * history. The push comes before the painting, so the newest point belongs to the current frame.
 * CleanupGraph maps readings to screen positions, and the traces, threshold band and scale labels
 * share it, which keeps them aligned. Controls are looked up by parameter id on each draw, and one
 * that isn't found is left out.
 */
#include "keld/editor/panels/cleanup_panel.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/learn_noise.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/pickers.h"

namespace keld {

// [SECTION] Plot arithmetic

namespace {

// Span of the level scale: the bottom line of the graph stands for minus this value, the top line
// for 0 dB.
constexpr float LEVEL_RANGE_DB = 80.0f;
constexpr float GATE_BAND = 28.0f;
constexpr float GATE_TOP_GAP = 4.0f;
constexpr float LEVELER_FULL_DB = 12.0f;
constexpr float LEVELER_REACH = 0.4f;
// Lies below the -80 dB end of the scale, so level_y clamps a missing reading onto the bottom
// line.
constexpr float NO_READING_DB = -120.0f;

}  // namespace

float CleanupGraph::level_y(float db) const noexcept {
    // Screen y grows downwards, so the fraction is taken off the bottom edge. At -20 dB it is 60 /
    // 80 = 0.75, which in a 144-point graph is 108 points above the bottom. Clamping keeps levels
    // above 0 dB inside the box.
    return y1 - std::clamp((db + LEVEL_RANGE_DB) / LEVEL_RANGE_DB, 0.0f, 1.0f) * (y1 - y0);
}

float CleanupGraph::entry_x(std::size_t k, std::size_t n) const noexcept {
    constexpr auto steps = static_cast<float>(CLEANUP_HISTORY_MAX);
    // A short history is pushed to the right: with n = 60, entry 0 sits at step 180 of 240 and
    // entry 59 at step 239. The maximum is added before n is subtracted because the arithmetic is
    // unsigned; n up to CLEANUP_HISTORY_MAX cannot wrap.
    return x0 + static_cast<float>(k + CLEANUP_HISTORY_MAX - n) * (x1 - x0) / steps;
}

float CleanupGraph::gate_y(float open) const noexcept {
    // Fully open gives y0 + 4 and fully closed y0 + 32, so the trace never touches the top border.
    return y0 + GATE_TOP_GAP + (1.0f - std::clamp(open, 0.0f, 1.0f)) * GATE_BAND;
}

float CleanupGraph::leveler_y(float gain_db) const noexcept {
    // A gain of +6 dB is half of full scale: 0.5 * 144 * 0.4 = 28.8 points above the middle. Gains
    // beyond 12 dB either way stay at the 40 % limit.
    return (y0 + y1) / 2 - std::clamp(gain_db / LEVELER_FULL_DB, -1.0f, 1.0f) * (y1 - y0) * LEVELER_REACH;
}

void cleanup_history_push(EditorState& state, const std::array<float, 3>& reading) {
    // std::clamp passes NaN through, so a NaN stored here would reach the vertex coordinates of
    // the plot. Filtering on entry lets the drawing code trust the history.
    const auto finite_or = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    // The field order is level, openness, gain; traces unpacks entries by position, so both must
    // change together.
    state.cleanup_history.push_back(
        {finite_or(reading[0], NO_READING_DB), finite_or(reading[1], 0.0f), finite_or(reading[2], 0.0f)});
    while (state.cleanup_history.size() > CLEANUP_HISTORY_MAX) state.cleanup_history.pop_front();
}

std::string cleanup_summary(float leveler_gain_db, float breath_reduction_db) {
    // + 0.0f turns a negative zero into "+0.0".
    const float gain = std::isfinite(leveler_gain_db) ? leveler_gain_db + 0.0f : 0.0f;
    // The format string writes the minus sign itself, so the magnitude is used: 3 and -3 both read
    // "breath -3.0 dB".
    const float breath = std::isfinite(breath_reduction_db) ? std::fabs(breath_reduction_db) : 0.0f;
    return fmt::format("leveler {:+.1f} dB \u00b7 breath -{:.1f} dB", gain, breath);
}

// [SECTION] Left half

namespace {

// The 258-point activity panel plus 12 points of air between it and the strips.
constexpr float STRIPS_RIGHT_GAP = 270.0f;
constexpr float MIN_PANEL_HEIGHT = 150.0f;
// The graph's top (26), its height, the summary line's place under it (84) and half a line.
constexpr float PANEL_CONTENT_HEIGHT = 26.0f + CLEANUP_GRAPH_HEIGHT + 84.0f + 12.0f;

struct CleanupKnob {
    std::string_view id, caption;
};

// Draws the cells whose parameter exists, side by side. `first` is carried between calls by the
// caller: it stays true until a knob has really been drawn, so a missing parameter leaves neither
// a gap nor a stray SameLine before the first knob.
void knob_cells(const Ui& ui, HostSetter& setter, EditorState& state, std::span<const CleanupKnob> cells,
                Rgba accent, bool& first) {
    for (const CleanupKnob& cell : cells) {
        const auto param = find_param(state, cell.id);
        if (!param) continue;
        if (!first) ImGui::SameLine();
        first = false;
        knob(ui, setter, state, *param, cell.caption, accent, 1.0f);
    }
}

constexpr std::array RUMBLE_KNOBS{CleanupKnob{"hpf", "Low Cut"}, CleanupKnob{"plos", "Plosive"},
                                  CleanupKnob{"declick", "De-Click"}};
constexpr std::array LEVELER_KNOBS{CleanupKnob{"lev", "Leveler"}, CleanupKnob{"levt", "Target"}};
constexpr std::array GATE_KNOBS{CleanupKnob{"gate", "Threshold"}, CleanupKnob{"grange", "Range"},
                                CleanupKnob{"grel", "Release"}};
constexpr std::array BREATH_KNOBS{CleanupKnob{"breath", "Breath"}};

}  // namespace

// The group makes the spacer and the picker one layout item, so whatever follows on the same row
// is placed beside the whole column. Without the parameter only the spacer remains.
void dehum_picker_column(const Ui& ui, HostSetter& setter, EditorState& state) {
    ImGui::BeginGroup();
    column_space(24);
    if (const auto dehum = find_param(state, "dehum")) arrow_picker(ui, setter, state, *dehum, "De-Hum", 70);
    ImGui::EndGroup();
}

void learn_noise_column(const Ui& ui, HostSetter& setter, EditorState& state) {
    ImGui::BeginGroup();
    column_space(30);
    learn_noise_button(ui, setter, state);
    ImGui::EndGroup();
}

void rumble_row(const Ui& ui, HostSetter& setter, EditorState& state, const BodyAccents& accents) {
    bool first = true;
    // The same `first` goes to both knob_cells calls, so the second one knows whether the row
    // already holds a knob.
    knob_cells(ui, setter, state, RUMBLE_KNOBS, accents.a1, first);
    ImGui::SameLine();
    dehum_picker_column(ui, setter, state);
    same_row(8);
    knob_cells(ui, setter, state, LEVELER_KNOBS, accents.a2, first);
}

void noise_gate_row(const Ui& ui, HostSetter& setter, EditorState& state, const BodyAccents& accents) {
    bool first = true;
    knob_cells(ui, setter, state, GATE_KNOBS, accents.a3, first);
    ImGui::SameLine();
    learn_noise_column(ui, setter, state);
    same_row(8);
    knob_cells(ui, setter, state, BREATH_KNOBS, accents.a2, first);
}

void cleanup_strips(const Ui& ui, HostSetter& setter, EditorState& state, const BodyAccents& accents) {
    // Applies to both rows and their headings; the matching pop below must run on every path, so
    // don't return in between.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 2));
    accent_label(ui, "RUMBLE \u00b7 HUM \u00b7 POPS \u00b7 CLICKS");
    rumble_row(ui, setter, state, accents);
    accent_label(ui, "NOISE GATE \u00b7 BREATH CONTROL");
    noise_gate_row(ui, setter, state, accents);
    ImGui::PopStyleVar();
}

// [SECTION] Activity panel

namespace {

constexpr FitFont CLEANUP_TITLE_FONT{FontFamily::Proportional, 10.5f};
constexpr FitFont THRESHOLD_FONT{FontFamily::Proportional, 9.0f};
constexpr FitFont SCALE_FONT{FontFamily::Proportional, 8.0f};
constexpr FitFont LEGEND_FONT{FontFamily::Proportional, 10.0f};
constexpr FitFont SUMMARY_FONT{FontFamily::Monospace, 10.5f};
constexpr std::uint8_t FILL_ALPHA = 40, LEVEL_ALPHA = 160, BAND_ALPHA = 22, SCALE_ALPHA = 140;
// At or below this the threshold is the gate's floor: nothing is drawn for it.
constexpr float THRESHOLD_SHOWN_ABOVE_DB = -79.9f;
// The legend text spells out this 4 dB, so change both together.
constexpr float GATE_CLOSE_BELOW_DB = 4.0f;
// These fall at a quarter, half and three quarters of the height; 0 and -80 dB are the box's own
// edges.
constexpr std::array SCALE_MARKS_DB{-20.0f, -40.0f, -60.0f};

// Holds a theme slot rather than a colour, so the legend follows the palette in use when it is
// drawn.
struct LegendRow {
    ThemeSlot color;
    std::string_view text;
};
constexpr std::array LEGEND{LegendRow{ACCENT_3, "level the gate hears"}, LegendRow{ACCENT_2, "leveler gain"},
                            LegendRow{ACCENT_1, "gate (top = open)"},
                            LegendRow{HIGHLIGHT, "threshold (closes 4 dB under)"}};

// Converts the history into three polylines that share their x positions. Later calls paint over
// earlier ones: the fill lies lowest, then the level line, the leveler and the gate.
void traces(ImDrawList& dl, const EditorState& state, const CleanupGraph& g, const Theme& theme) {
    const std::size_t n = state.cleanup_history.size();
    // A line needs two points, so nothing is plotted on the first frame.
    if (n < 2) return;
    std::vector<ImVec2> level, gate, leveler;
    level.reserve(n);
    gate.reserve(n);
    leveler.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const auto& [db, open, gain] = state.cleanup_history[k];
        const float x = g.entry_x(k, n);
        level.push_back(v2(x, g.level_y(db)));
        gate.push_back(v2(x, g.gate_y(open)));
        leveler.push_back(v2(x, g.leveler_y(gain)));
    }
    const ImU32 fill = im_color(with_alpha(theme[ACCENT_3], FILL_ALPHA));
    // The area under the level is filled one segment at a time, because the whole outline is
    // usually concave and ImGui's convex fill would not cover it properly.
    for (std::size_t k = 0; k + 1 < n; ++k)
        dl.AddQuadFilled(level[k], level[k + 1], v2(level[k + 1].x, g.y1), v2(level[k].x, g.y1), fill);
    const auto line = [&dl](const std::vector<ImVec2>& points, Rgba color, float thickness) {
        dl.AddPolyline(points.data(), static_cast<int>(points.size()), im_color(color), ImDrawFlags_None,
                       thickness);
    };
    line(level, with_alpha(theme[ACCENT_3], LEVEL_ALPHA), 1.0f);
    line(leveler, theme[ACCENT_2], 2.0f);
    line(gate, theme[ACCENT_1], 2.0f);
}

void threshold(const Painter& painter, const EditorState& state, const CleanupGraph& g, const Theme& theme) {
    const auto gate = find_param(state, "gate");
    if (!gate) return;
    const float t = gate->param->unmodulated_plain();
    // Written as a negated comparison so that NaN also returns here.
    if (!(t > THRESHOLD_SHOWN_ABOVE_DB)) return;
    ImDrawList& dl = *painter.draw_list;
    // The band runs from the threshold to 4 dB under it, 7.2 points in a 144-point graph. Near the
    // floor level_y clamps its lower edge: at -78 dB the band is only 2 dB deep.
    dl.AddRectFilled(v2(g.x0, g.level_y(t)), v2(g.x1, g.level_y(t - GATE_CLOSE_BELOW_DB)),
                     im_color(with_alpha(theme[HIGHLIGHT], BAND_ALPHA)));
    dl.AddLine(v2(g.x0, g.level_y(t)), v2(g.x1, g.level_y(t)), im_color(theme[HIGHLIGHT]), 1.5f);
    painter_fit_text_owned(painter, g.x1 - 4, g.level_y(t) - 7, {2, 1}, fmt::format("{:.0f} dB", t),
                           THRESHOLD_FONT, theme[HIGHLIGHT]);
}

void activity_panel(const Painter& painter, const EditorState& state, const ControlRect& panel) {
    const Theme theme = current_palette();
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(panel.x0, panel.y0), v2(panel.x1, panel.y1), im_color(theme[SCREENS]), 10.0f);
    painter_fit_text(painter, panel.x0 + 10, panel.y0 + 12, {0, 1}, "CLEANUP ACTIVITY", CLEANUP_TITLE_FONT,
                     theme[ACCENT_1]);

    // Inset by 10 points on each side, which leaves a graph 238 points wide in the 258-point
    // panel.
    const CleanupGraph g{panel.x0 + 10, panel.y0 + 26, panel.x1 - 10, panel.y0 + 26 + CLEANUP_GRAPH_HEIGHT};
    dl.AddRect(v2(g.x0, g.y0), v2(g.x1, g.y1), im_color(theme[METER_TRACK]), 4.0f, 0, 1.0f);
    traces(dl, state, g, theme);
    threshold(painter, state, g, theme);
    for (const float db : SCALE_MARKS_DB)
        painter_fit_text_owned(painter, g.x0 + 3, g.level_y(db), {0, 1}, fmt::format("{:.0f}", db),
                               SCALE_FONT, with_alpha(theme[TEXT_DIM], SCALE_ALPHA));
    for (std::size_t j = 0; j < LEGEND.size(); ++j) {
        // Rows sit 16, 31, 46 and 61 points under the graph, clear of the summary line at 84. A
        // fifth row would land at 76 and crowd it.
        const float y = g.y1 + 16 + 15 * static_cast<float>(j);
        dl.AddRectFilled(v2(g.x0, y - 4), v2(g.x0 + 14, y - 1), im_color(theme[LEGEND[j].color]));
        painter_fit_text(painter, g.x0 + 20, y, {0, 1}, LEGEND[j].text, LEGEND_FONT, theme[TEXT_DIM]);
    }
    // Requires state.shared to be set. The values are only displayed and guard no other data, so
    // relaxed loads are enough; the gain is loaded again here and may differ slightly from the
    // newest plotted point.
    const SharedState& shared = *state.shared;
    painter_fit_text_owned(painter, g.x0, g.y1 + 84, {0, 1},
                           cleanup_summary(shared.leveler_gain.load(std::memory_order_relaxed),
                                           shared.breath_cut.load(std::memory_order_relaxed)),
                           SUMMARY_FONT, theme[TEXT]);
}

}  // namespace

void cleanup_activity_panel(const Ui& ui, HostSetter& setter, EditorState& state) {
    const BodyAccents accents = body_accents();
    // Read before the child window opens, since the child takes up layout space and moves the
    // cursor.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float x0 = p.x, y0 = p.y, x1 = p.x + avail.x, y1 = p.y + avail.y;

    float strips_bottom = y0;
    // ImGui reads a zero child size as "use the remaining space" and a negative one as an offset
    // from the far edge, so a window too small for the strips skips them.
    if (x1 - STRIPS_RIGHT_GAP > x0 && y1 > y0) {
        if (ImGui::BeginChild("cleanup_strips", v2(x1 - STRIPS_RIGHT_GAP - x0, y1 - y0), false,
                              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground)) {
            cleanup_strips(ui, setter, state, accents);
            // Must be read before EndChild, while the child is still the current window. It is a
            // screen position, so it compares directly with y0.
            strips_bottom = ImGui::GetCurrentWindow()->DC.CursorMaxPos.y;
        }
        // EndChild is required even when BeginChild returned false.
        ImGui::EndChild();
    }

    const SharedState& shared = *state.shared;
    cleanup_history_push(state, {shared.level_display.load(std::memory_order_relaxed),
                                 shared.gate_open.load(std::memory_order_relaxed),
                                 shared.leveler_gain.load(std::memory_order_relaxed)});
    // Never shorter than its own graph, legend and summary line, whatever the strips' height.
    const float panel_top = y0 + 4;
    // With the strips skipped or clipped, strips_bottom is still y0 and the content height
    // decides: y0 + 4 + 266 = y0 + 270, even if that runs past the available area.
    const float bottom = std::max({strips_bottom, y0 + MIN_PANEL_HEIGHT, panel_top + PANEL_CONTENT_HEIGHT});
    // Anchored to the right edge, so in a window narrower than the panel it extends to the left of
    // the content area.
    const ControlRect panel{x1 - CLEANUP_PANEL_WIDTH, panel_top, x1, bottom};
    activity_panel(ui_painter(ui), state, panel);
}

}  // namespace keld
