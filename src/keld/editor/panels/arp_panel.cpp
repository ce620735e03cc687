// Index
// - [SECTION] Helpers
// - [SECTION] Pickers and toggles
// - [SECTION] Cards: NOTES, PLAY, SHAPE
// - [SECTION] FEEL card: knobs, transport, status line, VOCAL IN
// - [SECTION] Panel

#include "keld/editor/panels/arp_panel.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/arp_steps_card.h"
#include "keld/editor/panels/note_feel_buttons.h"
#include "keld/editor/perform/arp_grid_field.h"
#include "keld/editor/perform/arp_status.h"
#include "keld/editor/perform/step_grid_edit.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/param_menu.h"
#include "keld/editor/toolkit/pickers.h"
#include "keld/records/note_names.h"

namespace keld {

namespace {

constexpr FitFont ARP_TITLE_FONT{FontFamily::Proportional, 10.5f};
constexpr FitFont LABEL_FONT{FontFamily::Proportional, 10.0f};
constexpr FitFont CAPTION_FONT{FontFamily::Proportional, 9.5f};
constexpr FitFont STATUS_FONT{FontFamily::Proportional, 11.5f};
constexpr float CARD_RADIUS = 10.0f;
constexpr float CARD_SHADE = 0.8f;  // cards are "Screens" darkened to 80 %
constexpr float KNOB_SCALE = 0.72f;
constexpr float KNOB_GAP = 10.0f;
constexpr float DRAG_GAP = 4.0f;
// The status line and latency note need more than this much width right of the panel's left.
constexpr float STATUS_MIN_SPAN = 460.0f;
// Size of the VOCAL IN bar. The fill is METER_W times the share from arp_meter_share, so a share
// of 0.5 paints 110 of the 220 units.
constexpr float METER_W = 220.0f, METER_H = 14.0f;
constexpr std::uint8_t METER_ALPHA = 170;
constexpr float LEVEL_DOT_MIN = 0.05f;  // the activity dot lights above this arp level
constexpr float BLINK_RATE = 2.0f;      // blinks a second
// The direction value that makes shape_card show the GUARD drag; every other direction hides it.
constexpr std::int32_t ARP_DIRECTION_ADAPTIVE = 13;
// Two of the cases that decide the second row of the NOTES card. A source without a case of its
// own falls to the default branch there.
constexpr std::int32_t ARP_SOURCE_CHORD = 1, ARP_SOURCE_VOICE_CHORDS = 3;

constexpr std::string_view PLAY_RUNNING_HINT =
    "STOP: pauses the arp; KELD ARP stays on with all its settings (click PLAY to start it again from step "
    "1)";
constexpr std::string_view PLAY_HINT =
    "PLAY: the arp runs right here in the plugin, from step 1, at the song tempo, even while your DAW is "
    "stopped "
    "(great for trying it out live)";
constexpr std::string_view PLAY_IN_DAW_HINT =
    "PLAY IN DAW: the arp is locked to the song (step 1 on the bar) and plays while your DAW plays";
constexpr std::string_view METER_HINT =
    "The vocal reaching the arp: the bar is its level. Sung parts are re-pitched to the arp's notes; rap and "
    "breath ring on the notes through tuned resonators.";
constexpr std::string_view LATENCY_NOTE =
    "Adds a little latency while on (your DAW lines it up). Works best on one clean vocal line.";

// [SECTION] Helpers

float plain_of(const EditorState& state, std::string_view id, float fallback = 0.0f) {
    // Reads the unmodulated value, so the panel shows what is set and not where modulation has
    // moved it. An unknown id and a NaN or infinite value both give the fallback. int_of depends
    // on that, since rounding a non-finite float to an integer has no defined result.
    const auto ref = find_param(state, id);
    const float v = ref ? ref->param->unmodulated_plain() : fallback;
    return std::isfinite(v) ? v : fallback;
}

// Rounds to the nearest integer instead of cutting off, so a plain value of 2.9999 still reads as
// choice 3. An unknown id reads as 0.
std::int32_t int_of(const EditorState& state, std::string_view id) {
    return static_cast<std::int32_t>(std::lround(plain_of(state, id)));
}

// Splits at the midpoint, so the test needs no exact 0 or 1. An unknown id reads as off.
bool on_of(const EditorState& state, std::string_view id) {
    return plain_of(state, id) > 0.5f;
}

// One whole gesture with a plain value, after an undo step.
void undoable_set(HostSetter& setter, EditorState& state, std::string_view id, float plain) {
    // The undo step has to come before the write: pushed afterwards, it would come too late to
    // keep the old value.
    push_undo_step(state);
    set_param_plain(setter, state, id, plain);
}

// A plain rectangle test for areas that are not one ImGui item, such as a label plus its field, or
// a bar that is only painted. The window check keeps hints quiet while another window covers the
// panel, and the position check handles ImGui's "no mouse" position.
bool hovered(const ControlRect& r) {
    return ImGui::IsWindowHovered() && ImGui::IsMousePosValid() && r.contains(ImGui::GetIO().MousePos);
}

Rgba card_fill(const Theme& theme) {
    const Rgba s = theme[SCREENS];
    // Adding 0.5 before the cast rounds instead of cutting off: 132 becomes 105.6 + 0.5 = 106.1,
    // so 106. The clamp keeps the cast within a byte should CARD_SHADE be raised above 1. Alpha is
    // passed on unshaded.
    const auto shade = [](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<float>(c) * CARD_SHADE + 0.5f, 0.0f, 255.0f));
    };
    return {shade(s.r), shade(s.g), shade(s.b), s.a};
}

