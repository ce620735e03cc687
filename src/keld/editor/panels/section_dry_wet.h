#pragma once
// The section frame's DRY/WET control: a blend bar between "DRY" and "WET" with the percentage
// beside it. A drag is one undo step and one gesture; a click sets the point clicked and a
// double-click the default, each one gesture without an undo step; a double-click on the number
// types a value.
// [editor-thread], inside an ImGui window.

#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr float DRY_WET_WIDTH = 230.0f;
inline constexpr float DRY_WET_HEIGHT = 32.0f;
inline constexpr std::string_view DRY_WET_USAGE =
    "drag \u00b7 double-click = 100% \u00b7 double-click the number = type";

// The control for the open section's dry/wet parameter (a float in percent) over `rect`.
void section_dry_wet(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                     const ControlRect& rect);

}  // namespace keld
