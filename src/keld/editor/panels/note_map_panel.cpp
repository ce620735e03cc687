/*
 * Draws a one-octave keyboard with its legend and buttons, and turns this frame's clicks into
 * edits. The map is read once at the top; drawing and hit testing use that copy, and clicks are
 * only noted until everything is drawn. Then the edits go through the functions of note_map_edit.
 * The tuner's notes come from atomics in the shared state and only place markers on the keys.
 */
#include "keld/editor/panels/note_map_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/panels/note_map_edit.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/records/note_names.h"

namespace keld {

namespace {

struct StateText {
    const char* legend;
    const char* hover;
    const char* caption;
};
// Indexed directly by a note's state, so the order has to follow the values of NOTE_SNAP, NOTE_OFF
// and NOTE_BYPASS. The legend loop also passes its row number to state_fill as a state.
constexpr std::array<StateText, 3> STATE_TEXTS{{
    {"SNAP \u2014 tune to this note", "Snap", "SNAP"},
    {"OFF \u2014 never land here", "Off", "OFF"},
    {"BYPASS \u2014 leave untouched", "Bypass", "BYP"},
}};

// Seven white keys of 60 run from 210 to 630, leaving 18 before the buttons at 648. Those end at
// 798, which is NOTE_MAP_MIN_WIDTH, so a change here has to be carried over there.
constexpr float KEYS_LEFT = 210.0f;
constexpr float WHITE_W = 60.0f;
constexpr float KEYS_TOP = 10.0f;
constexpr float KEYS_H = 108.0f;
constexpr float BLACK_W = 36.0f;
constexpr float BLACK_H = 0.6f * KEYS_H;
constexpr std::array<std::uint8_t, 7> WHITE_CLASSES{0, 2, 4, 5, 7, 9, 11};
struct BlackKey {
    std::uint8_t pitch_class, slot;
};
// `slot` is the index of the white key to the left of the black one. Slot 2 is left out because no
// black key lies between E and F.
constexpr std::array<BlackKey, 5> BLACK_KEYS{{{1, 0}, {3, 1}, {6, 3}, {8, 4}, {10, 5}}};
constexpr float BUTTONS_LEFT = 648.0f;
constexpr float BUTTON_W = 150.0f;

constexpr Rgba SHADOW{0, 0, 0, 140};
constexpr Rgba BLACK_OUTLINE{0, 0, 0, 200};

// All four channels times f, rounded and clamped.
Rgba times(Rgba c, float f) {
    const auto ch = [f](std::uint8_t v) {
        // Clamped before the cast because brightening can leave the byte range: 240 * 1.15 is 276,
        // which becomes 255 instead of wrapping to 20.
        return static_cast<std::uint8_t>(std::clamp(std::lround(static_cast<float>(v) * f), 0L, 255L));
    };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

Rgba state_fill(const Theme& theme, std::uint8_t s) {
    return s == NOTE_SNAP ? theme[ACCENT_1] : s == NOTE_OFF ? theme[METER_OFF] : theme[HIGHLIGHT];
}

std::string key_hint(std::uint8_t pitch_class, std::uint8_t s) {
    return fmt::format("{}: {} \u00b7 click = cycle Snap > Off > Bypass \u00b7 right-click = Bypass",
                       pitch_class_name(pitch_class), STATE_TEXTS[s].hover);
}

// Centres the key on the border between two white keys: slot 0 spans 252 to 288 around the border
// at 270, measured from the panel's left. The hover test and the drawing both use it, so they
// cannot drift apart.
ControlRect black_rect(float x, float y, std::uint8_t slot) {
    const float left = x + KEYS_LEFT + WHITE_W * static_cast<float>(slot + 1) - BLACK_W / 2;
    return {left, y + KEYS_TOP, left + BLACK_W, y + KEYS_TOP + BLACK_H};
}

struct KeyAction {
    std::uint8_t pitch_class;
    bool secondary;
};

}  // namespace

void note_map_panel(const Ui& ui, HostSetter& setter, EditorState& state) {
    const Theme theme = current_palette();
    const NoteMap map = editor_note_map(state);
    const bool custom = custom_scale_on(state);

    // Both stay empty while the status flag is 0, and each also when its pitch is not finite; an
    // empty one draws no marker. The loads are relaxed and separate, so the two pitches may come
    // from different updates.
    std::optional<std::uint8_t> sung, tuned;
    if (state.shared && state.shared->status_flags[1].load(std::memory_order_relaxed) != 0) {
        sung = pitch_class_of(state.shared->tuner_pitch.load(std::memory_order_relaxed));
        tuned = pitch_class_of(state.shared->tuner_second.load(std::memory_order_relaxed));
    }

    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // The area claims no hover of its own, so the keys and buttons inside it can take the pointer.
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    // The corner is read beforehand because Dummy moves the layout cursor past the panel.
    ImGui::Dummy({width, NOTE_MAP_HEIGHT});
    const float x = corner.x, y = corner.y;
    const ControlRect area{x, y, x + width, y + NOTE_MAP_HEIGHT};
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const auto fill = [&dl](const ControlRect& r, Rgba c, float radius) {
        dl.AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, im_color(c), radius);
    };

