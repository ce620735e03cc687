#pragma once
// The DOUBLER tab's visual panel, DOUBLE VOICES: the doubler as a small stage seen from above
// (the lead at the bottom centre, each double a numbered dot placed by pan, delay and gain and
// wobbling by detune), the DOUBLES / HUMANIZE box whose two drag values change "dbl" and
// "dblrnd" through their own gestures and undo, and a list of the voices. [editor-thread],
// inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

void doubler_visual_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
