/*
 * Draws the four pages of modulation source cards from the working configuration and writes every
 * edit straight back into it. The entry point at the end picks a page, the page functions cut the
 * content rectangle into cards, and the card functions cut a card into rows. Cards that are mostly
 * plain numbers are described by constant tables of pointers to members, and one generic painter
 * draws them; rows that a table can't express are drawn over that frame afterwards. LFO and step
 * cards come from source_cards.h. Between frames only the lists of names are kept, each built on
 * first use.
 */
#include "keld/editor/modulation/sources_pages.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/mod_source_view.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/modulation/source_cards.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/mod_widgets.h"
#include "keld/editor/toolkit/pickers.h"
#include "keld/records/mod_config.h"
#include "keld/records/mod_sources.h"
#include "keld/records/note_names.h"

namespace keld {
namespace {

constexpr const char* MIDI_NOTE =
    "MIDI sources need MIDI sent into ZT KELD: in your DAW, route a MIDI track or controller to ZT KELD's "
    "track.";

// Looks only at `src`, so a route counts whatever its other fields hold. Routes from 4, 15 and 16
// give 1 for the list {4} and 2 for {15, 16, 17, 18}.
std::size_t route_count(const ModConfig& work, std::span<const std::uint8_t> sources) {
    return static_cast<std::size_t>(std::ranges::count_if(
        work.routes, [&](const ModRoute& r) { return std::ranges::find(sources, r.src) != sources.end(); }));
}

// One draggable number of a card. The pointer to member lets the tables be constants, since the
// value is looked up in the working configuration only when the row is drawn. `min` and `max` are
// in the unit that is shown.
struct DragRow {
    const char* label;
    float ModConfig::*field;
    float min, max, speed;
    const char* unit;
    int decimals;
};

// The spans only view their arrays, so those must outlive the card. `sources` must not be empty,
// because its first id colours the card. `live_source` is kept apart from it: the MIDI card lists
// 15 to 18 but shows 16 live.
struct FollowerCard {
    const char* title;
    std::uint8_t live_source;
    bool centred;
    std::span<const std::uint8_t> sources;
    std::span<const DragRow> rows;  // from row `first_row` on
    // Rows above this one stay free for hand-drawn controls. PITCH FOLLOWER starts at 2, and
    // pitch_rows fills rows 0 and 1.
    std::size_t first_row;
    const char* note;  // row 4's text, or null
};

// `row` counts from 0. Rows are 21 high and 25 apart, so row 3 spans 117 to 138 below the card's
// top and is the last that fits a card 150 high.
ControlRect card_row(const ControlRect& card, std::size_t row) {
    const float y = card.y0 + 42 + 25 * static_cast<float>(row);
    return {card.x0 + 10, y, card.x1 - 10, y + 21};
}

// A follower card: frame, switch over its sources, its drag rows and its note.
void follower_card(const Ui& ui, EditorState& state, ModConfig& work, const ControlRect& card,
                   const FollowerCard& def) {
    const Rgba color = mod_source_color(current_palette(), def.sources.front());
    mod_source_card(ui, card, def.title, color, mod_source_live(state, def.live_source), def.centred,
                    route_count(work, def.sources));
    mod_source_switch(ui, state, card, def.sources, work, color);
    for (std::size_t i = 0; i < def.rows.size(); ++i) {
        const DragRow& row = def.rows[i];
        // The row gets the member itself, not a copy, so a drag changes `work` without any
        // write-back here.
        mod_value_row(ui, card_row(card, def.first_row + i), row.label, work.*row.field, row.min, row.max,
                      row.speed, row.unit, row.decimals);
    }
    // The note takes row index 3, so a card whose drag rows reach that far must leave it null, and
    // so must one that draws its own text there.
    if (def.note) {
        const ControlRect r = card_row(card, 3);
        mod_dim_text(ui, r.x0, r.cy(), def.note, 10.0f);
    }
}

// Four rows fill the card, which is why this card has no note.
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
// These arrays have static storage, so the spans that FollowerCard keeps on them stay valid.
constexpr std::array<std::uint8_t, 1> SRC_ENV{4}, SRC_PITCH{5}, SRC_ONSET{6}, SRC_BEAT{7}, SRC_RANDOM{8};
constexpr std::array<std::uint8_t, 4> SRC_MIDI{15, 16, 17, 18};

// The position in this list is the division number stored in the configuration, so the order must
// stay that of MOD_DIVISIONS.
const std::vector<std::string>& division_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& division : MOD_DIVISIONS) out.emplace_back(division.name);
        return out;
    }();
    return names;
}

