#pragma once
// The body of every editor frame, drawn over the whole window: the frame start (text fitting,
// the shared frame counter, the copy-view flags, the hint line and hover card), the background,
// the header, the middle area (a page or the full view), the services that follow the pages, the
// footer line and the overlays.

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/editor_state.h"

namespace keld {

// Lines of the background's horizontal rule pattern, crowding towards the bottom edge.
inline constexpr int BACKGROUND_LINE_COUNT = 14;

// [editor-thread, inside the central panel's window, which covers the editor window]
void main_frame(const Ui& ui, HostSetter& setter, EditorState& state);

}  // namespace keld
