#pragma once
// The two buttons that change the stored chain-on-preset answer: the SETTINGS page's chain
// question button and the "PRESETS:" button of CHAIN PRESETS. Each reads the answer from its file
// every frame it is drawn. [editor-thread]

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// "CHAIN QUESTION: ON" while asking, else "ASK ME AGAIN: CHAIN" (selected, Accent 1).
void chain_question_button(const Ui& ui, EditorState& state, const ControlRect& rect);
// "PRESETS: " and the answer's caption; a click steps to the next answer.
void chain_on_preset_button(const Ui& ui, EditorState& state, const ControlRect& rect);

}  // namespace keld
