#pragma once
// The MIDI decoration every learnable parameter control carries, called right after the control's
// response exists and before it handles its own gestures: it lists the control for the MIDI MAP
// overlay, turns a right-click into the control's menu (or cancels an armed learn of its
// parameter), pulses while its learn is armed and tags it with the slot that moves it.
// [editor-thread], inside an ImGui window.

#include <cstddef>
#include <cstdint>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct EditorState;

// Parameter controls listed for the overlay per frame.
inline constexpr std::size_t LEARNABLE_CONTROLS_MAX = 512;
inline constexpr Rgba MIDI_LINKED_GREEN{64, 224, 120, 255};
inline constexpr Rgba MIDI_UNLINKED_BLUE{80, 150, 255, 255};

// The learn pulse: (0.5 sin(6 t) + 0.5) x scale as an alpha, t the input clock in seconds.
[[nodiscard]] std::uint8_t midi_learn_pulse_alpha(float scale) noexcept;

// Nothing for a parameter the editor's list lacks. While MIDI MAP is open, the control's
// rectangle clipped to what is shown (more than 4 points each way) is listed, up to
// LEARNABLE_CONTROLS_MAX. A secondary click (or long touch) cancels an armed learn of this
// parameter, else asks for its context menu. Armed: a pulsing outline, "MIDI…" and the learn
// hint, with a repaint; bound: the slot's compact name in green at the top left.
void midi_learn_button(const Ui& ui, EditorState& state, const ParamRef& param,
                       const ControlResponse& response, const ControlRect& rect);

}  // namespace keld