    // Background, title and legend.
    fill(area, theme[SCREENS], 10.0f);
    painter_fit_text(painter, x + 12, y + 10, {0, 0}, "NOTE MAP", {FontFamily::Proportional, 10.5f},
                     theme[ACCENT_1]);
    painter_fit_text(painter, x + 12, y + 26, {0, 0}, custom ? "Custom scale" : "From key + scale",
                     {FontFamily::Proportional, 10.0f}, theme[TEXT_DIM]);
    for (std::uint8_t r = 0; r < 3; ++r) {
        const float yr = y + 54 + 18.0f * r;
        fill({x + 12, yr - 5, x + 22, yr + 5}, state_fill(theme, r), 2.0f);
        painter_fit_text(painter, x + 28, yr, {0, 1}, STATE_TEXTS[r].legend,
                         {FontFamily::Proportional, 10.0f}, theme[TEXT_DIM]);
    }

    const ImGuiID panel_id = area_id();
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    // Worked out before the white keys, which are submitted first although they lie underneath.
    // The flag keeps the answer true while a mouse button holds an item active, so a white key
    // does not take over in the middle of a press on a black one.
    const bool black_hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
                               std::ranges::any_of(BLACK_KEYS, [&](const BlackKey& k) {
                                   return black_rect(x, y, k.slot).contains(pointer);
                               });
    // Holds one click at most; if two are seen in a frame, the later one replaces the earlier.
    std::optional<KeyAction> pending;

    // White keys; the black keys above them take the pointer first.
    for (std::size_t i = 0; i < WHITE_CLASSES.size(); ++i) {
        const std::uint8_t pc = WHITE_CLASSES[i];
        const std::uint8_t s = map[pc];
        const float kx = x + KEYS_LEFT + WHITE_W * static_cast<float>(i);
        const ControlRect rect{kx + 1, y + KEYS_TOP, kx + WHITE_W - 1, y + KEYS_TOP + KEYS_H};
        const ImGuiID id = combine_id(combine_id(panel_id, "wkey"), pc);
        // Not even asked while a black key is under the pointer: asking would let it take the press.
        const ControlResponse r = black_hovered ? ControlResponse{.id = id, .rect = rect}
                                                : control_response(id, rect, Sense::Click);
        const Rgba body = r.hovered ? times(state_fill(theme, s), 1.15f) : state_fill(theme, s);
        fill(rect, body, 4.0f);
        dl.AddRect({rect.x0, rect.y0}, {rect.x1, rect.y1}, im_color(theme[EDGES]), 4.0f, 0, 1.0f);
        const Rgba ink = s == NOTE_OFF ? theme[TEXT_DIM] : theme[SCREENS];
        painter_fit_text(painter, rect.cx(), rect.y1 - 26, {1, 1}, pitch_class_name(pc),
                         {FontFamily::Proportional, 12.0f}, ink);
        painter_fit_text(painter, rect.cx(), rect.y1 - 11, {1, 1}, STATE_TEXTS[s].caption,
                         {FontFamily::Proportional, 8.5f}, ink);
        const float my = rect.y1 - 44;
        // A filled dot marks the class tuned to, and a ring marks the sung class only when the two
        // differ: sung 62.3 and tuned 64 put a ring on D and a dot on E.
        if (tuned && *tuned == pc) dl.AddCircleFilled({rect.cx(), my}, 5.0f, im_color(theme[ACCENT_2]));
        if (sung && tuned && *sung != *tuned && *sung == pc)
            dl.AddCircle({rect.cx(), my}, 6.0f, im_color(theme[ACCENT_2]), 0, 1.5f);
        if (r.clicked) pending = KeyAction{pc, false};
        // Tested after the primary click, so it wins if both arrive in one frame.
        if (r.secondary_clicked) pending = KeyAction{pc, true};
        if (r.hovered) state.hint = key_hint(pc, s);
    }

