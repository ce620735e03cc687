#pragma once
// The running tour on screen: the editor dimmed but for the spotlight, the card with the step's
// title, counter, text, chapter row and buttons, and the keys that move through the tour; and
// the SETTINGS page's TOUR AT START switch. [editor-thread], inside an ImGui frame.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "keld/editor/assistant/tour.h"
#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// What one frame of the card shows.
struct TourCardInputs {
    ControlRect screen;
    std::optional<ControlRect> spotlight;
    bool first = false;  // step 0: the choice of tours and the tour-at-start checkbox
    std::string_view title, text;
    bool full = false;
    std::size_t index = 0;
    std::span<const TourStep> steps;
};

// Draws the overlay, which takes every click and drag outside the card's buttons, and the card;
// reports the card's clicks in `actions`. The checkbox writes the tour-at-start setting itself.
void tour_card(const Ui& ui, const TourCardInputs& in, TourCardActions& actions);

// The running tour's frame: its tab action, spotlight, card, keys and outcome. Nothing while no
// tour runs. Drawn after everything it may point at.
void draw_tour(const Ui& ui, EditorState& state, const ControlRect& screen);

// TOUR AT START: ON (lit in Accent 3) or OFF, as tour_at_start.txt holds; a click flips the file.
void tour_at_start_button(const Ui& ui, EditorState& state, const ControlRect& rect);

}  // namespace keld
