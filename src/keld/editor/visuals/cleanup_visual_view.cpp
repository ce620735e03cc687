/*
 * Draws the panel anew on each call, as a restore box at the left and a cleanup card that takes
 * the rest of the width. The box takes one RestoreReading from the switches and the shared
 * atomics, and the status, meter and advice all derive from it; clicks go out through the
 * HostSetter. The card only reads: it resamples history columns to one value per pixel column,
 * paints them in layers and adds the counts beside them. Two things outlive a call, both in
 * EditorState: the hint text and the removal meter's smoothed level.
 */
#include "keld/editor/visuals/cleanup_visual_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/text_fit.h"
#include "keld/editor/core/text_wrap.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/child_area.h"
#include "keld/editor/toolkit/help_texts.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/midi_learn_button.h"
#include "keld/editor/visuals/cleanup_visual_model.h"
#include "keld/editor/visuals/history_series.h"
#include "keld/editor/visuals/plot_painters.h"
#include "keld/editor/visuals/visual_params.h"

namespace keld {

namespace {

constexpr float BOX_W = 300.0f;
constexpr float CARD_GAP = 8.0f;
constexpr Rgba GATE_RED{230, 70, 80, 255};
constexpr Rgba BREATH_AMBER{255, 200, 70, 255};
constexpr Rgba CLICK_WHITE{255, 255, 255, 255};
constexpr Rgba RUMBLE_VIOLET{150, 90, 255, 255};
// The bottom of the card's level scale. The grid and the curves both take it from here, so they
// stay aligned when it changes.
constexpr float CLEANUP_FLOOR_DB = -66.0f;

// Stores a copy in the state. A name without help text still overwrites the previous hint, so the
// hint of another control does not linger.
void hint_help(EditorState& state, std::string_view display_name) {
    state.hint = std::string{param_help(display_name).value_or("")};
}

// A themed button for a switch, lit in `lit` while `selected`, with the switch's MIDI-learn entry.
ControlResponse switch_button(const Ui& ui, EditorState& state, const ParamRef& param, const ControlRect& r,
                              std::string_view caption, bool selected, Rgba lit) {
    const ControlResponse resp = button_at(ui, r, caption, selected, lit);
    // The learn entry works on the response and rectangle of the button just drawn, so it has to
    // follow button_at.
    midi_learn_button(ui, state, param, resp, r);
    return resp;
}

// Gathers the inputs once so that everything in the box describes the same moment. The relaxed
// loads give no order between the two atomics, so latency and gain may come from different
// updates.
RestoreReading restore_reading(const EditorState& state) {
    return {.noise = visual_on(state, "rnoise"),
            .room = visual_on(state, "rroom"),
            .tracking = visual_on(state, "track"),
            .fast = visual_on(state, "rfast"),
            .latency_ms = state.shared->restore_latency_ms.load(std::memory_order_relaxed),
            .gain = state.shared->restore_value.load(std::memory_order_relaxed)};
}

// Draws from y, the top of the first line, downwards. Wrapping and drawing must use the same font
// and pixel size, or the measured lines would not fit the width.
void paint_wrapped(const Ui& ui, float x, float y, std::string_view text, float size, Rgba color,
                   float width) {
    ImFont* font = editor_font(ui.fonts, size, false).font;
    // The font is dereferenced below for measuring, so a null one is replaced with ImGui's current
    // font.
    if (font == nullptr) font = ImGui::GetFont();
    const float pixels = size * ui.fonts.font_scale;
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    for (const std::string_view line : wrap_at_spaces(*font, pixels, text, width)) {
        // An empty line draws nothing but still moves y on, which keeps blank lines visible. The
        // end pointer is passed because a string_view need not end in a zero byte.
        if (!line.empty())
            dl.AddText(font, pixels, v2(x, y), im_color(color), line.data(), line.data() + line.size());
        y += pixels * 1.2f;
    }
}

// Lays everything out at fixed offsets from the top left corner, with content from l + 10 to l +
// 290. This relies on the caller passing a box BOX_W wide.
void restore_box(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& box) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const float l = box.x0, t = box.y0;
    dl.AddRectFilled(v2(box.x0, box.y0), v2(box.x1, box.y1), im_color(theme[SCREENS]), 8.0f);
    dl.AddRect(v2(box.x0, box.y0), v2(box.x1, box.y1), im_color(with_alpha(theme[EDGES], 120)), 8.0f, 0,
               1.0f);
    painter_fit_text(painter, l + 10, t + 11, LEFT_MIDDLE, "RESTORE", {FontFamily::Proportional, 10.5f},
                     theme[ACCENT_1]);
    // Taken before the buttons run, so a click further down shows in the status, meter and advice
    // on a later call.
    const RestoreReading reading = restore_reading(state);
    const RestoreStatus status = restore_status(reading);
    const Rgba status_ink = status == RestoreStatus::Off      ? theme[TEXT_DIM]
                            : status == RestoreStatus::Paused ? theme[HIGHLIGHT]
                                                              : theme[ACCENT_2];
    painter_fit_text_owned(painter, l + 290, t + 11, RIGHT_MIDDLE, restore_status_text(reading),
                           {FontFamily::Proportional, 9.5f}, status_ink);

