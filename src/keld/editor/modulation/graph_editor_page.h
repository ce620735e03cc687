#pragma once
// The MODULATION page's GRAPH EDITOR tab: a sidebar picking one of the 16 LFO waves, the 8 step
// sequencers or the response curve of a routing (KNOB CURVES, grouped by section), and the
// editor of the picked item to its right. Edits the page's working configuration in place; the
// page writes it back. [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
struct ModConfig;

// The tab in `rect`. A routing whose route has gone falls back to LFO 1 first.
void graph_editor_page(const Ui& ui, EditorState& state, const ControlRect& rect, ModConfig& work);

}  // namespace keld