// A card: the rounded fill and its title at (left + 10, top + 11), or centred in its height.
void card(const Painter& painter, const ControlRect& r, std::string_view title, bool title_centred) {
    const Theme theme = current_palette();
    painter.draw_list->AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(card_fill(theme)), CARD_RADIUS);
    painter_fit_text(painter, r.x0 + 10.0f, title_centred ? r.cy() : r.y0 + 11.0f, {0, 1}, title,
                     ARP_TITLE_FONT, theme[ACCENT_1]);
}

// A knob or drag value of `id` laid out at (x, y).
void knob_at(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id,
             std::string_view caption, ThemeSlot accent, float x, float y) {
    // An unknown id draws nothing, but feel_card still moves on by one knob width, so the other
    // knobs keep their places.
    const auto ref = find_param(state, id);
    if (!ref) return;
    ImGui::SetCursorScreenPos(v2(x, y));
    knob(ui, setter, state, *ref, caption, current_palette()[accent], KNOB_SCALE);
}

}  // namespace

// [SECTION] Pickers and toggles

void arp_choice_picker(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id,
                       std::string_view label, float label_width, const ControlRect& rect,
                       std::string_view help) {
    const auto ref = find_param(state, id);
    // The cast below is only valid for an integer parameter, so this check must stay in front of
    // it. For any other kind the whole picker, label included, is left out.
    if (!ref || ref->kind() != fw::ParamKind::Int) return;
    const auto& param = static_cast<const fw::IntParam&>(*ref->param);
    const Theme theme = current_palette();
    painter_fit_text(ui_painter(ui), rect.x0, rect.cy(), {0, 1}, label, LABEL_FONT, theme[TEXT_DIM]);

    const fw::IntRange range = param.range();
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(std::max(range.max - range.min + 1, 1)));
    // Fills the list in value order, so names[i] is the text of range.min + i. The pick below is
    // turned back into a value by that same offset.
    for (std::int32_t v = range.min; v <= range.max; ++v) names.push_back(param.value_text(v));
    // Clamped so that names[current] stays inside the list. With a range of 1 .. 4, a value of 3
    // gives index 2, and a stray 9 is treated as 4 and gives index 3.
    const std::int32_t value = std::clamp(param.unmodulated_value(), range.min, range.max);
    const auto current = static_cast<std::size_t>(value - range.min);

    const ControlRect field{rect.x0 + label_width, rect.y0, rect.x1, rect.y1};
    const IndexPick pick = index_picker(ui, field, names[current], names, current, theme[ACCENT_1]);
    // Only a real change pushes an undo step. The index becomes a value again by adding range.min,
    // then a normalized one: in a range of 1 .. 4, index 2 is the plain value 3.
    if (pick.changed) {
        push_undo_step(state);
        set_param_normalized(setter, *ref,
                             static_cast<float>(param.plain_to_normalized(
                                 static_cast<float>(range.min + static_cast<std::int32_t>(pick.index)))));
    }
    // Uses the full rect, label included, not just the field. The hover test below covers the same
    // area, so pointing at the label also shows the help.
    note_touched_param(state, *ref, rect);
    if (hovered(rect)) state.hint = fmt::format("{} \u00b7 click the value for the full list", help);
}

