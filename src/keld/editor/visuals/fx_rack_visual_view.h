#pragma once
// The FX and RACK tabs' visual panels: the before/after scope on one side and, beside it, WHAT'S
// MOVING (one row per FX effect with its amount and, for the modulated ones, a wave travelling at
// the effect's rate) or RACK ACTIVITY (one bar per rack slot with a peak hold). Read-only.
// [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

void fx_visual_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);
void rack_visual_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
