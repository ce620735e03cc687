#pragma once
// The body of every editor frame, drawn over the whole window. For now it starts the frame
// (the shared frame counter, the copy-view flags, the hint line) and paints the background.

#include "keld/editor/frame/editor_state.h"
#include "keld/editor/toolkit/param_ref.h"

namespace keld {

// Lines of the background's horizontal rule pattern, crowding towards the bottom edge.
inline constexpr int BACKGROUND_LINE_COUNT = 14;

void main_frame(HostSetter& setter, EditorState& state);

}  // namespace keld
