#pragma once
// The GRAPH EDITOR's curve editor: the wave of an LFO or the response curve of a routing as a
// list of points on a canvas, with preset chips, point and bend editing, freehand DRAW, the snap
// grid, number boxes for the selected point, the live marker and the footer. The working points
// are built from `work` at the start of every frame and written back at its end only when they
// changed (an LFO then becomes Custom). [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"
#include "keld/modulation/graph_selection.h"

namespace keld {

struct EditorState;
struct ModConfig;

// The LFO or routing `selection` names, in `area`. A routing without its route shows the
// straight curve and writes nothing; a sequencer selection draws nothing.
void curve_graph_editor(const Ui& ui, EditorState& state, const ControlRect& area, ModConfig& work,
                        const GraphSelection& selection);

}  // namespace keld
