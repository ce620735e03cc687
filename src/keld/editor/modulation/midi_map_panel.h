#pragma once
// The MIDI MAP overlay over the whole editor while its flag is set: every learnable control drawn
// this frame (parameter controls and buttons) filled blue or green, armed by a click and unlinked
// by a right-click, the banner that listens for the controller, the general hint and the MAPPING
// BROWSER. It takes the pointer from everything under it, except the header's MIDI MAP button,
// which still closes it. [editor-thread], inside an ImGui frame, after the learnable buttons are
// merged.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// The banner under the editor's top: 600 wide, 84 below the top, 26 high once a controller was
// heard since the overlay first ran, 58 before. [thread-safe]
inline constexpr float MIDI_MAP_BANNER_W = 600.0f, MIDI_MAP_BANNER_TOP = 84.0f;

// Draws the overlay over `window` while `state.midi_map_on`; nothing otherwise. `close_button`
// is the header's MIDI MAP button (empty when the header does not show it). Escape, or a click on
// that button, closes the overlay and cancels an armed learn.
void midi_map_panel(const Ui& ui, EditorState& state, const ControlRect& window,
                    const ControlRect& close_button);

}  // namespace keld
