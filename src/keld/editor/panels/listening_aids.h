#pragma once
// The band solo buttons and the HOLD = BYPASS button the IMAGER tab and the MULTIBAND panel
// share. Both are listening aids, not parameters: they write bytes of the shared state the audio
// thread reads at its next block, record no undo step, are not saved and do not print (see
// hold_bits.h for their release). [editor-thread], inside an ImGui window.

#include <atomic>
#include <cstdint>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/editor/panels/hold_bits.h"

namespace keld {

struct EditorState;

// SOLO LOW / MID / HIGH across `rect`: a click solos its band (1..3 in `solo`), a second click
// on the soloed band solos none.
void band_solo_buttons(const Ui& ui, EditorState& state, std::atomic<std::uint8_t>& solo,
                       const ControlRect& rect, std::string_view id_text);
// HOLD = BYPASS over `rect`: the bit is set in the shared hold mask while the pointer pressed on
// it stays down (also off the button), and cleared on the first frame it is not.
void hold_to_bypass_button(const Ui& ui, EditorState& state, std::uint8_t bit, const ControlRect& rect,
                           std::string_view name);

}  // namespace keld
