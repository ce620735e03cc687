#pragma once
// The CPU meter of the SETTINGS page: the chain's total share of one core's real time and a bar
// per group of sections. Drawing it asks the audio side to measure (`cpu_probe`).
// [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// The meter over `rect`: title and total on the top line, eleven bars below.
void cpu_meter(const Ui& ui, EditorState& state, const ControlRect& rect);

}  // namespace keld