void arp_toggle_button(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id,
                       const ControlRect& rect, std::string_view label, std::string_view help) {
    const auto ref = find_param(state, id);
    if (!ref) return;
    // Read once before the button is drawn. The look of the button and the value a click writes
    // both come from this reading, so a click always asks for the opposite of what was shown.
    const bool on = ref->param->unmodulated_plain() > 0.5f;
    const ControlResponse r = button_at(ui, rect, label, on, current_palette()[ACCENT_2]);
    if (r.clicked) {
        push_undo_step(state);
        set_param_normalized(setter, *ref, on ? 0.0f : 1.0f);
    }
    if (r.hovered) state.hint = help;
}

namespace {

// [SECTION] Cards: NOTES, PLAY, SHAPE

void notes_card(const Ui& ui, HostSetter& setter, EditorState& state, float X, float Y) {
    // Two rows of 24 with a gap of 10 between them, ending 10 above the bottom of the 92 high
    // card. play_card uses the same offsets, so the rows of both cards line up.
    const float row1 = Y + 24.0f, row1b = Y + 48.0f, row2 = Y + 58.0f, row2b = Y + 82.0f;
    arp_choice_picker(
        ui, setter, state, "arpsrc", "FROM", 40.0f, {X + 10, row1, X + 186, row1b},
        "Where the notes come from: MIDI (the notes you hold), Chord (picked here) or Follow Voice "
        "(built on the note you sing)");
    arp_choice_picker(
        ui, setter, state, "arpch", "CHORD", 46.0f, {X + 206, row1, X + 408, row1b},
        "The chord: In Key / In Key 7th follow Tune's key and scale; the others are fixed shapes");

    const Theme theme = current_palette();
    // The FROM and CHORD pickers above are there for every source; only the second row changes.
    // Each case has to stay left of X + 408, which is 10 inside the card's right edge at X + 418.
    switch (int_of(state, "arpsrc")) {
        case ARP_SOURCE_MIDI:
            arp_toggle_button(
                ui, setter, state, "arpac", {X + 10, row2, X + 140, row2b}, "AUTO CHORD",
                "AUTO CHORD: hold ONE note on MIDI and the arp plays the whole chord (the Chord picked "
                "above) on it");
            arp_toggle_button(
                ui, setter, state, "arplat", {X + 150, row2, X + 240, row2b}, "LATCH",
                "LATCH: the arp keeps playing after you let go; the next chord you press replaces it");
            break;
        case ARP_SOURCE_CHORD:
            arp_choice_picker(ui, setter, state, "arprt", "ROOT", 40.0f, {X + 10, row2, X + 136, row2b},
                              "The chord's root note");
            arp_choice_picker(ui, setter, state, "arpoct", "OCTAVE", 52.0f, {X + 156, row2, X + 288, row2b},
                              "Which octave the chord starts in (3 = around C3)");
            break;
        case ARP_SOURCE_VOICE_CHORDS:
            arp_choice_picker(
                ui, setter, state, "arpmap", "STYLE", 44.0f, {X + 10, row2, X + 260, row2b},
                "VOICE CHORDS: the note you sing picks a chord of this style, in Tune's key. Your note "
                "is always in the chord (as its 3rd or 5th when it can), and the chord sits under your "
                "voice.");
            // The width limit of 138 ends the text at X + 408, the same right edge as the CHORD
            // picker above.
            draw_fit_text(ui_painter(ui), X + 270, Y + 70, {0, 1}, "your note picks the chord", LABEL_FONT,
                          theme[TEXT_DIM], 138.0f);
            break;
        default: {
            // The key is used as an index of one of twelve pitch classes, so it is clamped to 0 ..
            // 11 before the cast to an unsigned type, where a negative value would turn into a
            // huge one.
            const auto key = static_cast<std::size_t>(std::clamp(int_of(state, "key"), 0, 11));
            draw_fit_text_owned(
                ui_painter(ui), X + 10, Y + 70, {0, 1},
                fmt::format("Builds the chord on the note you sing, in {} (Tune's key and scale)",
                            pitch_class_name(key)),
                ARP_TITLE_FONT, theme[TEXT_DIM], 398.0f);
            break;
        }
    }
}

void play_card(const Ui& ui, HostSetter& setter, EditorState& state, float X, float Y, float R) {
    // R - X - 448 is the room between X + 438 and R - 10. The left column takes 58 % of it, at
    // most 240, and the right column starts 14 after it. In a panel 800 wide that is 0.58 x 352 =
    // about 204 on the left and 134 on the right; at 900 wide the cap applies and the right column
    // gets 198.
    const float w = std::min(0.58f * (R - X - 448.0f), 240.0f);
    const float row1 = Y + 24.0f, row1b = Y + 48.0f, row2 = Y + 58.0f, row2b = Y + 82.0f;
    arp_choice_picker(ui, setter, state, "arpdir", "DIRECTION", 70.0f, {X + 438, row1, X + 438 + w, row1b},
                      "The order the notes play in (Chord = all notes at once)");
    arp_choice_picker(ui, setter, state, "arprat", "RATE", 70.0f, {X + 438, row2, X + 438 + w, row2b},
                      "How long each step is, locked to the song (D = dotted, T = triplet)");
    arp_choice_picker(ui, setter, state, "arprng", "OCTAVES", 60.0f, {X + 452 + w, row1, R - 10, row1b},
                      "How many octaves the pattern climbs");
    arp_choice_picker(ui, setter, state, "arpvc", "VOICES", 60.0f, {X + 452 + w, row2, R - 10, row2b},
                      "How many voices sing at once (in Chord direction: a stacked chord)");
}

// The width is that of the value field alone; shape_card measures the caption and adds it while
// laying out.
struct DragItem {
    std::string_view caption, id;
    float width;
};
// The order is also a priority: when the card is too narrow, shape_card drops entries from the end
// of this list. Widths are set by hand for each value, and the GUARD entry is found by its id, so
// renaming that id here means changing the test in the loop too.
constexpr std::array<DragItem, 7> SHAPE_DRAGS{{{"ATK", "arpatk", 54},
                                               {"DEC", "arpdec", 58},
                                               {"SUS", "arpsus", 50},
                                               {"REL", "arprel", 58},
                                               {"TONE", "arptone", 52},
                                               {"S-PASS", "arpsib", 50},
                                               {"GUARD", "arpgrd", 48}}};

void shape_card(const Ui& ui, HostSetter& setter, EditorState& state, float X, float Y, float R) {
    const float top = Y + 203.0f, bottom = Y + 227.0f;
    arp_choice_picker(
        ui, setter, state, "arpeng", "ENGINE", 54.0f, {X + 60, top, X + 230, bottom},
        "ENGINE: NATURAL = your voice moved to each note (unpitched parts too). CHOP = your last word is "
        "replayed on every step, like a vocal-chop sampler.");
    // HOLD exists only for the CHOP engine. It ends at X + 304, so the drags then start at X + 312
    // instead of X + 240 to make room for it.
    const bool chop = int_of(state, "arpeng") == 1;
    if (chop)
        arp_toggle_button(
            ui, setter, state, "arphold", {X + 240, top, X + 304, bottom}, "HOLD",
            "HOLD: the chopped word keeps playing after you stop singing (the next word replaces it). "
            "Off = it stops half a second after you do.");
    const bool guard = int_of(state, "arpdir") == ARP_DIRECTION_ADAPTIVE;
    const Painter painter = ui_painter(ui);
    const Theme theme = current_palette();
    float x = X + (chop ? 312.0f : 240.0f);
    for (const DragItem& item : SHAPE_DRAGS) {
        // A hidden or unknown entry is skipped before x moves, so it leaves no gap in the row.
        if (item.id == "arpgrd" && !guard) continue;
        const auto ref = find_param(state, item.id);
        if (!ref) continue;
        const float caption_w = painter.measure.measure(item.caption, CAPTION_FONT).w;
        // Stops at the first item that would pass R - 6, even if a narrower one later would fit,
        // so the row never skips an item in the middle. For a caption 20 wide, ATK at X + 240 puts
        // its field at X + 264 and the next caption at X + 322.
        if (x + caption_w + DRAG_GAP + item.width > R - 6.0f) break;
        painter_fit_text(painter, x, (top + bottom) * 0.5f, {0, 1}, item.caption, CAPTION_FONT,
                         theme[TEXT_DIM]);
        x += caption_w + DRAG_GAP;
        ImGui::SetCursorScreenPos(v2(x, top));
        // Integer and other parameters need different drag controls, but both start at the cursor
        // set above and take the same width, so the row layout does not depend on the kind.
        if (ref->kind() == fw::ParamKind::Int)
            int_vertical_drag_value(ui, setter, state, *ref, item.width, theme[ACCENT_1]);
        else
            vertical_drag_value(ui, setter, state, *ref, item.width, theme[ACCENT_1]);
        x += item.width + DRAG_GAP;
    }
}

// [SECTION] FEEL card: knobs, transport, status line, VOCAL IN

struct KnobItem {
    std::string_view id, caption;
    ThemeSlot accent;
};
// Drawn from left to right until one no longer fits, so the last entries are the first to go in a
// narrow panel.
constexpr std::array<KnobItem, 5> FEEL_KNOBS{{{"arpgat", "Gate", ACCENT_2},
                                              {"arpsw", "Swing", ACCENT_2},
                                              {"arpgli", "Glide", ACCENT_3},
                                              {"arpspr", "Spread", ACCENT_1},
                                              {"arpfmt", "Character", ACCENT_3}}};

// A nonzero value in either word means that a note is held. The two relaxed loads are separate and
// do not form one snapshot, which is enough for a status text but not for note logic.
bool midi_note_held(const SharedState& shared) {
    return shared.live_notes[0].load(std::memory_order_relaxed) != 0 ||
           shared.live_notes[1].load(std::memory_order_relaxed) != 0;
}

void transport(const Ui& ui, HostSetter& setter, EditorState& state, float Y, float R, bool blink) {
    const Theme theme = current_palette();
    const bool free = on_of(state, "arpfree"), on = on_of(state, "arp_on");
    const bool stopped = state.shared->arp_stopped.load(std::memory_order_relaxed) != 0;
    // PLAY shows STOP only when all three agree. With arpfree and arp_on set but the stop flag at
    // 1, this is false, so the button reads PLAY and a click goes through start().
    const bool running = free && on && !stopped;
    // Steady in free mode; otherwise it flashes while `blink` is set. At two blinks a second it is
    // lit for a quarter second and dark for the next: at 10.1 s the fraction is 0.2 (lit), at 10.3
    // s it is 0.6 (dark).
    const bool lit = free || (blink && std::fmod(BLINK_RATE * ImGui::GetTime(), 1.0) < 0.5);

    // Shared by both buttons. It clears the stop flag, which would otherwise keep the arp paused
    // after the mode change. The mode is written only when it differs, so starting again in the
    // same mode adds no undo step for it, and arp_on is switched on only if it was off.
    const auto start = [&](float want_free) {
        state.shared->arp_stopped.store(0, std::memory_order_relaxed);
        if (free != (want_free > 0.5f)) undoable_set(setter, state, "arpfree", want_free);
        if (!on_of(state, "arp_on")) set_param_plain(setter, state, "arp_on", 1.0f);
    };
    const ControlResponse play = button_at(ui, {R - 224, Y + 106, R - 120, Y + 130},
                                           running ? "\u25a0 STOP" : "\u25b6 PLAY", lit, theme[ACCENT_2]);
    if (play.clicked) {
        if (running)
            state.shared->arp_stopped.store(1, std::memory_order_relaxed);
        else
            start(1.0f);
    }
    if (play.hovered) state.hint = running ? PLAY_RUNNING_HINT : PLAY_HINT;

    const ControlRect daw_rect{R - 114, Y + 106, R - 10, Y + 130};
    const ControlResponse daw = button_at(ui, daw_rect, "PLAY IN DAW", !free, theme[ACCENT_1]);
    if (const auto ref = find_param(state, "arpfree")) note_touched_param(state, *ref, daw_rect);
    // This selects a mode and does not toggle it: clicking while the DAW mode is already chosen
    // leaves arpfree alone, but still clears the stop flag and makes sure arp_on is set.
    if (daw.clicked) start(0.0f);
    if (daw.hovered) state.hint = PLAY_IN_DAW_HINT;
}

// Collects parameters and shared values into one ArpStatusInput and lets arp_status_line choose
// the words. The relaxed loads are independent, so the level, note count and notes may come from
// slightly different moments; use them for display only.
void status_line(const Ui& ui, EditorState& state, float X, float Y, float R, bool blink) {
    const SharedState& shared = *state.shared;
    ArpStatusInput in;
    in.on = on_of(state, "arp_on");
    in.stopped = shared.arp_stopped.load(std::memory_order_relaxed) != 0;
    const ArpGrid32 grid = read_arp_grid(state);
    in.hold_only = arp_every_step_holds(grid, static_cast<std::size_t>(arp_step_count(state)));
    // `blink` already means "DAW mode, arp on, no current step", which is the waiting state the
    // text has to report. Passing it on keeps the words and the blinking PLAY button in agreement.
    in.daw_stopped = blink;
    in.input_level = shared.arp_levels[2].load(std::memory_order_relaxed);
    in.source = int_of(state, "arpsrc");
    in.midi_held = midi_note_held(shared);
    in.latch = on_of(state, "arplat");
    in.note_count = shared.arp_note_count.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < in.notes.size(); ++i)
        in.notes[i] = shared.arp_notes[i].load(std::memory_order_relaxed);

