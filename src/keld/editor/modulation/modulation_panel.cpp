#include "keld/editor/modulation/modulation_panel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/mod_source_view.h"
#include "keld/editor/core/page_flags.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/target_routes.h"
#include "keld/editor/modulation/routing_rows.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/mod_widgets.h"
#include "keld/editor/toolkit/pickers.h"
#include "keld/records/mod_config.h"
#include "keld/records/note_names.h"

namespace keld {
namespace {

constexpr const char* SUBTITLE =
    "Right-click any knob > Modulate with. The knob keeps your setting; the source moves it from there.";

const std::array<std::string, 4> SOURCE_PAGES{"PAGE 1: LFO 1-4 + VOICE", "PAGE 2: LFO 5-8 + STEPS + CC",
                                              "PAGE 3: LFO 9-16", "PAGE 4: STEPS 5-8"};

void tab_row(const Ui& ui, EditorState& state, const ControlRect& rect, std::size_t route_count) {
    const Theme theme = current_palette();
    const std::array<std::string, 4> captions{"SOURCES", fmt::format("ROUTINGS ({})", route_count), "PRESETS",
                                              "GRAPH EDITOR"};
    constexpr std::array<float, 4> widths{120, 150, 120, 150};
    float x = rect.x0 + 18;
    const float y = rect.y0 + 48;
    for (std::uint8_t tab = 0; tab < 4; ++tab) {
        const bool current = state.modulation_view == tab;
        if (themed_button(ui, combine_id(area_id(), fmt::format("modtab{}", tab)),
                          {x, y, x + widths[tab], y + 26}, captions[tab], current, theme[ACCENT_1])
                .clicked)
            state.modulation_view = tab;
        x += widths[tab] + 6;
    }
    if (state.modulation_view != MOD_TAB_SOURCES) return;
    const std::size_t page = std::min<std::size_t>(state.mod_source_page, 3);
    const IndexPick pick = index_picker(ui, {rect.x1 - 236, y, rect.x1 - 18, y + 26}, SOURCE_PAGES[page],
                                        SOURCE_PAGES, page, theme[ACCENT_1]);
    if (pick.changed) state.mod_source_page = static_cast<std::uint8_t>(pick.index);
}

void routings_tab(const Ui& ui, EditorState& state, ModConfig& work, const ControlRect& c) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float middle = (c.x0 + c.x1) / 2;
    if (work.routes.empty()) {
        painter_fit_text(painter, middle, c.y0 + 60, {1, 1}, "Nothing is modulated yet.",
                         {FontFamily::Proportional, 15.0f}, theme[TEXT]);
        painter_fit_text(painter, middle, c.y0 + 88, {1, 1},
                         "Right-click any knob, pick Modulate with, and choose a source.",
                         {FontFamily::Proportional, 12.0f}, theme[TEXT_DIM]);
        return;
    }
    if (button_at(ui, {c.x1 - 150, c.y0 - 36, c.x1, c.y0 - 10}, "REMOVE ALL", true, theme[HIGHLIGHT])
            .clicked) {
        work.routes.clear();
        state.last_mod_source.clear();
        return;
    }
    const FitFont heading{FontFamily::Proportional, 10.0f};
    painter_fit_text(painter, c.x0 + 30, c.y0 + 8, {0, 1}, "SOURCE", heading, theme[TEXT_DIM]);
    painter_fit_text(painter, c.x0 + 210, c.y0 + 8, {0, 1}, "MOVES", heading, theme[TEXT_DIM]);
    painter_fit_text(painter, c.x0 + 520, c.y0 + 8, {0, 1}, "DEPTH", heading, theme[TEXT_DIM]);
    const std::vector<std::string> names = routing_target_names(state, work.routes);
    const ControlRect list{c.x0, c.y0 + 20, c.x1, c.y1};
    std::optional<std::size_t> remove;
    std::optional<std::pair<std::string, std::uint8_t>> curve;
    routing_rows(ui, list, 34.0f * static_cast<float>(work.routes.size()), work.routes, 30.0f, c, names,
                 state.hint, remove, curve);
    if (remove && *remove < work.routes.size())
        work.routes.erase(work.routes.begin() + static_cast<std::ptrdiff_t>(*remove));
    if (curve) state.pending_graph_request = RouteGraph{std::move(curve->first), curve->second};
}

std::size_t route_count(const ModConfig& work, std::span<const std::uint8_t> sources) {
    return static_cast<std::size_t>(
        std::count_if(work.routes.begin(), work.routes.end(), [&](const ModRoute& r) {
            return std::find(sources.begin(), sources.end(), r.src) != sources.end();
        }));
}

struct DragRow {
    const char* label;
    float ModConfig::*field;
    float min, max, speed;
    const char* unit;
    int decimals;
};

struct FollowerCard {
    const char* title;
    std::uint8_t live_source;
    bool centred;
    std::span<const std::uint8_t> sources;
    std::span<const DragRow> rows;  // from row `first_row` on
    std::size_t first_row;
    const char* note;  // row 4's text, or null
};

ControlRect card_row(const ControlRect& card, std::size_t row) {
    const float y = card.y0 + 42 + 25 * static_cast<float>(row);
    return {card.x0 + 10, y, card.x1 - 10, y + 21};
}

// A follower card: frame, switch over its sources, its drag rows and its note.
void follower_card(const Ui& ui, EditorState& state, ModConfig& work, const ControlRect& card,
                   const FollowerCard& def) {
    const Theme theme = current_palette();
    const Rgba color = mod_source_color(theme, def.sources.front());
    const float live = state.shared->mod_source_values[def.live_source].load(std::memory_order_relaxed);
    mod_source_card(ui, card, def.title, color, live, def.centred, route_count(work, def.sources));
    mod_source_switch(ui, state, card, def.sources, work, color);
    for (std::size_t i = 0; i < def.rows.size(); ++i) {
        const DragRow& row = def.rows[i];
        mod_value_row(ui, card_row(card, def.first_row + i), row.label, work.*row.field, row.min, row.max,
                      row.speed, row.unit, row.decimals);
    }
    if (def.note) {
        const ControlRect r = card_row(card, 3);
        painter_fit_text(ui_painter(ui), r.x0, (r.y0 + r.y1) / 2, {0, 1}, def.note,
                         {FontFamily::Proportional, 10.0f}, theme[TEXT_DIM]);
    }
}

constexpr std::array<DragRow, 4> ENVELOPE_ROWS{
    {{"ATTACK", &ModConfig::env_attack, 0.1f, 200, 0.5f, " ms", 1},
     {"RELEASE", &ModConfig::env_release, 5, 2000, 2, " ms", 0},
     {"QUIET (0)", &ModConfig::env_floor, -80, -10, 0.3f, " dB", 0},
     {"LOUD (1)", &ModConfig::env_ceil, -40, 0, 0.3f, " dB", 0}}};
constexpr std::array<DragRow, 1> PITCH_ROWS{{{"GLIDE", &ModConfig::pitch_smooth, 0, 1000, 2, " ms", 0}}};
constexpr std::array<DragRow, 3> ONSET_ROWS{{{"SENSITIVITY", &ModConfig::onset_sens, -70, -6, 0.3f, " dB", 0},
                                             {"RISE", &ModConfig::onset_attack, 0.5f, 100, 0.3f, " ms", 1},
                                             {"FADE", &ModConfig::onset_decay, 10, 3000, 3, " ms", 0}}};
constexpr std::array<DragRow, 3> BEAT_ROWS{{{"ATTACK", &ModConfig::beat_attack, 0.1f, 200, 0.5f, " ms", 1},
                                            {"RELEASE", &ModConfig::beat_release, 5, 2000, 2, " ms", 0},
                                            {"QUIET (0)", &ModConfig::beat_floor, -80, -10, 0.3f, " dB", 0}}};
constexpr std::array<std::uint8_t, 1> SRC_ENV{4}, SRC_PITCH{5}, SRC_ONSET{6}, SRC_BEAT{7}, SRC_RANDOM{8};
constexpr std::array<std::uint8_t, 4> SRC_MIDI{15, 16, 17, 18};

// RANDOM's rows: SYNC / FREE (Hz), then EVERY or RATE, then SMOOTH as a percentage.
void random_rows(const Ui& ui, ModConfig& work, const ControlRect& card) {
    const Theme theme = current_palette();
    const Rgba color = mod_source_color(theme, 8);
    const ControlRect row1 = card_row(card, 0);
    const float half = (row1.width() - 6) / 2;
    if (mod_source_chip(ui, {row1.x0, row1.y0, row1.x0 + half, row1.y1}, "SYNC", work.rand_sync, color)
            .clicked)
        work.rand_sync = true;
    if (mod_source_chip(ui, {row1.x1 - half, row1.y0, row1.x1, row1.y1}, "FREE (Hz)", !work.rand_sync, color)
            .clicked)
        work.rand_sync = false;
    const ControlRect row2 = card_row(card, 1);
    if (work.rand_sync) {
        static const std::vector<std::string> names = [] {
            std::vector<std::string> out;
            for (const auto& division : MOD_DIVISIONS) out.emplace_back(division.name);
            return out;
        }();
        painter_fit_text(ui_painter(ui), row2.x0, (row2.y0 + row2.y1) / 2, {0, 1}, "EVERY",
                         {FontFamily::Proportional, 10.5f}, theme[TEXT_DIM]);
        const std::size_t current = std::min<std::size_t>(work.rand_div, names.size() - 1);
        const IndexPick pick = index_picker(ui, {(row2.x0 + row2.x1) / 2, row2.y0, row2.x1, row2.y1},
                                            names[current], names, current, color);
        if (pick.changed) work.rand_div = static_cast<std::uint8_t>(pick.index);
    } else {
        mod_value_row(ui, row2, "RATE", work.rand_hz, 0.01f, 40, 0.02f, " Hz", 2);
    }
    float percent = work.rand_smooth * 100;
    if (mod_value_row(ui, card_row(card, 2), "SMOOTH", percent, 0, 100, 0.5f, " %", 0))
        work.rand_smooth = std::clamp(percent / 100, 0.0f, 1.0f);
}

// PITCH FOLLOWER's LOW NOTE (0) and HIGH NOTE (1) over C1..C7; the high note stays above the low.
void pitch_rows(const Ui& ui, ModConfig& work, const ControlRect& card) {
    static const std::vector<std::string> notes = [] {
        std::vector<std::string> out;
        for (long note = 24; note <= 96; ++note) out.push_back(midi_note_name(note));
        return out;
    }();
    const Theme theme = current_palette();
    const std::array<std::pair<const char*, float ModConfig::*>, 2> rows{
        {{"LOW NOTE (0)", &ModConfig::pitch_lo}, {"HIGH NOTE (1)", &ModConfig::pitch_hi}}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ControlRect row = card_row(card, i);
        painter_fit_text(ui_painter(ui), row.x0, (row.y0 + row.y1) / 2, {0, 1}, rows[i].first,
                         {FontFamily::Proportional, 10.5f}, theme[TEXT_DIM]);
        float& value = work.*rows[i].second;
        const float shown = std::isfinite(value) ? std::round(value) - 24 : 0;
        const auto current = static_cast<std::size_t>(std::clamp(shown, 0.0f, 72.0f));
        const IndexPick pick = index_picker(ui, {(row.x0 + row.x1) / 2, row.y0, row.x1, row.y1},
                                            notes[current], notes, current, mod_source_color(theme, 5));
        if (pick.changed) value = static_cast<float>(pick.index + 24);
    }
    if (work.pitch_lo >= work.pitch_hi) work.pitch_hi = work.pitch_lo + 1;
}

void sources_page_1(const Ui& ui, EditorState& state, ModConfig& work, const ControlRect& c) {
    const std::array<FollowerCard, 6> cards{{
        {"VOCAL ENVELOPE", 4, false, SRC_ENV, ENVELOPE_ROWS, 0, nullptr},
        {"PITCH FOLLOWER", 5, false, SRC_PITCH, PITCH_ROWS, 2, "holds the last note between words"},
        {"ONSET (WORD START)", 6, false, SRC_ONSET, ONSET_ROWS, 0,
         "lower sensitivity = quieter words fire it"},
        {"BEAT FOLLOWER", 7, false, SRC_BEAT, BEAT_ROWS, 0, nullptr},
        {"RANDOM", 8, true, SRC_RANDOM, {}, 0, "0% = jumps \u00b7 100% = drifts"},
        {"MIDI", 16, false, SRC_MIDI, {}, 0, "MIDI CC 1-8 and the step sequencers: PAGE 2"},
    }};
    const float w = (c.width() - 20) / 3;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const float x = c.x0 + static_cast<float>(i % 3) * (w + 10);
        const float y = c.y0 + (i < 3 ? 240.0f : 400.0f);
        follower_card(ui, state, work, {x, y, x + w, y + 150}, cards[i]);
        if (i == 1) pitch_rows(ui, work, {x, y, x + w, y + 150});
        if (i == 4) random_rows(ui, work, {x, y, x + w, y + 150});
    }
}

