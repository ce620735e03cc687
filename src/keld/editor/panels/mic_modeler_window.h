#pragma once
// The MIC MODELER window: floats over the editor beside the INPUT panel while its open flag is
// set. RECORDED WITH and SOUND LIKE pickers, MORPH and DISTANCE, the response plot of the
// change, tips for the recorded-with mic and a note on what the model can and cannot do.
// [editor-thread], inside the main frame.

#include "keld/editor/core/editor_state.h"

namespace keld {

// The window, when open, placed by `anchor` (the INPUT panel) within `screen` (the editor's
// area); closes on CLOSE, or on Escape while no widget has the keyboard. Call after the pages.
void open_mic_modeler(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& anchor,
                      const ControlRect& screen);

// The window's body over `window`; true when CLOSE was clicked.
bool mic_modeler_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& window);

}  // namespace keld