// RANDOM's rows: SYNC / FREE (Hz), then EVERY or RATE, then SMOOTH as a percentage.
void random_rows(const Ui& ui, ModConfig& work, const ControlRect& card) {
    const Rgba color = mod_source_color(current_palette(), 8);
    const ControlRect row1 = card_row(card, 0);
    // Two equal chips with a gap of 6: a row 200 wide gives 97 each. Both show the same flag, one
    // of them inverted, so exactly one is lit and clicking the lit one changes nothing.
    const float half = (row1.width() - 6) / 2;
    if (mod_source_chip(ui, {row1.x0, row1.y0, row1.x0 + half, row1.y1}, "SYNC", work.rand_sync, color)
            .clicked)
        work.rand_sync = true;
    if (mod_source_chip(ui, {row1.x1 - half, row1.y0, row1.x1, row1.y1}, "FREE (Hz)", !work.rand_sync, color)
            .clicked)
        work.rand_sync = false;
    const ControlRect row2 = card_row(card, 1);
    // The flag is read after the chips, so a click swaps this row in the same frame. The division
    // and the rate are separate fields, and each keeps its value while the other is shown.
    if (work.rand_sync) {
        const std::vector<std::string>& names = division_names();
        mod_dim_text(ui, row2.x0, row2.cy(), "EVERY", 10.5f);
        // A stored number beyond the list shows as the last division. The clamp is for display
        // only: the field changes when the user picks an entry.
        const std::size_t current = std::min<std::size_t>(work.rand_div, names.size() - 1);
        const IndexPick pick =
            index_picker(ui, {row2.cx(), row2.y0, row2.x1, row2.y1}, names[current], names, current, color);
        if (pick.changed) work.rand_div = static_cast<std::uint8_t>(pick.index);
    } else {
        mod_value_row(ui, row2, "RATE", work.rand_hz, 0.01f, 40, 0.02f, " Hz", 2);
    }
    // Stored as 0..1, shown as 0..100. The copy is written back only when the row reports a
    // change, so the round trip through percent can't shift an untouched value. 35 % is stored as
    // 0.35.
    float percent = work.rand_smooth * 100;
    if (mod_value_row(ui, card_row(card, 2), "SMOOTH", percent, 0, 100, 0.5f, " %", 0))
        work.rand_smooth = std::clamp(percent / 100, 0.0f, 1.0f);
}

// PITCH FOLLOWER's LOW NOTE (0) and HIGH NOTE (1) over C1..C7; the high note stays above the low.
void pitch_rows(const Ui& ui, ModConfig& work, const ControlRect& card) {
    // 73 names for MIDI notes 24 to 96, so a list position is the note number minus 24.
    static const std::vector<std::string> notes = [] {
        std::vector<std::string> out;
        for (long note = 24; note <= 96; ++note) out.push_back(midi_note_name(note));
        return out;
    }();
    const std::array<std::pair<const char*, float ModConfig::*>, 2> rows{
        {{"LOW NOTE (0)", &ModConfig::pitch_lo}, {"HIGH NOTE (1)", &ModConfig::pitch_hi}}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ControlRect row = card_row(card, i);
        mod_dim_text(ui, row.x0, row.cy(), rows[i].first, 10.5f);
        float& value = work.*rows[i].second;
        // The note is stored as a float and may hold a fraction or a non-finite value. 47.6 rounds
        // to 48 and shows entry 24; NaN shows entry 0. The clamp has to come before the
        // conversion, as a negative float has no defined value as std::size_t.
        const float shown = std::isfinite(value) ? std::round(value) - 24 : 0;
        const auto current = static_cast<std::size_t>(std::clamp(shown, 0.0f, 72.0f));
        const IndexPick pick = index_picker(ui, {row.cx(), row.y0, row.x1, row.y1}, notes[current], notes,
                                            current, mod_source_color(current_palette(), 5));
        if (pick.changed) value = static_cast<float>(pick.index + 24);
    }
    // Runs on every draw, not just after a pick, so crossed notes that were already in the
    // configuration are put right too. The high note is the one that gives way: low 60 with high
    // 55 becomes 60 and 61.
    if (work.pitch_lo >= work.pitch_hi) work.pitch_hi = work.pitch_lo + 1;
}

