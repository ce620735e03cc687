#pragma once
// The MATCH page: a raised panel over the central area with its title, CLOSE and three tabs,
// LISTEN & SET (the LISTEN TO YOUR VOICE wizard), REFERENCE MATCH and BEAT POCKET, drawing the
// open tab into the body. While it is shown it asks for the next frame at once, so a capture's
// progress and the live views move without pointer activity. [editor-thread], inside an ImGui
// window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// The body the open tab draws into: `rect` less 18 points at the sides and the bottom and 52 at
// the top. [thread-safe]
[[nodiscard]] ControlRect match_body_rect(const ControlRect& rect) noexcept;

// CLOSE ends the page (and any capture) in the frame it is clicked: nothing else is drawn then.
void match_page(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
