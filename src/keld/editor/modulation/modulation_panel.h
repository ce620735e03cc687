#pragma once
// The MODULATION page: title, CLOSE, the four tabs and their content over a working copy of
// "mod-cfg" read once per frame and written back once, only when it changed. A graph request a
// tab leaves is served by the main frame after the pages. [editor-thread],
// inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// The page in `rect`.
void modulation_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
