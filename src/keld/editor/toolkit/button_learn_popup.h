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
struct SharedState;

inline constexpr float BUTTON_LEARN_POPUP_W = 236.0f, BUTTON_LEARN_POPUP_H = 112.0f;

// The lowest MIDI slot (0..127 controller, 128..255 note) that presses the button, if any.
[[nodiscard]] std::optional<std::size_t> button_binding_slot(const SharedState& shared,
                                                             std::uint32_t learn_id);
// "CC 7" for slot 7, "Note C4" for slot 188 (note 60). [thread-safe]
[[nodiscard]] std::string button_binding_text(std::size_t slot);

// Draws the popup while `state.learn_request` is set, each frame; does nothing otherwise. A click
// on an enabled row, Escape, or (from the frame after the request) a primary press outside the
// popup closes it by clearing the request.
void button_learn_popup(const Ui& ui, EditorState& state);

}  // namespace keld
