#pragma once
// The IMAGER tab's visual panel, STEREO IMAGE: a vectorscope of the plug-in's last 1024 output
// pairs, the MONO SAFETY meter on the eased stereo correlation with a verdict in plain words, and
// the imager's width per band. Read-only. [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

void stereo_image_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
