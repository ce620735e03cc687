#pragma once
// The INPUT panel at the start of the chain: the Gain knob, AUTO GAIN, the MIC button that shows
// the mic modeler's choice and opens its window, the MACROS row, and the input peak meter with
// the capture target (peaks between -12 and -6 dBFS).
// [editor-thread], inside an ImGui window, unless marked.

#include <string>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// [SECTION] Without drawing [thread-safe]

// The MIC button's caption from the plain values of "micon", "micfrom", "micfromdb", "micto" and
// "mictodb" (negative values count as 0): "MIC MODELER" while off; "MIC: {} fixed" with the
// recorded-with mic when no sound-like mic is chosen, else "MIC: {}" with that mic.
[[nodiscard]] std::string mic_button_label(bool on, float from, float from_db, float to, float to_db);
// The input meter and the capture target inside a panel rectangle: the target spans the meter's
// -6 to -12 dBFS.
[[nodiscard]] ControlRect input_meter_rect(const ControlRect& panel) noexcept;
[[nodiscard]] ControlRect capture_target_rect(const ControlRect& panel) noexcept;

// [SECTION] Drawing

// The panel in the input column; a click on MIC toggles the MIC MODELER window.
void input_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
