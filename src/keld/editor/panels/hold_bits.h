#pragma once
// The frame's part in the listening aids (band solos and HOLD = BYPASS bits in the shared state):
// when the window opens every aid is cleared, and at the start of each frame a hold whose button
// was not drawn in the last frame is released, so that a listening aid never outlives its button.
// [editor-thread]

#include <cstdint>

namespace keld {

struct EditorState;

inline constexpr std::uint8_t MULTIBAND_HOLD_BIT = 1;
inline constexpr std::uint8_t IMAGER_HOLD_BIT = 2;

// At the start of a frame: clears the hold bits whose button was not drawn in the last frame.
void release_undrawn_holds(EditorState& state) noexcept;
// When the window opens: no band soloed and nothing held.
void clear_listening_aids(EditorState& state) noexcept;

}  // namespace keld