    const Painter painter = ui_painter(ui);
    const Theme theme = current_palette();
    const float level = shared.arp_levels[0].load(std::memory_order_relaxed);
    // The dot's alpha grows with the level: 0.5 gives 87.5 + 80 = 167, and 1.0 reaches exactly
    // 255. The clamp covers louder levels, which would not fit the byte. The base of 80 keeps a
    // quiet but active dot visible.
    const Rgba dot =
        level > LEVEL_DOT_MIN
            ? with_alpha(theme[ACCENT_2],
                         static_cast<std::uint8_t>(std::clamp(level * 175.0f + 80.0f, 0.0f, 255.0f)))
            : theme[PANELS_RAISED];
    painter.draw_list->AddCircleFilled(v2(X + 466, Y + 134), 6.0f, im_color(dot));
    // The text starts at X + 480, so a width of R - X - 490 ends it 10 inside the card's right
    // edge.
    draw_fit_text_owned(painter, X + 480, Y + 134, {0, 1}, arp_status_line(in), STATUS_FONT, theme[TEXT],
                        R - X - 490.0f);
    painter_fit_text(painter, X + 460, Y + 160, {0, 1}, LATENCY_NOTE, CAPTION_FONT, theme[TEXT_DIM]);
}

void vocal_in_meter(const Ui& ui, EditorState& state, float Y, float R) {
    // 230 is METER_W plus a margin of 10, so the bar ends at R - 10, in line with the PLAY IN DAW
    // button above it.
    const ControlRect bar{R - 230, Y + 170, R - 230 + METER_W, Y + 170 + METER_H};
    const float input = state.shared->arp_levels[2].load(std::memory_order_relaxed);
    const float sung = state.shared->arp_levels[1].load(std::memory_order_relaxed);
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(bar.x0, bar.y0), v2(bar.x1, bar.y1), im_color(theme[BACKGROUND_BOTTOM]), 3.0f);
    const float filled = METER_W * arp_meter_share(input);
    // Nothing is filled at zero width. The colour tells sung input from other input, using the
    // same `sung` value that the text gets. The text is drawn after the fill because later draw
    // calls paint on top.
    if (filled > 0.0f)
        dl.AddRectFilled(v2(bar.x0, bar.y0), v2(bar.x0 + filled, bar.y1),
                         im_color(with_alpha(theme[sung > 0.5f ? ACCENT_1 : ACCENT_2], METER_ALPHA)), 3.0f);
    painter_fit_text(painter, bar.x0 + 6, bar.cy(), {0, 1}, arp_meter_text(input, sung), CAPTION_FONT,
                     theme[TEXT]);
    if (hovered(bar)) state.hint = METER_HINT;
}

