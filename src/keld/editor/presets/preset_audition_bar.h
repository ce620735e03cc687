#pragma once
// The TRYING bar across the bottom of the middle area while presets are tried with the header's
// arrows: the preset being tried, KEEP and BACK TO MINE. [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// Draws the bar over `rect` and acts on its buttons; nothing while no snapshot is kept.
void preset_audition_bar(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