// BEAT FOLLOWER's row 4: whether the sidechain brings the beat.
void beat_status(const Ui& ui, const EditorState& state, const ControlRect& card) {
    // Relaxed order is enough, because the flag stands alone: it only picks a text and a colour,
    // and no other data is read on the strength of it.
    const bool connected = state.shared->take->sidechain_connected.load(std::memory_order_relaxed) != 0;
    const ControlRect r = card_row(card, 3);
    const Theme theme = current_palette();
    painter_fit_text(
        ui_painter(ui), r.x0, r.cy(), {0, 1},
        connected ? "listening to the sidechain (beat) input" : "needs the beat on the sidechain input",
        {FontFamily::Proportional, 10.0f}, connected ? theme[TEXT_DIM] : theme[HIGHLIGHT]);
}

// A 6-point live bar of a source over `track`, 0..1 from the left.
void live_bar(const Ui& ui, const EditorState& state, const ControlRect& track, std::uint8_t source) {
    // The clamp suits sources that run from 0 to 1; a negative value would show as an empty bar.
    mod_depth_bar(ui, track, std::clamp(mod_source_live(state, source), 0.0f, 1.0f), false,
                  mod_source_color(current_palette(), source));
}

// MIDI's rows 1-3: VELOCITY, MOD WHEEL, and AFTERTOUCH beside the centred BEND.
void midi_rows(const Ui& ui, const EditorState& state, const ControlRect& card) {
    constexpr std::array<std::pair<const char*, std::uint8_t>, 2> bars{{{"VELOCITY", 15}, {"MOD WHEEL", 16}}};
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const ControlRect r = card_row(card, i);
        mod_dim_text(ui, r.x0, r.cy(), bars[i].first, 10.5f);
        live_bar(ui, state, {r.cx(), r.cy() - 3, r.x1, r.cy() + 3}, bars[i].second);
    }
    const ControlRect r = card_row(card, 2);
    mod_dim_text(ui, r.x0, r.cy(), "AFTERTOUCH / BEND", 10.5f);
    // The right half of the row is split between two bars, each pulled in by 3 at the middle,
    // which leaves a gap of 6.
    const float half = (r.x1 - r.cx()) / 2;
    live_bar(ui, state, {r.cx(), r.cy() - 3, r.cx() + half - 3, r.cy() + 3}, 17);
    // Bend goes both ways, so it skips live_bar, whose clamp would cut off the negative side, and
    // asks for the centred bar. Colour 15 is that of the card's first source, the same as the
    // frame.
    mod_depth_bar(ui, {r.cx() + half + 3, r.cy() - 3, r.x1, r.cy() + 3}, mod_source_live(state, 18), true,
                  mod_source_color(current_palette(), 15));
}

// A row of four LFO cards from LFO `first` at `top`, 230 points high.
void lfo_row(const Ui& ui, EditorState& state, ModConfig& work, const ControlRect& c, std::uint8_t first,
             float top) {
    // Four cards and three gaps of 10. A content width of 1030 gives cards of 250, starting at 0,
    // 260, 520 and 780.
    const float w = (c.width() - 30) / 4;
    for (std::uint8_t i = 0; i < 4; ++i) {
        const std::uint8_t lfo = first + i;
        const float x = c.x0 + static_cast<float>(i) * (w + 10);
        // LFO_SOURCE_IDS is indexed without a check, so `first` must leave room for four LFOs; the
        // pages pass 0, 4, 8 and 12. The id goes into a small array because route_count takes a
        // span.
        const std::array<std::uint8_t, 1> source{LFO_SOURCE_IDS[lfo]};
        lfo_source_card(ui, state, {x, top, x + w, top + 230}, lfo, work, route_count(work, source));
    }
}

// Four step-sequencer cards from `first`, two by two, `w` x `h`, rows `pitch` apart.
void seq_grid(const Ui& ui, EditorState& state, ModConfig& work, const ControlRect& c, std::uint8_t first,
              float top, float w, float h, float pitch) {
    // Fills row by row: `i` 2 lands in the left column of the second row. `pitch` must exceed `h`
    // or the rows overlap; both callers leave 10 between them.
    for (std::uint8_t i = 0; i < 4; ++i) {
        const float x = c.x0 + static_cast<float>(i % 2) * (w + 10);
        const float y = top + static_cast<float>(i / 2) * pitch;
        seq_source_card(ui, state, {x, y, x + w, y + h}, static_cast<std::uint8_t>(first + i), work);
    }
}

void midi_note(const Ui& ui, const ControlRect& c, float y) {
    // Left out when the content area ends at or above `y`, so a short window doesn't get text
    // below its edge.
    if (c.y1 > y) mod_dim_text(ui, c.x0, y, MIDI_NOTE, 10.5f);
}