// Stores `work` when it differs from what the frame read; the generation moves only when the
// stored value changed. A broken lock drops the frame's edits.
void write_back(EditorState& state, ModConfig&& work, const ModConfig& snapshot) {
    if (mod_config_eq(work, snapshot)) return;
    auto stored = instance_fields(state).mod_cfg.write();
    if (!stored) return;
    if (mod_config_eq(*stored, work)) return;
    *stored = std::move(work);
    state.shared->mod_generation.fetch_add(1, std::memory_order_release);
}

}  // namespace

void modulation_panel(const Ui& ui, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    draw_raised_panel(painter, rect, theme[PANELS], 14);
    draw_glow_text(painter, rect.x0 + 18, rect.y0 + 24, {0, 1}, "MODULATION",
                   {FontFamily::Proportional, 20.0f}, theme[TEXT]);
    painter_fit_text(painter, rect.x0 + 168, rect.y0 + 25, {0, 1}, SUBTITLE,
                     {FontFamily::Proportional, 11.0f}, theme[TEXT_DIM]);
    if (button_at(ui, {rect.x1 - 100, rect.y0 + 10, rect.x1 - 14, rect.y0 + 38}, "CLOSE", false, Rgba{})
            .clicked)
        state.modulation_open = false;

    ModConfig work = mod_config_default();
    if (const auto stored = instance_fields(state).mod_cfg.read()) work = *stored;
    mod_config_fill_defaults(work);
    const ModConfig snapshot = work;

    tab_row(ui, state, rect, work.routes.size());
    const ControlRect content{rect.x0 + 18, rect.y0 + 84, rect.x1 - 18, rect.y1 - 16};
    if (state.modulation_view == MOD_TAB_ROUTINGS) routings_tab(ui, state, work, content);
    if (state.modulation_view == MOD_TAB_SOURCES && state.mod_source_page == 0)
        sources_page_1(ui, state, work, content);

    write_back(state, std::move(work), snapshot);
}

}  // namespace keld
