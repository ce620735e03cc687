#pragma once
// The rows of controls above the voices' stage, shared by the HARMONY and DOUBLER tabs: the room
// shape picker with the room size, the 3D headphones switch and the motion pattern, speed and
// size. Each change is one undo step and one gesture; a value beyond a list shows its nearest
// item and is not rewritten until the user picks.
// [editor-thread], inside an ImGui window.

#include <optional>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// "ROOM: <shape>" over the rect's height: min(width, 130) wide on Off, else max(width - 70, 70)
// with the room size's value box (when given) in the rest.
void room_picker(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& shape,
                 const std::optional<ParamRef>& size, const ControlRect& rect);

// "3D: ON" / "3D: OFF" over the rect.
void headphones_3d_button(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& on,
                          const ControlRect& rect);

// "MOTION: <pattern>", then while a pattern runs its speed and (when given) its size.
void motion_pickers(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& pattern,
                    const ParamRef& speed, const std::optional<ParamRef>& size, const ControlRect& rect);

}  // namespace keld
