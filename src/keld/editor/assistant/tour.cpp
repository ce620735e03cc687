/*
 * Moves a guided tour through its steps and puts the editor back afterwards. The current step is
 * an optional index in the editor state, empty while no tour runs. Each step's tab action is
 * applied once, the first tab switch saving the user's own tab, and the card's buttons and the
 * keys then move the index or end the tour. Ending restores that tab and closes a settings page
 * the tour itself opened.
 */
#include "keld/editor/assistant/tour.h"

#include <algorithm>

#include "keld/editor/assistant/tour_files.h"
#include "keld/editor/core/control_registry.h"
#include "keld/editor/core/editor_state.h"

namespace keld {

namespace {

// The tour kinds of `TourApplied`.
constexpr std::uint8_t QUICK_KIND = 0, FULL_KIND = 1;

// Grown on every side so that controls sitting on an area's edge still count as inside it.
constexpr float REGION_MARGIN = 2.0f;

// The flag tells the tour's own settings page from one the user opened, which is left alone.
void close_tour_settings(EditorState& state) noexcept {
    if (!state.tour_opened_settings) return;
    state.tour_opened_settings = false;
    state.settings_open = false;
}

}  // namespace

void start_tour(EditorState& state) {
    state.tour = 0;
    state.tour_full = false;
    // MATCH stays open: a capture it runs is its own to stop.
    for (bool EditorState::*page :
         {&EditorState::custom_colors_open, &EditorState::settings_open, &EditorState::presets_open,
          &EditorState::assist_open, &EditorState::history_open, &EditorState::mixer_open,
          &EditorState::perform_open, &EditorState::macros_open, &EditorState::modulation_open,
          &EditorState::mic_modeler_open, &EditorState::quick_view})
        state.*page = false;
}

std::span<const TourStep> tour_steps_of(const EditorState& state) noexcept {
    return state.tour_full ? full_tour_steps() : quick_tour_steps();
}

std::optional<std::size_t> tour_step_index(const EditorState& state) noexcept {
    if (!state.tour) return std::nullopt;
    // Needs a list with at least one step, as the size less one would wrap around for an empty
    // one.
    return std::min<std::size_t>(*state.tour, tour_steps_of(state).size() - 1);
}

void apply_tour_tab_action(EditorState& state) {
    const auto i = tour_step_index(state);
    if (!i) return;
    const TourApplied now{state.tour_full ? FULL_KIND : QUICK_KIND, static_cast<std::uint8_t>(*i)};
    // Without this the step would pull the user back to its tab on every frame.
    if (now == state.tour_applied) return;
    state.tour_applied = now;
    const std::uint8_t action = tour_steps_of(state)[*i].tab_action;
    if (action == TOUR_OPEN_SETTINGS) {
        state.settings_open = true;
        state.tour_opened_settings = true;
        return;
    }
    // A step that doesn't ask for settings closes the page an earlier step opened, even when it
    // keeps the tab.
    close_tour_settings(state);
    if (action >= TOUR_TAB_KEEP) return;
    // Saved at the first switch; later steps must not replace it with a tab the tour itself chose.
    if (state.tab_before_tour == NO_TAB_SAVED) state.tab_before_tour = state.selected_tab;
    state.selected_tab = action;
    state.copy_view.reset();
}

std::optional<ControlRect> tour_spotlight(const TourStep& step, const TourAreas& areas) {
    const TourTarget& t = step.target;
    switch (t.kind) {
        case TourTargetKind::None:
            return std::nullopt;
        case TourTargetKind::Area:
            return tour_area_rect(t.area, areas);
        case TourTargetKind::Controls:
            // No region is given here, so the controls are looked for without an area limit.
            if (const auto found = find_control_rect(t.names(), std::nullopt)) return found;
            return tour_area_rect(TourArea::SectionBody, areas);
        case TourTargetKind::AreaAndControls: {
            const ControlRect a = tour_area_rect(t.area, areas);
            const ControlRect region{a.x0 - REGION_MARGIN, a.y0 - REGION_MARGIN, a.x1 + REGION_MARGIN,
                                     a.y1 + REGION_MARGIN};
            if (const auto found = find_control_rect(t.names(), region)) return found;
            return a;
        }
    }
    return std::nullopt;
}

void apply_tour_outcome(EditorState& state, const TourCardActions& card, const TourKeys& keys) {
    const auto i = tour_step_index(state);
    if (!i) return;
    // The welcome step moves only by its own buttons; Escape ends any step.
    const bool next = card.next || (*i != 0 && keys.next);
    const bool back = card.back || (*i != 0 && keys.back);
    const bool close = card.close || keys.close;
    if (card.choice) {
        state.tour_full = *card.choice == TourChoice::Full;
        state.tour = 1;
        state.tour_applied = TourApplied{};  // step 1's tab action runs on the next frame
    } else if (close) {
        end_tour(state);
    } else if (next) {
        // The end is checked before the jump: on the last step, next ends the tour even if a jump
        // came with it.
        if (*i + 1 >= tour_steps_of(state).size())
            end_tour(state);
        else
            state.tour = card.jump ? *card.jump : static_cast<std::uint8_t>(*i + 1);
    } else if (card.jump) {
        state.tour = *card.jump;
    } else if (back) {
        // Back on the first step stays at 0, where subtracting would wrap around.
        state.tour = static_cast<std::uint8_t>(*i == 0 ? 0 : *i - 1);
    }
}

void end_tour(EditorState& state) {
    state.tour.reset();
    close_tour_settings(state);
    if (state.tab_before_tour != NO_TAB_SAVED) state.selected_tab = state.tab_before_tour;
    // Cleared so that the next tour saves the tab open at that time.
    state.tab_before_tour = NO_TAB_SAVED;
    write_tour_done();
}

}  // namespace keld
