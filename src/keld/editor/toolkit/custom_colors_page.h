#pragma once
// The CUSTOM COLORS page and its tile in the SETTINGS page's COLOR THEME grid: the user builds a
// theme of their own with a colour wheel, a brightness bar, a code field and swatches, in SIMPLE
// mode (six base colours, the rest derived) or ADVANCED mode (all 19 slots); starts from a
// built-in theme or a random look; and keeps looks in themes.json. Every change is applied in the
// frame it is made (custom_colors_apply.h). [editor-thread], inside an ImGui window.

#include <chrono>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// The tile: a hue ring, "CUSTOM COLORS" and a second line; `active` when the instance's theme
// is the custom one. A click sets the page's record up anew from the current palette and
// themes.json and opens the page.
void custom_theme_tile(const Ui& ui, EditorState& state, const ControlRect& rect, bool active);

// The page over `page`, drawn every frame while it is open; `now` seeds RANDOM.
void custom_colors_panel(const Ui& ui, EditorState& state, const ControlRect& page,
                         std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace keld
