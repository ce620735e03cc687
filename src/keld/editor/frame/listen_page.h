#pragma once
// LISTEN TO YOUR VOICE, the MATCH page's LISTEN & SET tab: step 1 listens to the raw vocal
// (LISTEN / STOP, progress, what was measured), step 2 picks the scene and the start (clean, the
// current sound or a style group) and SET IT UP sets the chain up; a text box shows the status or
// a preview of what SET IT UP would do, and the graph on the right the voice's tone against the
// style's target. What it does lives in listen_page_model.h. [editor-thread], inside an ImGui
// window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// Draws the page into `rect` and handles its input.
void listen_page(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
