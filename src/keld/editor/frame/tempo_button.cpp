/*
 * Draws a button showing the tempo and, while it is open, a small window beneath it for choosing
 * between the host's tempo and the plugin's own. The open flag lives in the toolkit's memory under
 * an id derived from the button's, so EditorState doesn't carry it between frames. Each frame the
 * button reads that flag, lets a click flip it, draws the popup if it is set, and writes it back
 * at the end. Clicks inside the popup go to the tempo action functions, and hover texts go to
 * state.hint.
 */
#include "keld/editor/frame/tempo_button.h"

#include <array>
#include <string>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/tempo_actions.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/learnable.h"

namespace keld {
namespace {

constexpr std::uint8_t BUTTON_FILL_ALPHA = 22;
constexpr std::uint8_t BUTTON_OUTLINE_ALPHA = 160;
constexpr float BUTTON_ROUNDING = 8.0f;
constexpr float POPUP_ROUNDING = 10.0f;
constexpr float POPUP_SHADOW_DROP = 5.0f;
constexpr Rgba POPUP_SHADOW{0, 0, 0, 150};

constexpr float ROW_GAP = 4.0f;
constexpr float OWN_FIELD_W = 84.0f;
constexpr float TAP_W = 44.0f;
constexpr float FACTOR_W = 36.0f;
constexpr float ROW_BUTTON_H = 26.0f;

constexpr std::string_view DAW_HINT = "Follow your DAW's tempo (and its tempo changes): the default.";
constexpr std::string_view OWN_HINT = "Use ZT KELD's own tempo for every synced effect (set it below).";
constexpr std::string_view TAP_HINT = "Tap in time (3+ taps) to set the plugin tempo; switches TEMPO to OWN.";
// Starts with a space because the button's verb is put in front of it: "Halve" runs on into " the
// plugin tempo ...".
constexpr std::string_view FACTOR_HINT_TAIL =
    " the plugin tempo (half-time / double-time feel); switches TEMPO to OWN.";

struct FactorButton {
    std::string_view caption, verb;
    float factor;
};
constexpr std::array FACTOR_BUTTONS{FactorButton{"\u00BD\u00D7", "Halve", 0.5f},
                                    FactorButton{"2\u00D7", "Double", 2.0f}};

// The accent of the button and the popup: Highlight while the own tempo is in use.
Rgba tempo_accent(const Theme& theme, bool own) noexcept {
    return theme[own ? HIGHLIGHT : ACCENT_1];
}

}  // namespace

void tempo_row(const Ui& ui, HostSetter& setter, EditorState& state, float x, float y) {
    const Theme theme = current_palette();
    // Without this parameter the field is left out, but the buttons keep their places, since their
    // positions are counted from OWN_FIELD_W either way. With x = 0 the field takes 0 to 84, TAP
    // 88 to 132, and the two factor buttons 136 to 172 and 176 to 212.
    if (const auto bpm = state.param_list.find("tmpbpm")) {
        ImGui::SetCursorScreenPos(v2(x, y));
        (void)vertical_drag_value(ui, setter, state, *bpm, OWN_FIELD_W, theme[HIGHLIGHT]);
    }
    float left = x + OWN_FIELD_W + ROW_GAP;
    const ControlRect tap{left, y, left + TAP_W, y + ROW_BUTTON_H};
    const ControlResponse t = button_at(ui, tap, "TAP", false, theme[ACCENT_1]);
    if (t.hovered) state.hint = TAP_HINT;
    // ImGui's clock moves once a frame, so a tap is timed to the frame that handles it, not to the
    // exact moment of the press.
    if (t.clicked) tempo_tap_click(state, setter, ImGui::GetTime());
    left = tap.x1 + ROW_GAP;
    for (const FactorButton& f : FACTOR_BUTTONS) {
        const ControlRect rect{left, y, left + FACTOR_W, y + ROW_BUTTON_H};
        const ControlResponse r = button_at(ui, rect, f.caption, false, theme[ACCENT_1]);
        if (r.hovered) state.hint = fmt::format("{}{}", f.verb, FACTOR_HINT_TAIL);
        if (r.clicked) tempo_factor_click(state, setter, f.factor);
        left = rect.x1 + ROW_GAP;
    }
}

void tempo_popup(const Ui& ui, HostSetter& setter, EditorState& state, float x, float y) {
    const Theme theme = current_palette();
    // Read once before the buttons, so the outline and the lit button show a click on DAW or OWN
    // from the next frame at the earliest.
    const bool own = own_tempo_on(state);
    const Rgba accent = tempo_accent(theme, own);
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // The draw list paints in call order: the shadow first, then the panel over it, which leaves
    // only a strip of shadow showing at the bottom, then the outline.
    dl.AddRectFilled(v2(x, y + POPUP_SHADOW_DROP),
                     v2(x + TEMPO_POPUP_W, y + TEMPO_POPUP_H + POPUP_SHADOW_DROP), im_color(POPUP_SHADOW),
                     POPUP_ROUNDING);
    dl.AddRectFilled(v2(x, y), v2(x + TEMPO_POPUP_W, y + TEMPO_POPUP_H), im_color(theme[PANELS]),
                     POPUP_ROUNDING);
    dl.AddRect(v2(x, y), v2(x + TEMPO_POPUP_W, y + TEMPO_POPUP_H), im_color(accent), POPUP_ROUNDING, 0, 1.5f);
    const Painter painter = ui_painter(ui);
    painter_fit_text(painter, x + 12, y + 14, {0, 1}, "TEMPO", {FontFamily::Proportional, 11.0f},
                     theme[ACCENT_1]);

    const std::string daw_caption = fmt::format("DAW ({:.1f})", host_tempo(state));
    // This button is lit by !own and the next by own, so exactly one of the two is lit.
    const ControlResponse daw =
        button_at(ui, {x + 8, y + 26, x + 132, y + 50}, daw_caption, !own, theme[ACCENT_1]);
    if (daw.hovered) state.hint = DAW_HINT;
    if (daw.clicked) tempo_daw_click(state, setter);
    const ControlResponse own_button =
        button_at(ui, {x + 140, y + 26, x + 264, y + 50}, "OWN", own, theme[HIGHLIGHT]);
    if (own_button.hovered) state.hint = OWN_HINT;
    if (own_button.clicked) tempo_own_click(state, setter);

    tempo_row(ui, setter, state, x + 8, y + 58);

    const FitFont note{FontFamily::Proportional, 9.5f};
    painter_fit_text(painter, x + 12, y + 104, {0, 1},
                     "Pitch Edit and Word FX always follow your DAW's song.", note, theme[TEXT_DIM]);
    painter_fit_text(painter, x + 12, y + 118, {0, 1},
                     "Saved with your project, kept when you change presets.", note, theme[TEXT_DIM]);
}

void tempo_button(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const ImGuiID id = combine_id(area_id(), "tempo");
    const ImGuiID popup_id = combine_id(id, "popup");
    ImGuiStorage& memory = toolkit_memory();
    bool open = memory.GetBool(popup_id, false);

    const ControlResponse r = learnable_control(ui, control_response(id, rect, Sense::Click), "Menu");
    const Theme theme = current_palette();
    const Rgba accent = tempo_accent(theme, own_tempo_on(state));
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // The condition reads as (hovered or open), since || binds tighter than ?:, so the button
    // keeps its hover fill while the popup is open.
    const Rgba fill = r.hovered || open ? theme[HOVER] : with_alpha(accent, BUTTON_FILL_ALPHA);
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(fill), BUTTON_ROUNDING);
    dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(with_alpha(accent, BUTTON_OUTLINE_ALPHA)),
               BUTTON_ROUNDING, 0, 1.0f);
    painter_fit_text_owned(ui_painter(ui), rect.cx(), rect.cy(), {1, 1}, tempo_button_caption(state),
                           {FontFamily::Proportional, 10.0f}, accent);
    if (r.hovered) state.hint = tempo_button_hint(state);
    // Flipped before the test below, so the popup appears, or is gone, in the same frame as the
    // click.
    if (r.clicked) open = !open;

    if (open) {
        const float x = rect.x0, y = rect.y1 + TEMPO_POPUP_DROP;
        const ControlRect area{x, y, x + TEMPO_POPUP_W, y + TEMPO_POPUP_H};
        // Position and size are set anew each frame, so the popup stays under the button when the
        // layout moves.
        ImGui::SetNextWindowPos(v2(x, y));
        ImGui::SetNextWindowSize(v2(TEMPO_POPUP_W, TEMPO_POPUP_H));
        // No background, because tempo_popup paints its own rounded panel and shadow. No focus on
        // appearing, so opening the popup doesn't take the focus from the window that has it.
        constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                           ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
        // The id in the name gives buttons with different ids separate popup windows.
        const std::string name = fmt::format("##tempo{:08x}", popup_id);
        if (ImGui::Begin(name.c_str(), nullptr, FLAGS)) {
            ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
            // The shadow reaches below the window's own rectangle.
            ImGui::GetWindowDrawList()->PushClipRect(v2(area.x0, area.y0),
                                                     v2(area.x1, area.y1 + POPUP_SHADOW_DROP), false);
            tempo_popup(ui, setter, state, x, y);
            ImGui::GetWindowDrawList()->PopClipRect();
        }
        // ImGui wants End after each Begin, also when Begin returned false, so it stands outside
        // the if.
        ImGui::End();
        // A press on the button itself is left to its click, which closes the popup.
        const ImVec2 pointer = ImGui::GetIO().MousePos;
        // When the mouse is unavailable, ImGui reports a position far outside both rectangles,
        // which would count as an outside press without the validity test.
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !r.clicked && ImGui::IsMousePosValid(&pointer) &&
            !area.contains(pointer) && !rect.contains(pointer))
            open = false;
    }
    // Written last, so that both the click's flip and the close on an outside press reach the next
    // frame.
    memory.SetBool(popup_id, open);
}

}  // namespace keld
