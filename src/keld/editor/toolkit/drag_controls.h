#pragma once
// The compact drag controls: a value box (float and integer), a vertical fader and a horizontal
// pan / width bar. One drag is one undo step and one host gesture (begin on the frame it starts,
// a set on every dragged frame, even a still one, end when it stops); the position is carried by
// a drag accumulator under the control's id, clamped to 0..1, so slow drags still cross the steps
// of stepped parameters and reversing past an end moves at once. A wheel step over the value box
// or fader is one gesture without an undo step. Hovered controls write the hint line and, with a
// help text, the hover card.
// [editor-thread], inside an ImGui window.

#include <cstdint>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct EditorState;

// Normalised change per point of dx - dy (dy grows downward), fine with Shift.
inline constexpr float DRAG_VALUE_PER_POINT = 0.004f;
inline constexpr float DRAG_VALUE_FINE_PER_POINT = 0.0008f;
// Normalised change per point of wheel (points, positive upward) above this threshold.
inline constexpr float WHEEL_VALUE_PER_POINT = 0.0015f;
inline constexpr float WHEEL_THRESHOLD_POINTS = 0.1f;
// Shift slows the fader and the pan bar by this factor.
inline constexpr float FINE_FACTOR = 0.2f;
inline constexpr float DRAG_VALUE_HEIGHT = 24.0f;
// The fader's travel is its height less the thumb and margins.
inline constexpr float FADER_TRAVEL_INSET = 12.0f;
// A pan bar this close to the middle counts as centred.
inline constexpr float PAN_CENTRE_TOLERANCE = 0.003f;

inline constexpr std::string_view FADER_DEFAULT_HELP =
    "Dry/wet blend for this section: 0% = this section is skipped, 100% = fully processed.";

// A width x 24 value box for a float parameter at the layout's cursor: drag up or right to
// raise. Returns its response.
ControlResponse vertical_drag_value(const Ui& ui, HostSetter& setter, EditorState& state,
                                    const ParamRef& param, float width, Rgba accent);
// The same for an integer parameter: the parameter snaps the accumulated position to its steps.
ControlResponse int_vertical_drag_value(const Ui& ui, HostSetter& setter, EditorState& state,
                                        const ParamRef& param, float width, Rgba accent);

// A vertical fader in the caller's rectangle. Its id is the area's id with "vfader" and the
// display name: two faders of one parameter in one area are one control. `usage` is the hover
// card's gesture line.
void vertical_fader(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                    const ControlRect& rect, Rgba accent, std::string_view usage);

// A horizontal pan or width bar (a width bar when the display name ends in "Width") in the
// caller's rectangle, id from "hpan" and the display name. A switchable bar shows and flips
// bit `section_bit` of the instance's "place-off" (Alt or Ctrl + double-click): read once per
// frame under its read lock, flipped under its write lock, no undo step and no gesture. No wheel.
void pan_width_drag(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                    const ControlRect& rect, Rgba accent, bool switchable, std::uint8_t section_bit);

}  // namespace keld
