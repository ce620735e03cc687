#pragma once
// The visual panel of the TONE tab, from the settings alone: SATURATION SHAPE, HARMONICS ADDED and
// the TONE CURVE of the sweetening EQ with TONE EQ ADDS / REMOVES. [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

void tone_visual_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
