#pragma once
// The visual panel of the DYNAMICS tab, following the compressors panel's tab: DYNAMICS (the
// compressors' transfer square, the last 4.1 s of level, compression and de-essing), MULTIBAND,
// VOCAL RIDER, and SMOOTH (what the SMOOTH unit cuts now and has cut recently). Read-only.
// [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// The page of `state.dynamics_page` over `rect`; on SMOOTH it keeps its RECENT DEEPEST curve in
// the editor state under the panel's id and asks for the next frame within 33 ms.
void dynamics_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
