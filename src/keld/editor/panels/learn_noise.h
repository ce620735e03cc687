#pragma once
// LEARN NOISE: listens to the room for 3 seconds and sets the gate threshold 8 dB above the
// measured noise (within -79 .. -20 dB), switching CLEANUP on. A second click cancels. The
// capture lives in the editor state: a capture left by a tab switch or a closed window finishes
// the next time the button is drawn, with the frames it summed.
// [editor-thread]

#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr double LEARN_NOISE_SECONDS = 3.0;
inline constexpr std::string_view LEARN_NOISE_HINT =
    "Learn Noise: click, stay silent for 3 seconds, and the gate threshold is set just above your room "
    "noise. Click again to cancel.";

// The button's caption at time `now` (s): "QUIET... 3" counting down while a capture runs.
[[nodiscard]] std::string learn_noise_label(const EditorState& state, double now);
// One frame of the procedure at `now` (s), after a click or without one. No Dear ImGui.
void learn_noise_step(HostSetter& setter, EditorState& state, double now, bool clicked);
// A 124 x 26 button at the layout's cursor that runs one frame of the procedure on the toolkit's
// input clock. Inside an ImGui window.
void learn_noise_button(const Ui& ui, HostSetter& setter, EditorState& state);

}  // namespace keld
