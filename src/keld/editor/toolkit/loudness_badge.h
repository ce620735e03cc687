#pragma once
// The same-loudness badge of the OUTPUT panel: while a preset change plays level-matched (the
// "Level-Matched Bypass" switch is on and a reference is held) it shows how many dB the matched
// playback differs from the real level, for 30 s at most; a click ends the compensation at once.
// [editor-thread], inside an ImGui window.

#include <chrono>
#include <string>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/editor_state.h"
#include "keld/records/level_match_cells.h"

namespace keld {

inline constexpr std::chrono::seconds LEVEL_MATCH_SHOWN{30};
// The countdown moves at least this often while nothing else repaints.
inline constexpr std::chrono::milliseconds BADGE_REPAINT{200};

// The offset of a level-match gain ratio in dB; ratios below 0.0001 (and NaN) count as 0.0001.
[[nodiscard]] float level_match_offset_db(float gain) noexcept;
// "SAME LOUDNESS +2.5 dB".
[[nodiscard]] std::string level_match_badge_text(float offset_db);
// The hover line for an offset and the seconds left.
[[nodiscard]] std::string level_match_hint(float offset_db, double remaining_s);

// Draws and handles the badge of the compare `cells` over `rect` at the time `now`. When it is not
// active (no reference, "lmatch" off, no start time or more than 30 s since it) it ends the
// compensation (reference 0, start time cleared) and draws nothing.
void compare_loudness_badge(const Ui& ui, EditorState& state, LevelMatchCells& cells, const ControlRect& rect,
                            EditorState::Clock::time_point now = EditorState::Clock::now());

}  // namespace keld
