#pragma once
// The MATCH page's BEAT POCKET tab: what the pocket does, its switch, whether a beat reaches the
// sidechain (with the routing hint while none does), the Amount and Max Lift knobs and the six
// clarity bands with the beat's cover and the lift on the vocal. [editor-thread], inside an ImGui
// window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// Draws the tab into the body rectangle `rect`.
void beat_pocket_tab(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
