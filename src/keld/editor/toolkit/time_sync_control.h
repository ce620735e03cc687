#pragma once
// The SYNC part of the compact drag value: a time parameter that follows the tempo is shown as a
// box with its note division. A right-click switches between milliseconds and note values (one
// undo step; to note values the division nearest to the current time); dragging the synced box
// steps through the divisions (0.06 per point of dx - dy, one undo step per drag). While MIDI MAP
// is on the control lists itself for the overlay.
// [editor-thread], inside an ImGui window.

#include <cstddef>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct EditorState;

// Called right after the drag value made its response, for a parameter `time_sync_index` found in
// `row`. True when the control is synced (or has just become so): the box was drawn and the caller
// draws nothing else this frame; false in milliseconds, where the caller draws itself.
bool time_sync_control(const Ui& ui, EditorState& state, const ParamRef& param, Rgba accent,
                       const ControlRect& rect, const ControlResponse& response, std::size_t row);
// The same for the integer drag value.
bool int_time_sync_control(const Ui& ui, EditorState& state, const ParamRef& param, Rgba accent,
                           const ControlRect& rect, const ControlResponse& response, std::size_t row);

}  // namespace keld
