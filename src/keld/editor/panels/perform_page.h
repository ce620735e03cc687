#pragma once
// The PERFORM page: the MORPH pad over the four scenes with its blend read-out, SCENE GLIDE and
// MOTION row (shape, rate, size, presets, path recording), and the eight FX pads played by hand
// with their mode, ALL OFF, EDIT PADS and the kit pickers. Drawn by the main frame while the
// PERFORM flag is set. [editor-thread], inside the main frame's window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// The whole page over `rect`, for one frame.
void perform_page(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