    for (const BlackKey& k : BLACK_KEYS) {
        const std::uint8_t s = map[k.pitch_class];
        const ControlRect rect = black_rect(x, y, k.slot);
        const ControlResponse r =
            control_response(combine_id(combine_id(panel_id, "bkey"), k.pitch_class), rect, Sense::Click);
        // The same shape moved down by 2 and drawn before the body, which leaves only its lower
        // edge showing.
        fill({rect.x0, rect.y0 + 2, rect.x1, rect.y1 + 2}, SHADOW, 3.0f);
        // Darker than a white key in the same state, so the two kinds can be told apart when
        // neighbours both snap.
        Rgba body = s == NOTE_SNAP  ? times(theme[ACCENT_1], 0.75f)
                    : s == NOTE_OFF ? theme[KNOB_CENTER]
                                    : theme[HIGHLIGHT];
        if (r.hovered) body = times(body, 1.2f);
        fill(rect, body, 3.0f);
        dl.AddRect({rect.x0, rect.y0}, {rect.x1, rect.y1}, im_color(BLACK_OUTLINE), 3.0f, 0, 1.0f);
        painter_fit_text(painter, rect.cx(), rect.y1 - 10, {1, 1}, pitch_class_name(k.pitch_class),
                         {FontFamily::Proportional, 9.5f}, s == NOTE_OFF ? theme[TEXT_DIM] : theme[SCREENS]);
        if (tuned && *tuned == k.pitch_class)
            dl.AddCircleFilled({rect.cx(), rect.y0 + 12}, 4.0f, im_color(theme[ACCENT_2]));
        if (r.clicked) pending = KeyAction{k.pitch_class, false};
        if (r.secondary_clicked) pending = KeyAction{k.pitch_class, true};
        if (r.hovered) state.hint = key_hint(k.pitch_class, s);
    }

    const auto button = [&](float top, const char* caption, bool selected) {
        return button_at(ui, {x + BUTTONS_LEFT, y + top, x + BUTTONS_LEFT + BUTTON_W, y + top + 28}, caption,
                         selected, theme[ACCENT_1])
            .clicked;
    };
    const bool all_notes = button(14, "ALL NOTES (CHROMATIC)", false);
    // Lit while the key and scale are already in force; a click then changes nothing, as
    // note_map_back_to_key_scale returns early.
    const bool back = button(48, "BACK TO KEY + SCALE", !custom);
    const bool clear = button(82, "CLEAR BYPASS", false);

    // Each edit stands alone and all run in this frame, in this order.
    if (pending) {
        // Starts from the map read at the top of the frame and changes one class. The whole map is
        // then written, so clicking a key while the key and scale are in force carries the other
        // eleven classes into the custom scale as shown.
        NoteMap edited = map;
        edited[pending->pitch_class] = note_map_after_click(map[pending->pitch_class], pending->secondary);
        apply_custom_note_map(setter, state, edited);
    }
    // The value-initialized map stands for SNAP on each class, which clears both OFF and BYPASS.
    if (all_notes) apply_custom_note_map(setter, state, NoteMap{});
    if (clear) apply_custom_note_map(setter, state, note_map_without_bypass(map));
    if (back) note_map_back_to_key_scale(setter, state);
}

}  // namespace keld
