#pragma once
// The GRAPH EDITOR's step-sequencer editor: the title, pattern chips with RANDOMIZE and the two
// shifts, the step canvas (draw by click or drag, double-click full / empty, right-click empty)
// with the playing step and the glide line, STEPS, EACH STEP, GLIDE, SNAP and the footer. Edits
// the page's working configuration in place. [editor-thread], inside an ImGui window.

#include <cstdint>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
struct ModConfig;

// Sequencer `seq` (0..7) in the main area `area`; nothing for a sequencer the configuration
// lacks.
void step_seq_editor(const Ui& ui, EditorState& state, const ControlRect& area, ModConfig& work,
                     std::uint8_t seq);

}  // namespace keld
