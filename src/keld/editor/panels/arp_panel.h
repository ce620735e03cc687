#pragma once
// The KELD ARP tab: where the arp's notes come from, its chord and walk, how its notes feel and
// sound, its own transport, a live status line, the step grid and the note feels. Drawn every
// frame from the parameters, "arp-grid" and the arp's shared cells; every change is a host
// gesture with an undo step. [editor-thread], inside the section body's window.

#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// The whole panel over `area` (the body's content rectangle); asks for the next frame at once.
void arp_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area);

// A label (10 points, "Text (dim)") and the inline picker of the integer parameter `id` over the
// rest of `rect`, listing the value text of every value from its minimum to its maximum. A pick
// is one undo step and one gesture; a right-click in the rectangle asks for the parameter's menu.
void arp_choice_picker(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id,
                       std::string_view label, float label_width, const ControlRect& rect,
                       std::string_view help);

// A themed button for the switch `id`, lit in "Accent 2" while on; a click is one undo step and
// one gesture that flips it.
void arp_toggle_button(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id,
                       const ControlRect& rect, std::string_view label, std::string_view help);

}  // namespace keld
