#pragma once
// The same-loudness compare's mark of a sound change (a preset load, an A / B switch or blend, a
// section version switch). No Dear ImGui here.

#include "keld/editor/core/editor_state.h"

namespace keld {

// Below this the loudness estimate is silence: no reference is taken from it.
inline constexpr float LEVEL_MATCH_FLOOR = 1e-8f;

// With "lmatch" on: the badge's start becomes now, and the current loudness becomes the shared
// reference unless one is held (above 0) or the current value is silence. Nothing while
// "lmatch" is off or missing. [editor-thread]
void mark_level_match_change(EditorState& state);

}  // namespace keld
