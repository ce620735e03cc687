#pragma once
// The TAKE strip of the PITCH EDIT tab: TAKE, PLAY / WAIT... / STOP, the AT and OUT menus, the
// render area (RENDER WAV, the progress bar with cancel, or the WAV's drag handle), SHOW FILE and
// DRAG MIDI. Each frame it also readies capture pages, finishes a render and writes the take
// status. [editor-thread], inside an ImGui window.

#include <cstdint>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

inline constexpr float TAKE_MENU_ROW_H = 22.0f;

// The whole strip over `strip`, once per frame.
void take_panel(const Ui& ui, EditorState& state, const ControlRect& strip);

// The take menu's content in `box`: the capture points (TAKE_MENU_AT) or the output sections
// (TAKE_MENU_OUT). Choosing a capture point sets `close`.
void take_sections_panel(const Ui& ui, EditorState& state, const ControlRect& box, std::uint8_t kind,
                         bool& close);

}  // namespace keld