void page_1(const Ui& ui, EditorState& state, ModConfig& work, const ControlRect& c) {
    lfo_row(ui, state, work, c, 0, c.y0);
    // The order counts: the loop below tells by index which card gets extra rows, so moving or
    // inserting a card means changing those tests too.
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
        // The LFO row ends at 230. The first three cards span 240 to 390 and the others 400 to
        // 550, which puts the note at 570 clear of them.
        const float y = c.y0 + (i < 3 ? 240.0f : 400.0f);
        const ControlRect card{x, y, x + w, y + 150};
        // The frame comes first, since what is drawn later lies on top and the extra rows belong
        // inside it.
        follower_card(ui, state, work, card, cards[i]);
        if (i == 1) pitch_rows(ui, work, card);
        if (i == 3) beat_status(ui, state, card);
        if (i == 4) random_rows(ui, work, card);
        if (i == 5) midi_rows(ui, state, card);
    }
    midi_note(ui, c, c.y0 + 570);
}

// The CC number row l shows: `cc`, else ccs[l - 1], or l + 70 for a missing element.
std::uint8_t* cc_slot(ModConfig& work, std::size_t l) {
    // Row 0 has a field of its own, and the list serves the rows after it: row 3 is ccs[2].
    // Testing for 0 first also keeps `l - 1` from wrapping round.
    if (l == 0) return &work.cc;
    return l - 1 < work.ccs.size() ? &work.ccs[l - 1] : nullptr;
}

void cc_card(const Ui& ui, EditorState& state, ModConfig& work, const ControlRect& card) {
    static const std::vector<std::string> numbers = [] {
        std::vector<std::string> out;
        for (int n = 0; n < 128; ++n) out.push_back(fmt::format("CC {}", n));
        return out;
    }();
    const Rgba color = mod_source_color(current_palette(), CC_SOURCE_IDS[0]);
    mod_source_card(ui, card, "MIDI CC 1-8", color, mod_source_live(state, CC_SOURCE_IDS[0]), false,
                    route_count(work, CC_SOURCE_IDS));
    mod_source_switch(ui, state, card, CC_SOURCE_IDS, work, color);
    for (std::size_t l = 0; l < CC_SOURCE_IDS.size(); ++l) {
        const std::uint8_t source = CC_SOURCE_IDS[l];
        // This card has its own row spacing: 22 high, 29 apart. The eighth row ends 267 below the
        // top, inside the 290 that page_2 gives the card.
        const float top = card.y0 + 42 + 29 * static_cast<float>(l);
        mod_dim_text(ui, card.x0 + 10, top + 11, MOD_SOURCES[source].short_name, 10.5f);
        std::uint8_t* slot = cc_slot(work, l);
        // The limit of 127 keeps the index inside the 128 names, whatever byte is stored. With no
        // slot, row 3 shows CC 73.
        const std::size_t current = slot ? std::min<std::size_t>(*slot, 127) : l + 70;
        const IndexPick pick = index_picker(ui, {card.x0 + 48, top, card.x0 + 158, top + 22},
                                            numbers[current], numbers, current, color);
        // A row without a slot has nowhere to store the number, so its pick is dropped.
        if (pick.changed && slot) *slot = static_cast<std::uint8_t>(pick.index);
        live_bar(ui, state, {card.x0 + 166, top + 8, card.x0 + 220, top + 14}, source);
    }
}

void page_2(const Ui& ui, EditorState& state, ModConfig& work, const ControlRect& c) {
    lfo_row(ui, state, work, c, 4, c.y0);
    // Of a width of 1030, each step card gets 390, so the grid with its gap ends at 790 and the CC
    // card starts at 800. Both end at 530 below the top.
    seq_grid(ui, state, work, c, 0, c.y0 + 240, (c.width() - 250) / 2, 140, 150);
    const ControlRect card{c.x1 - 230, c.y0 + 240, c.x1, c.y0 + 530};
    cc_card(ui, state, work, card);
    midi_note(ui, c, card.y0 + 306);
}

}  // namespace

void sources_tab(const Ui& ui, EditorState& state, ModConfig& work, const ControlRect& c) {
    // Only a copy is clamped; the stored page number stays as it is. 7 draws the same page as 3.
    switch (std::min<std::uint8_t>(state.mod_source_page, 3)) {
        case 0:
            page_1(ui, state, work, c);
            break;
        case 1:
            page_2(ui, state, work, c);
            break;
        case 2:
            lfo_row(ui, state, work, c, 8, c.y0);
            lfo_row(ui, state, work, c, 12, c.y0 + 240);
            break;
        default:
            seq_grid(ui, state, work, c, 4, c.y0, (c.width() - 10) / 2, 160, 170);
            break;
    }
}

}  // namespace keld
