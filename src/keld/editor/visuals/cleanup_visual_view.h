#pragma once
// The visual panel of the CLEANUP tab: on the left the RESTORE box, which shows and sets the noise
// and room removers (their buttons change parameters through host gestures, without undo steps;
// its knobs are the shared knobs); on the right the CLEANUP card, the last 4 seconds of the gate,
// the breath softening and the click removal with their counts. [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

void cleanup_visual_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
