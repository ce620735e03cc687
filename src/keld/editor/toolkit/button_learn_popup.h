#pragma once
// The MIDI-learn popup of a button: opened by a pending learn request, it arms the shared learn
// slot with the button's learn id (or disarms it), unlinks the lowest MIDI slot that presses the
// button, and says that a button can't be modulated.
// [editor-thread], inside an ImGui frame.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

inline constexpr float BUTTON_LEARN_POPUP_W = 236.0f, BUTTON_LEARN_POPUP_H = 112.0f;

// Draws the popup while `state.learn_request` is set, each frame; does nothing otherwise. A click
// on an enabled row, Escape, or (from the frame after the request) a primary press outside the
// popup closes it by clearing the request.
void button_learn_popup(const Ui& ui, EditorState& state);

}  // namespace keld
