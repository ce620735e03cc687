#pragma once
// KEEP YOUR CHAIN?, drawn: the floating question shown after a preset load while the user's chain
// has its own order, copies or options, with its "Don't ask me again" tick and its two answers.
// What an answer does is in chain_question.h. [editor-thread], inside an ImGui frame.

#include <optional>

#include "keld/editor/core/control_response.h"
#include "keld/editor/presets/chain_question.h"

namespace keld {

inline constexpr float KEEP_CHAIN_PANEL_WIDTH = 440.0f;

// The question's body in the current window from (x, y): the title, the text, the tick (read
// and written through `never`) and the buttons KEEP MY CHAIN and STANDARD CHAIN. The button
// pressed this frame, if any. Returns the body's height in `height`.
std::optional<ChainChoice> keep_chain_dialog(const Ui& ui, float x, float y, const ChainQuestion& question,
                                             bool& never, float& height);

// While a question is pending: the panel in front of everything with its top-left corner at
// (x, y); a button or Escape (which keeps the chain) answers it. Nothing otherwise.
void keep_chain_question(const Ui& ui, EditorState& state, float x, float y);

}  // namespace keld