    struct Remover {
        std::string_view caption, id, name;
    };
    constexpr std::array<Remover, 2> REMOVERS{Remover{"NOISE REMOVER", "rnoise", "Noise Remover"},
                                              Remover{"ROOM REMOVER", "rroom", "Room Remover"}};
    for (std::size_t k = 0; k < REMOVERS.size(); ++k) {
        const auto param = visual_param(state, REMOVERS[k].id);
        // A missing parameter leaves its slot empty. The other button keeps its place because x
        // depends on k alone: the slots span 10 to 145 and 155 to 290.
        if (!param) continue;
        const float x = l + 10 + 145 * static_cast<float>(k);
        const bool on = param->param->plain_value() > 0.5f;
        const ControlResponse resp = switch_button(ui, state, *param, {x, t + 24, x + 135, t + 50},
                                                   REMOVERS[k].caption, on, theme[ACCENT_1]);
        // The click sends the opposite of the state read above, as an end of the normalized range.
        if (resp.clicked) set_param_normalized(setter, *param, on ? 0.0f : 1.0f);
        if (resp.hovered) hint_help(state, REMOVERS[k].name);
    }

    // The knobs flow with ImGui's cursor, unlike the buttons, which sit at given rectangles, so
    // they get a child area of their own.
    child_area(combine_id(area_id(), "rknobs"), {l + 6, t + 56, l + 294, t + 160}, [&] {
        // Must be matched by the PopStyleVar at the end of this lambda, or the spacing would leak
        // into whatever is drawn next.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, v2(2, 2));
        struct KnobRow {
            std::string_view id, caption;
            ThemeSlot color;
        };
        constexpr std::array<KnobRow, 3> KNOBS{KnobRow{"rnamt", "Noise Amt", ACCENT_1},
                                               KnobRow{"rramt", "Room Amt", ACCENT_2},
                                               KnobRow{"rrsize", "Room Size", ACCENT_2}};
        // Tracks the first knob actually drawn instead of the index, so a missing parameter does
        // not cause a same_row with no knob before it.
        bool first = true;
        for (const KnobRow& k : KNOBS) {
            const auto param = visual_param(state, k.id);
            if (!param) continue;
            if (!first) same_row();
            first = false;
            knob(ui, setter, state, *param, k.caption, theme[k.color], 0.8f);
        }
        ImGui::PopStyleVar();
    });

