#pragma once
// The SAFE switch of the tab bar: a panic button that bypasses every section copy, parallel stage
// and section option at once, and brings them back with a second click. It changes no parameter
// and records no undo step: it only flips the SAFE cell the audio thread reads at every block.
// [editor-thread], inside an ImGui window.

#include <atomic>
#include <cstdint>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

inline constexpr std::string_view SAFE_ON_TOAST =
    "SAFE on: copies, parallel stages and section options are bypassed.";
inline constexpr std::string_view SAFE_OFF_TOAST = "SAFE off: copies and options are back.";

// Draws the switch of the SAFE cell `safe` (non-zero: on) over `rect` and handles its click; the
// toast of a click is posted as an assistant line. While on it pulses and asks for the next frame
// at once.
void safe_button(const Ui& ui, EditorState& state, std::atomic<std::uint8_t>& safe, const ControlRect& rect);

}  // namespace keld
