#pragma once
// The knob cell of a rate that can follow the tempo: the free-rate knob (Hz) or, while its sync
// switch is on, the integer knob of its note division, with a Hz / SYNC pill under it that flips
// the switch.
// [editor-thread], inside an ImGui window.

#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct EditorState;

// The click area under the knob; the pill sits in its centre.
inline constexpr float SYNC_PILL_AREA_W = 82.0f, SYNC_PILL_AREA_H = 20.0f;
inline constexpr float SYNC_PILL_W = 54.0f, SYNC_PILL_H = 18.0f;

// A vertical cell at the layout's cursor, its parts without spacing: the knob (`division` with
// the integer knob while `sync_switch` is on, else `free_rate`; both with `label`, `accent` and
// `scale`), then the pill, MIDI-learnable as "Sync / ms". A click on the pill is one undo step and
// one gesture flipping `sync_switch`; hovering it writes the hint line.
void sync_knob(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& sync_switch,
               const ParamRef& free_rate, const ParamRef& division, std::string_view label, Rgba accent,
               float scale);

}  // namespace keld
