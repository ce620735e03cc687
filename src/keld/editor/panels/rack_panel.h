#pragma once
// The RACK tab's body: six effect slots, three at a time as cards (page 1: slots 1-3, page 2:
// slots 4-6). A card holds its on switch, effect, the factory preset stepper and the picker's name
// field, the effect's six knobs (HOLD / STOP buttons where the effect has them), the mix and, for
// Granular, the delay. A slot is moved by dragging its number onto another card (over the page
// row to reach the other page) and swapped with a neighbour by ◀ / ▶. Moves, swaps and picks are
// carried out at the end of the frame. [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// The tab body over `area`; it claims the whole area.
void rack_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area);

// Stutter's HOLD and Tape Stop's STOP: a 64 x 40 button 14 points down, lit in Highlight while
// `param` is above 0.5; a click sets it to 1 or 0 as one gesture without an undo step.
void stutter_hold_button(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param);
void tape_stop_button(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param);

}  // namespace keld
