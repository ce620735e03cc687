#pragma once
// The header across the top of the window: the animated mark, the product name, the preset box
// (category, name, marquee, the browser toggle), MIDI MAP, the settings gear, UNDO, REDO and
// BYPASS. The page flags it toggles take effect in the same frame: the pages are drawn after it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/frame/header_layout.h"

namespace keld {

// [SECTION] Without drawing [thread-safe]

// The category label of the preset box: the factory preset's category in capitals (the name's
// trailing "*" marks are ignored), "USER" for any other name.
[[nodiscard]] std::string preset_category_label(std::string_view preset_name);

// A name wider than its slot scrolls: it rests 2 s, then moves left at 22 points per second until
// its second copy, `gap` = width + 48 further right, stands where the first began.
inline constexpr float MARQUEE_GAP = 48.0f;
inline constexpr float MARQUEE_SPEED = 22.0f;  // points per second
inline constexpr double MARQUEE_REST_S = 2.0;
// How far the first copy has moved left at input time `time` (s): 0 .. width + 48.
[[nodiscard]] float marquee_offset(float name_width, double time) noexcept;

// The step UNDO returns to: one before the current step (the live state counts as the step after
// the newest); none at the oldest step.
[[nodiscard]] std::optional<std::size_t> undo_target(const UndoHistory& history) noexcept;
// The step REDO goes to: one after the current step, only after an undo; none at the live state.
[[nodiscard]] std::optional<std::size_t> redo_target(const UndoHistory& history) noexcept;

// [SECTION] Drawing [editor-thread, inside the main frame's window]

// Draws the header and acts on its clicks. `window` is the main frame's rectangle.
void draw_header(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& window,
                 const HeaderLayout& layout);

}  // namespace keld
