#pragma once
// The visual panel of the EQ tab: the spectrum of the voice before the EQ section and after it,
// live, with bars where they differ and WHAT CHANGED per frequency region.
// [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// BEFORE / AFTER EQ over `rect`; eases the editor state's `eq_view_levels` once per call.
void eq_visual_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
