#pragma once
// The pitch editor's tools on the roll: what a press, click, drag or release of the selected
// tool does to the selection, the view and the cells, once per frame. Each change of cells goes
// after one undo snapshot and marks the lists to store at the frame's end.
// [editor-thread], inside an ImGui window.

#include <optional>
#include <string>
#include <utility>

#include "keld/editor/core/control_response.h"
#include "keld/editor/pitchedit/pitch_roll.h"

namespace keld {

struct KeldParams;

// The lists the frame's gestures changed, stored at the frame's end in this order.
struct DirtyLists {
    bool edits = false;
    bool gains = false;
    bool cuts = false;
};

struct ToolFrame {
    PitchEditorState& pe;
    KeldParams& params;
    PitchEditBuffers& cells;
    const RollFrame& roll;
    std::string& hint;
    DirtyLists& dirty;
    // Set by a Listen click on a note: its first beat and the beat after its last step.
    std::optional<std::pair<float, float>> listen = std::nullopt;
};

// The pointer over the roll this frame, in points and as a step and a note.
struct RollPointer {
    float x = 0.0f, y = 0.0f;
    float press_x = 0.0f, press_y = 0.0f;  // where the primary button went down
    bool shift = false;
};

// The selected tool's reaction to the roll's response this frame (Hand and the middle button
// pan instead, in the panel).
void roll_tool_input(ToolFrame& f, const ControlResponse& r, const RollPointer& p);

// Ends the move and volume drags, the box selection and a tool drag, marking what they changed;
// called when no button is down any more.
void end_roll_drags(ToolFrame& f);

// The box selection's rectangle while one runs, and the notes it meets added to the selection.
void box_select(ToolFrame& f, const RollPointer& p, const Painter& painter, const Theme& theme);

}  // namespace keld
