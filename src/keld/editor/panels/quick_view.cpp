// Index
// - [SECTION] Buttons
// - [SECTION] View

#include "keld/editor/panels/quick_view.h"

#include <algorithm>
#include <array>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/key_detect.h"
#include "keld/editor/perform/quick_actions.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/help_texts.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/param_menu.h"
#include "keld/plugin/macro_controls.h"

namespace keld {

namespace {

constexpr FitFont QUICK_TITLE_FONT{FontFamily::Proportional, 20.0f};
constexpr FitFont LINE_FONT{FontFamily::Proportional, 11.5f};
constexpr FitFont SUBTITLE_FONT{FontFamily::Proportional, 10.5f};
constexpr FitFont CONTROLLER_FONT{FontFamily::Proportional, 11.0f};
constexpr float QUICK_KNOB_SCALE = 1.55f;
// Offsets from the view's top: knobs at 56, then 190 for their row and a gap of 16, which puts the
// buttons at 262. The controller lines are placed relative to that row, so changing a value here
// moves them too.
constexpr float KNOB_ROW_TOP = 56.0f, KNOB_ROW_H = 190.0f, ROW_GAP = 16.0f;
constexpr float BUTTON_ROW_H = 34.0f, BUTTON_GAP = 12.0f;
constexpr float ITEM_GAP = 2.0f;
constexpr std::uint8_t BACKGROUND_ALPHA = 235;
// Entry k colours the knob of QUICK_CONTROLS[k], so both tables must keep the same order.
constexpr std::array<ThemeSlot, QUICK_COUNT> KNOB_ACCENTS{ACCENT_1, ACCENT_2, ACCENT_3,
                                                          ACCENT_1, ACCENT_2, HIGHLIGHT};

constexpr std::string_view FULL_HINT = "Back to the full view (every section's controls)";
constexpr std::string_view QUICK_HINT =
    "QUICK view: six big knobs (Tune, Clean, Space, Width, Stack, Arp), AUTO THROW, AUTO KEY and BUILD HOOK "
    "on one "
    "page. Your controller's knobs move them right away.";
constexpr std::string_view AUTO_THROW_HINT =
    "AUTO THROW: the last word of each line goes into an echo, a wash, or both, on the beat. Click to step "
    "Off > "
    "Echo > Wash > Echo + Wash (more in the DELAY tab).";
constexpr std::string_view AUTO_KEY_HINT =
    "AUTO KEY: keeps listening to the beat in ZT KELD's sidechain, sets KEY and SCALE once it's sure, and "
    "follows "
    "key changes. Route the beat into the sidechain first (it listens while this window is open).";
constexpr std::string_view BUILD_HOOK_HINT =
    "BUILD HOOK: turns this sound into a hook stack (wide doubles, a 3rd and 5th, an octave under, echo "
    "throws, "
    "voice chords on the last bar of 4) and saves it as the HOOK scene. Your verse stays in its scene. UNDO "
    "takes "
    "it back.";
constexpr std::string_view LISTEN_HINT =
    "LISTEN & SET: sing for a few seconds and ZT KELD sets the whole chain for your voice";
constexpr std::string_view CONTROLLER_LINE =
    "knobs 1-6 move these six right away (CC 21-26 or 70-75), knobs 7-8 = Macro 1 / 2. Links you make in "
    "MIDI MAP "
    "win.";

// [SECTION] Buttons

// INSTANT LAYOUT and MIDI FEEDBACK: flipped without an undo step; the hint is the parameter's help.
void controller_switch(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect,
                       std::string_view id, std::string_view caption, ThemeSlot color) {
    // Read before the click is handled; the caption and light show the new state from the next
    // frame.
    const bool on = quick_switch_on(state, id);
    const ControlResponse r =
        button_at(ui, rect, fmt::format("{}: {}", caption, on ? "ON" : "OFF"), on, current_palette()[color]);
    param_menu_on_right_click(state, r, id);
    if (r.clicked) flip_quick_switch(setter, state, id, false);
    // If the parameter or its help text isn't found, the current hint is left as it was.
    if (r.hovered)
        if (const auto ref = find_param(state, id))
            if (const auto help = param_help(ref->param->name())) state.hint = *help;
}

// Draws the knob for row k of QUICK_CONTROLS, centred in its column, with the subtitle below.
void knob_column(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t k, float x0, float width,
                 float top) {
    const QuickRow& row = QUICK_CONTROLS[k];
    const auto ref = find_param(state, row.control);
    // A missing parameter leaves its column empty. The others keep their places, since each
    // position is worked out from k and not from the knob before.
    if (!ref) return;
    const ImVec2 size = knob_size(QUICK_KNOB_SCALE);
    // Half the spare width goes on the left: a knob 90 wide in a column of 120 starts 15 in. If
    // the knob is wider than the column, it starts at the column's left edge and doesn't reach
    // into the previous one.
    const float x = x0 + std::max((width - size.x) * 0.5f, 0.0f);
    ImGui::SetCursorScreenPos(v2(x, top));
    knob(ui, setter, state, *ref, row.name, current_palette()[KNOB_ACCENTS[k]], QUICK_KNOB_SCALE);
    // The text is anchored at its centre, so half its font size is added to the gap: 2 + 5.25 puts
    // that centre 7.25 pixels below the knob.
    draw_fit_text(ui_painter(ui), x0 + width * 0.5f, top + size.y + ITEM_GAP + SUBTITLE_FONT.size * 0.5f,
                  {1, 1}, row.subtitle, SUBTITLE_FONT, current_palette()[TEXT_DIM], width - 4.0f);
}

}  // namespace

// Declared outside the unnamed namespace, so it can be placed on other pages as well as in
// quick_view.
void auto_key_button(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const bool on = quick_switch_on(state, "autokey");
    const ControlResponse r =
        button_at(ui, rect, on ? "AUTO KEY: ON" : "AUTO KEY", on, current_palette()[HIGHLIGHT]);
    param_menu_on_right_click(state, r, "autokey");
    if (r.clicked) {
        // The last argument is true here and false in controller_switch, whose flips leave no undo
        // step.
        flip_quick_switch(setter, state, "autokey", true);
        // Runs after the flip, for switching off as well as on, so the detection starts afresh
        // with the new setting.
        auto_key_restart(state);
    }
    // While on, the detector's own status replaces the general hint, but only once it has
    // something to say.
    if (r.hovered)
        state.hint = on && !state.auto_key_status.empty()
                         ? state.auto_key_status + " \u00b7 click to turn AUTO KEY off"
                         : std::string{AUTO_KEY_HINT};
}

// The caption names the view a click leads to, not the one on screen: "FULL" while the quick view
// is shown.
void quick_view_toggle(const Ui& ui, EditorState& state, const ControlRect& rect) {
    const bool shown = state.quick_view;
    const ControlResponse r =
        button_at(ui, rect, shown ? "FULL" : "QUICK", shown, current_palette()[HIGHLIGHT]);
    if (r.clicked) state.quick_view = !shown;
    if (r.hovered) state.hint = shown ? FULL_HINT : QUICK_HINT;
}

// [SECTION] View

void quick_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const float x = rect.x0, y = rect.y0, r = rect.x1;
    // Leaves 18 pixels free on both sides. A view 936 wide has 900 inside, so six knobs get
    // columns of 150.
    const float inner = r - x - 36.0f, c = x + 18.0f;
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1),
                     im_color(with_alpha(theme[PANELS], BACKGROUND_ALPHA)), 12.0f);
    dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(theme[EDGES]), 12.0f, 0, 1.0f);
    draw_glow_text(painter, c, y + 24, {0, 1}, "QUICK", QUICK_TITLE_FONT, theme[TEXT]);
    painter_fit_text(
        painter, x + 104, y + 25, {0, 1},
        "Six big moves for the whole chain \u00b7 50 = your sound as it is \u00b7 a section tab (or FULL "
        "VIEW) goes back",
        LINE_FONT, theme[TEXT_DIM]);

    const ControlResponse full =
        button_at(ui, {r - 120, y + 10, r - 14, y + 38}, "FULL VIEW", false, theme[ACCENT_3]);
    if (full.hovered) state.hint = FULL_HINT;
    // Takes effect from the next frame; the rest of this view is still drawn now.
    if (full.clicked) state.quick_view = false;

    const float column = inner / static_cast<float>(QUICK_COUNT);
    for (std::size_t k = 0; k < QUICK_COUNT; ++k)
        knob_column(ui, setter, state, k, c + column * static_cast<float>(k), column, y + KNOB_ROW_TOP);

    const float row = y + KNOB_ROW_TOP + KNOB_ROW_H + ROW_GAP;
    // Four buttons share the width left by three gaps of 12: (900 - 36) / 4 = 216. They start at
    // 0, 228, 456 and 684 from the left margin, and the last ends exactly at 900.
    const float bw = (inner - 3.0f * BUTTON_GAP) / 4.0f;
    const auto button_rect = [&](int i) {
        const float bx = c + (bw + BUTTON_GAP) * static_cast<float>(i);
        return ControlRect{bx, row, bx + bw, row + BUTTON_ROW_H};
    };
    // Serves both as the index into AUTO_THROW_MODES and as the on / off state, where mode 0
    // leaves the button unlit. It must stay below the table's size.
    const std::size_t mode = auto_throw_mode(state);
    const ControlResponse throw_r =
        button_at(ui, button_rect(0), fmt::format("AUTO THROW: {}", AUTO_THROW_MODES[mode]), mode != 0,
                  theme[ACCENT_2]);
    param_menu_on_right_click(state, throw_r, "athrow");
    if (throw_r.clicked) step_auto_throw(setter, state);
    if (throw_r.hovered) state.hint = AUTO_THROW_HINT;

    auto_key_button(ui, setter, state, button_rect(1));

    const ControlResponse hook = button_at(ui, button_rect(2), "BUILD HOOK", false, theme[HIGHLIGHT]);
    if (hook.clicked) build_hook(setter, state);
    if (hook.hovered) state.hint = BUILD_HOOK_HINT;

    const ControlResponse listen = button_at(ui, button_rect(3), "LISTEN & SET", false, theme[ACCENT_1]);
    if (listen.hovered) state.hint = LISTEN_HINT;
    // Both flags are set together: the quick view gives way in the same click that opens the match
    // panel.
    if (listen.clicked) {
        state.quick_view = false;
        state.match_open = true;
    }

    painter_fit_text(painter, c, row + 54, {0, 1}, "YOUR CONTROLLER", CONTROLLER_FONT, theme[ACCENT_1]);
    painter_fit_text(painter, x + 150, row + 54, {0, 1}, CONTROLLER_LINE, CONTROLLER_FONT, theme[TEXT_DIM]);
    // The two switches are 190 wide with 10 between them, 70 below the top of the button row and
    // so clear of the text line at 54.
    controller_switch(ui, setter, state, {c, row + 70, c + 190, row + 96}, "midiinst", "INSTANT LAYOUT",
                      ACCENT_1);
    controller_switch(ui, setter, state, {c + 200, row + 70, c + 390, row + 96}, "midifb", "MIDI FEEDBACK",
                      ACCENT_3);
}

}  // namespace keld
