#pragma once
// KEEP YOUR CHAIN?, drawn: the floating question shown after a preset load while the user's chain
// has its own order, copies or options, with its "Don't ask me again" tick and its two answers.
// What an answer does is in chain_question.h. [editor-thread], inside an ImGui frame.

#include <optional>

#include "keld/editor/core/control_response.h"
#include "keld/editor/presets/chain_question.h"

namespace keld {

inline constexpr float KEEP_CHAIN_PANEL_WIDTH = 440.0f;
inline constexpr float KEEP_CHAIN_PANEL_HEIGHT = 196.0f;

// The question's panel, KEEP_CHAIN_PANEL_WIDTH x KEEP_CHAIN_PANEL_HEIGHT centred on (cx, cy), in
// the current window: the title, the text, the "Don't ask me again" row (read and flipped
// through `never`) and the buttons KEEP MY CHAIN and STANDARD CHAIN. The button pressed this
// frame, if any.
std::optional<ChainChoice> keep_chain_dialog(const Ui& ui, float cx, float cy, const ChainQuestion& question,
                                             bool& never);

// While a question is pending: the panel in front of everything, centred on (cx, cy); a button or
// Escape (which keeps the chain) answers it. Nothing otherwise.
void keep_chain_question(const Ui& ui, EditorState& state, float cx, float cy);

}  // namespace keld
