#pragma once
// What the controls leave in the editor state for the frame to show: the hover card of a
// hovered parameter control and the request to open a parameter's context menu. Plain data, no
// Dear ImGui.

#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

// The hover card of a parameter control, written while it is hovered and shown by the frame.
struct HoverHelp {
    std::string title;       // the parameter's display name
    std::string value;       // its value text with unit
    std::string_view help;   // a constant help text
    std::string_view usage;  // a constant line of the control's gestures
    bool operator==(const HoverHelp&) const = default;
};

// A parameter control's menu asked for by a right-click: which parameter, where and when. The
// menu is open while the editor state holds one.
struct ContextMenuRequest {
    std::uint64_t param_position = 0;  // in the editor's parameter list
    float x = 0.0f, y = 0.0f;          // the pointer; zeros when there is none
    std::uint64_t frame = 0;           // the editor frame count at the request
    bool picker_open = false;          // the MODULATE WITH picker beside the menu
    bool operator==(const ContextMenuRequest&) const = default;
};

}  // namespace keld
