#pragma once
// The DELAY and REVERB tabs' visual panels, drawn from the settings with a live strip from the
// frame history: the echo line (the voice, its echoes with ping-pong, the taps) and REVERB TAILS
// (each layer's decay and their sum). Read-only. [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

void delay_visual_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);
void reverb_visual_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