    // BEST and FAST set "rfast" when not already chosen; HEAR REMOVED toggles "rlisten".
    const float w = (BOX_W - 40) / 3;
    // Three columns of about 86.7 with gaps of 10: they start at 10, 106.7 and 203.3 from the
    // left, and the last one ends at 290.
    const auto mode_x = [&](int k) { return l + 10 + static_cast<float>(k) * (w + 10); };
    if (const auto fast = visual_param(state, "rfast")) {
        for (int k = 0; k < 2; ++k) {
            // Lights exactly one of the pair. With fast off, k = 0 compares false with false and
            // BEST is lit; with fast on, k = 1 is.
            const bool selected = (k == 1) == reading.fast;
            const ControlResponse resp =
                switch_button(ui, state, *fast, {mode_x(k), t + 168, mode_x(k) + w, t + 192},
                              k == 0 ? "BEST 21 ms" : "FAST 11 ms", selected, theme[ACCENT_3]);
            if (resp.clicked && !selected) set_param_normalized(setter, *fast, static_cast<float>(k));
            if (resp.hovered) hint_help(state, "Restore Fast");
        }
    }
    if (const auto listen = visual_param(state, "rlisten")) {
        const bool on = listen->param->plain_value() > 0.5f;
        const ControlResponse resp =
            switch_button(ui, state, *listen, {mode_x(2), t + 168, mode_x(2) + w, t + 192}, "HEAR REMOVED",
                          on, theme[HIGHLIGHT]);
        if (resp.clicked) set_param_normalized(setter, *listen, on ? 0.0f : 1.0f);
        if (resp.hovered) hint_help(state, "Restore Hear Removed");
    }

