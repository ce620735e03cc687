#pragma once
// The steps card of KELD ARP: the step count, the eight step patterns, and the grid of ON,
// LEVEL, PITCH, HOLD and SLIDE cells with clicks, drags, painting along a row and row resets.
// The frame works on a copy of "arp-grid" and writes it back, as one undo step, only when
// something changed. [editor-thread], inside the section body's window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// The card's contents over `card` (its left, top, right and bottom, the card already painted).
void arp_steps_card(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& card);

}  // namespace keld
