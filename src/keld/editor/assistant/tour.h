#pragma once
// The guided tour's rules, without drawing: starting a tour, the tab or page a step opens (once
// per step), the step's spotlight, and what the card's buttons and the keys do with the step.
// All tour state lives in the `EditorState`. [editor-thread] for everything below.

#include <cstdint>
#include <optional>
#include <span>

#include "keld/editor/assistant/tour_steps.h"
#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// Starts the tour on its welcome step (the quick tour's, which offers both tours) and closes the
// pages and windows that would hide the full view.
void start_tour(EditorState& state);

// The running tour's steps and its current step index (clamped to the last step); none while no
// tour runs.
[[nodiscard]] std::span<const TourStep> tour_steps_of(const EditorState& state) noexcept;
[[nodiscard]] std::optional<std::size_t> tour_step_index(const EditorState& state) noexcept;

// Runs the current step's tab action when the step (or the tour) changed since it last ran.
void apply_tour_tab_action(EditorState& state);

// The current step's spotlight over this frame's controls and the recorded areas: a Controls step
// whose controls are not on screen lights the section body, an area-and-controls step its area.
[[nodiscard]] std::optional<ControlRect> tour_spotlight(const TourStep& step, const TourAreas& areas);

// What the card reported in one frame.
enum class TourChoice : std::uint8_t { Quick, Full };
struct TourCardActions {
    std::optional<TourChoice> choice;
    std::optional<std::uint8_t> jump;  // a chapter's first step
    bool close = false, next = false, back = false;
};
// The tour keys pressed this frame: Right or Enter, Left, Escape.
struct TourKeys {
    bool next = false, back = false, close = false;
};

// Applies one frame's card actions and keys to the running tour: the first of choice, close,
// next (to the jump when one came in the same frame), jump, back that applies.
void apply_tour_outcome(EditorState& state, const TourCardActions& card, const TourKeys& keys);

// Ends the tour: the tab open before it comes back, a SETTINGS page it opened closes, and
// "tour_done" holding "1" is written to the user folder (a failure is ignored).
void end_tour(EditorState& state);

}  // namespace keld