    // Each step starts from the level the previous call stored, so this must run once per drawn
    // frame; a second call would move the meter twice.
    state.restore_removed_db = restore_meter_step(state.restore_removed_db, reading);
    dl.AddRectFilled(v2(l + 10, t + 204), v2(l + 290, t + 214), im_color(theme[METER_TRACK]), 3.0f);
    // The meter is full at -30 dB: -15 dB gives 0.5 and a bar 140 wide out of 280. Levels above 0
    // dB clamp to an empty bar.
    const float share = std::clamp(state.restore_removed_db / -30.0f, 0.0f, 1.0f);
    if (share > 0.0f)
        dl.AddRectFilled(v2(l + 10, t + 204), v2(l + 10 + 280 * share, t + 214), im_color(theme[ACCENT_1]),
                         3.0f);
    painter_fit_text_owned(painter, l + 10, t + 226, LEFT_MIDDLE,
                           restore_removing_text(state.restore_removed_db), {FontFamily::Monospace, 10.0f},
                           theme[TEXT]);
    paint_wrapped(ui, l + 10, t + 238, restore_advice(reading), 9.5f, theme[TEXT_DIM], 280);
}

// Paints from back to front, so the order of the draw calls decides what covers what.
void cleanup_card(const Ui& ui, EditorState& state, const ControlRect& c) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const std::array<PlotLegendEntry, 5> legend{
        PlotLegendEntry{"BEFORE", with_alpha(theme[TEXT], 120)}, PlotLegendEntry{"AFTER", theme[ACCENT_2]},
        PlotLegendEntry{"GATE CLOSED", GATE_RED}, PlotLegendEntry{"BREATH SOFTENED", BREATH_AMBER},
        PlotLegendEntry{"CLICK REMOVED", CLICK_WHITE}};
    draw_plot_card(painter, c, "CLEANUP", legend);
    // The frame and legend are already drawn at this point, so a switched-off section keeps its
    // card and shows a note in place of the plot.
    if (!visual_on(state, "c_on")) {
        draw_section_off_note(painter, c, "Cleanup");
        return;
    }
    // Keeps 190 free at the right for the readings, which start 180 from the card's edge.
    const ControlRect p{c.x0 + 10, c.y0 + 20, c.x1 - 190, c.y1 - 8};
    draw_db_grid(painter, p, CLEANUP_FLOOR_DB);
    const HistorySource history = history_source(state);
    // One entry per pixel column, and at least one even when the card is too narrow to leave any
    // plot width.
    const auto n = static_cast<std::size_t>(std::max(std::floor(p.width()), 1.0f));
    std::vector<float> a(n), b(n), g(n), r(n), k(n);
    history_series(history, 1, SeriesMode::Max, a);
    history_series(history, 2, SeriesMode::Max, b);
    // The gate uses Min because its low values are the ones that matter below; the other series
    // are drawn for their high values.
    history_series(history, 3, SeriesMode::Min, g);
    history_series(history, 4, SeriesMode::Max, r);
    history_series(history, 5, SeriesMode::Max, k);
    const float h = p.height();
    // Maps a linear level to a height, with -66 dB at the bottom and 0 dB at the top. A level of
    // 0.1 is -20 dB, so it sits at 46/66, about 0.7 of the height. The 1e-6 floor keeps log10 away
    // from zero.
    const auto level_y = [&](float v) {
        return p.y1 - h * std::clamp((-CLEANUP_FLOOR_DB + 20.0f * std::log10(std::max(v, 1e-6f))) /
                                         -CLEANUP_FLOOR_DB,
                                     0.0f, 1.0f);
    };
    std::vector<ImVec2> after;
    after.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // NaN marks a column without a reading. It is dropped from every layer, including the
        // AFTER points.
        if (std::isnan(a[i])) continue;
        const float x = p.x0 + static_cast<float>(i) + 0.5f;
        // The tint deepens as the gate closes: a gain of 0.5 gives alpha 30, and 0 gives 60. Gains
        // of 0.9 and up leave the column untinted.
        if (g[i] < 0.9f) {
            const auto alpha = static_cast<std::uint8_t>(std::clamp((1.0f - g[i]) * 60.0f, 0.0f, 255.0f));
            dl.AddRectFilled(v2(x, p.y0), v2(x + 1, p.y1), im_color(with_alpha(GATE_RED, alpha)));
        }
        dl.AddLine(v2(x, p.y1), v2(x, level_y(a[i])), im_color(with_alpha(theme[ACCENT_1], 22)), 1.0f);
        after.push_back(v2(x, level_y(b[i])));
        // The bar grows to 18 pixels at 12 and beyond, so 6 gives 9 pixels. The lower clamp keeps
        // values just above 1 visible at 1.8 pixels.
        if (r[i] > 1.0f)
            dl.AddLine(v2(x, p.y1), v2(x, p.y1 - 18.0f * std::clamp(r[i] / 12.0f, 0.1f, 1.0f)),
                       im_color(BREATH_AMBER), 1.0f);
        // Click ticks hang from the top edge while breath bars rise from the bottom, so both can
        // be seen in the same column.
        if (k[i] > 0.01f) dl.AddLine(v2(x, p.y0), v2(x, p.y0 + 9), im_color(CLICK_WHITE), 1.5f);
    }
    // Drawn after the loop so that the line lies over the tints and bars of all columns.
    draw_gapped_line(painter, after, 1.5f, theme[ACCENT_2]);

    // Counted from the history itself and not from the pixel series, so the numbers do not depend
    // on the plot's width.
    const CleanupCounts counts = cleanup_counts(history);
    const float x = c.x1 - 180, y = c.y0 + 28;
    draw_info_row(painter, x, y, 0, "Noise gate closed", fmt::format("{:.0f}%", counts.gate_closed_pct),
                  GATE_RED);
    draw_info_row(painter, x, y, 1, "Breaths softened", fmt::format("{}", counts.breaths), BREATH_AMBER);
    draw_info_row(painter, x, y, 2, "Clicks removed", fmt::format("{}", counts.clicks), CLICK_WHITE);
    draw_info_row(painter, x, y, 3, "Leveler", fmt::format("{:+.1f} dB", counts.leveler_db), theme[ACCENT_3]);
    // This row shows the "hpf" parameter's value, whereas the rows above come from the counts.
    draw_info_row(painter, x, y, 4, "Rumble cut below", fmt::format("{:.0f} Hz", visual_value(state, "hpf")),
                  RUMBLE_VIOLET);
    painter_fit_text(painter, x, c.y0 + 113, LEFT_MIDDLE, "last 4 seconds", {FontFamily::Proportional, 8.5f},
                     with_alpha(theme[TEXT_DIM], 150));
}

}  // namespace

// Only the card stretches with the panel; it starts 308 from the left edge, after the box and the
// gap.
void cleanup_visual_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    restore_box(ui, setter, state, {rect.x0, rect.y0, rect.x0 + BOX_W, rect.y1});
    cleanup_card(ui, state, {rect.x0 + BOX_W + CARD_GAP, rect.y0, rect.x1, rect.y1});
}

}  // namespace keld
