/*
 * Draws the RANDOMIZE button and, while the state's open flag is set, its menu, then carries out
 * what was picked. The rectangle helpers derive everything from the page: page to button, button
 * to menu, menu to genre row. In a frame the click first toggles the flag, the menu body then
 * records a choice and writes hover text, and only after its window is done does the choice run.
 * The open flag is the one thing kept here between frames; the choice starts as none each frame.
 */
#include "keld/editor/presets/randomize_menu.h"

#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/presets/randomize_action.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/floating_window.h"
#include "keld/editor/toolkit/pickers.h"

namespace keld {

namespace {

// BUTTON_RIGHT runs from the page's right edge to the button's left edge, so 120 - 104 leaves 16
// free at the right.
constexpr float BUTTON_RIGHT = 120.0f, BUTTON_TOP = 47.0f, BUTTON_W = 104.0f, BUTTON_H = 26.0f;
constexpr float MENU_GAP = 4.0f;
constexpr float RADIUS = 10.0f, OUTLINE = 1.5f, SHADOW_DROP = 5.0f;
constexpr std::uint8_t SHADOW_ALPHA = 150;
constexpr float INSET = 8.0f, NUDGE_TOP = 8.0f, NUDGE_BOTTOM = 32.0f;
constexpr float CAPTION_LEFT = 12.0f, CAPTION_TOP = 46.0f;
constexpr FitFont CAPTION_FONT{FontFamily::Proportional, 10.5f};
constexpr float GENRE_TOP = 58.0f, GENRE_PITCH = 24.0f, GENRE_H = 21.0f;

constexpr std::string_view BUTTON_HINT =
    "Random ideas: nudge the current sound, or build a brand-new chain for a genre (locked sections are "
    "kept). UNDO goes back.";
constexpr std::string_view NUDGE_HINT = "Small random changes to the sound you have now";

}  // namespace

ControlRect randomize_button_rect(const ControlRect& page) noexcept {
    const float x = page.x1 - BUTTON_RIGHT, y = page.y0 + BUTTON_TOP;
    return {x, y, x + BUTTON_W, y + BUTTON_H};
}

// With the button's bottom at 73 and the screen's at 400, the menu starts at 77 and is 323 high. A
// screen bottom above the menu's top gives height 0, never a negative one.
ControlRect randomize_menu_rect(const ControlRect& button, float screen_bottom) noexcept {
    const float y = button.y1 + MENU_GAP;
    return {button.x1 - RANDOMIZE_MENU_W, y, button.x1,
            y + std::clamp(screen_bottom - y, 0.0f, RANDOMIZE_MENU_MAX_H)};
}

// The pitch is fixed and does not follow a shortened menu. Row 0 covers y + 58 to y + 79, and row
// 16 covers y + 442 to y + 463.
ControlRect randomize_genre_rect(float x, float y, float w, std::size_t k) noexcept {
    const float top = y + GENRE_TOP + GENRE_PITCH * static_cast<float>(k);
    return {x + INSET, top, x + w - INSET, top + GENRE_H};
}

// `k` is an unchecked index: callers keep it below GENRE_COUNT, as the menu's loop does.
std::string randomize_genre_hint(std::size_t k) {
    const GenreRecipe& r = GENRE_RECIPES[k];
    return fmt::format(
        "New {} chain: {} Built from {} {} presets, section by section, with small random changes.", r.genre,
        r.blurb, r.presets.size(), r.genre);
}

void randomize_menu(const Ui& ui, const ControlRect& area, std::string& hint, RandomizeChoice& choice) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // The shadow goes first because a draw list paints in order, and the panel must cover all but
    // its lower edge.
    dl.AddRectFilled(v2(area.x0, area.y0 + SHADOW_DROP), v2(area.x1, area.y1 + SHADOW_DROP),
                     im_color(Rgba{0, 0, 0, SHADOW_ALPHA}), RADIUS);
    dl.AddRectFilled(v2(area.x0, area.y0), v2(area.x1, area.y1), im_color(theme[PANELS_RAISED]), RADIUS);
    dl.AddRect(v2(area.x0, area.y0), v2(area.x1, area.y1), im_color(theme[EDGES]), RADIUS, 0, OUTLINE);

    const float x = area.x0, y = area.y0, w = area.width();
    const ControlResponse nudge = button_at(ui, {x + INSET, y + NUDGE_TOP, x + w - INSET, y + NUDGE_BOTTOM},
                                            "NUDGE THIS SOUND", false, {});
    if (nudge.hovered) hint = NUDGE_HINT;
    if (nudge.clicked) choice = {RandomizeChoice::nudge, 0};
    painter_fit_text(ui_painter(ui), x + CAPTION_LEFT, y + CAPTION_TOP, {0, 1}, "NEW CHAIN FOR A GENRE",
                     CAPTION_FONT, theme[TEXT_DIM]);
    for (std::size_t k = 0; k < GENRE_COUNT; ++k) {
        const ControlResponse r =
            button_at(ui, randomize_genre_rect(x, y, w, k), GENRE_RECIPES[k].genre, false, {});
        if (r.hovered) hint = randomize_genre_hint(k);
        // The first choice of the frame stands: a nudge taken above or an earlier genre is not
        // overwritten.
        if (r.clicked && choice.kind == RandomizeChoice::none) choice = {RandomizeChoice::genre, k};
    }
}

void randomize_control(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& page) {
    const ControlRect button = randomize_button_rect(page);
    const ControlResponse r = dropdown_button(ui, button, "RANDOMIZE", state.randomize_open);
    if (r.hovered) state.hint = BUTTON_HINT;
    if (r.clicked) state.randomize_open = !state.randomize_open;
    // Tested after the toggle, so the menu appears or goes in the same frame as the click.
    if (!state.randomize_open) return;

    const ControlRect menu = randomize_menu_rect(button, ImGui::GetIO().DisplaySize.y);
    RandomizeChoice choice;
    // The window reaches SHADOW_DROP below the menu to leave room for the shadow.
    floating_window("randmenu", {menu.x0, menu.y0, menu.x1, menu.y1 + SHADOW_DROP},
                    [&] { randomize_menu(ui, menu, state.hint, choice); });
    if (choice.kind == RandomizeChoice::nudge) randomize_nudge(state, setter);
    if (choice.kind == RandomizeChoice::genre) randomize_genre_chain(state, setter, choice.row);

    // A press on the button is left to its click, which toggles.
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    const bool pressed =
        ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    // Were the menu closed by a press on its own button, a click reported later, on release, would
    // find it closed and open it again.
    if (choice.kind != RandomizeChoice::none ||
        (pressed && !r.clicked && !menu.contains(pointer) && !button.contains(pointer)))
        state.randomize_open = false;
}

}  // namespace keld