void feel_card(const Ui& ui, HostSetter& setter, EditorState& state, float X, float Y, float R) {
    float x = X + 60.0f;
    const float knob_w = knob_size(KNOB_SCALE).x;
    for (const KnobItem& k : FEEL_KNOBS) {
        // The knob has to end by R - 8, or it and all after it are left out. This check looks only
        // at the panel's right edge, not at the transport buttons.
        if (x + knob_w > R - 8.0f) break;
        knob_at(ui, setter, state, k.id, k.caption, k.accent, x, Y + 102.0f);
        x += knob_w + KNOB_GAP;
    }
    // In PLAY IN DAW mode the arp runs only while the host plays: PLAY blinks while it waits.
    const bool blink = !on_of(state, "arpfree") && on_of(state, "arp_on") &&
                       state.shared->arp_step.load(std::memory_order_relaxed) < 0;
    transport(ui, setter, state, Y, R, blink);
    // Works out to a panel wider than 580. Below that the status line and the latency note are
    // dropped, while the transport and the meter stay.
    if (R - 120.0f > X + STATUS_MIN_SPAN) status_line(ui, state, X, Y, R, blink);
    vocal_in_meter(ui, state, Y, R);
}

}  // namespace

// [SECTION] Panel

void arp_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area) {
    // Asks for the next frame without delay: the meter, the activity dot and the blinking button
    // change with the sound and the clock, with no mouse or key event to trigger a redraw.
    request_repaint(state, std::chrono::milliseconds(0));
    const float X = area.x0, Y = area.y0, R = area.x1, B = area.y1;
    const Painter painter = ui_painter(ui);
    // Leaves 92 below the STEPS card, but never makes that card shorter than 150 (238 to 388). An
    // area 600 high ends the card at Y + 508; one 400 high would give Y + 308, so Y + 388 is used
    // and the content runs past the area.
    const float steps_bottom = std::max(Y + 388.0f, B - 92.0f);
    // All card backgrounds come before any control, since the draw list paints in call order and a
    // card drawn later would cover the controls on it.
    card(painter, {X, Y, X + 418, Y + 92}, "NOTES", false);
    card(painter, {X + 428, Y, R, Y + 92}, "PLAY", false);
    card(painter, {X, Y + 100, R, Y + 192}, "FEEL", false);
    // Only 34 high with a single row of controls, so its title is centred in the height instead of
    // sitting at the top.
    card(painter, {X, Y + 198, R, Y + 232}, "SHAPE", true);
    card(painter, {X, Y + 238, R, steps_bottom}, "STEPS", false);

    notes_card(ui, setter, state, X, Y);
    play_card(ui, setter, state, X, Y, R);
    feel_card(ui, setter, state, X, Y, R);
    shape_card(ui, setter, state, X, Y, R);
    arp_steps_card(ui, setter, state, {X, Y + 238, R, steps_bottom});
    note_feel_buttons(ui, setter, state, area, steps_bottom);

    // The panel's items are placed by position: the layout gets the whole area as one item.
    ImGui::SetCursorScreenPos(v2(X, Y));
    // The controls moved ImGui's cursor around, so it is set back and one item of the full size is
    // added. Taking the larger of B and steps_bottom makes the item cover a STEPS card that runs
    // past a short area: with B at Y + 300 the item is 388 high.
    ImGui::Dummy(v2(R - X, std::max(B, steps_bottom) - Y));
}

}  // namespace keld
