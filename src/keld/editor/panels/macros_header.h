#pragma once
// The MACROS block of the INPUT panel: EDIT and MOD, and the eight macro knobs in two columns
// with their captions and values. [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/param_ref.h"

namespace keld {

struct EditorState;

void macros_header(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
