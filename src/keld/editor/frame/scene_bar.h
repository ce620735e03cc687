#pragma once
// The scene and page bar of the full view: the four scene buttons with a dot on each scene that
// holds a sound, AUTO, CHAIN LINK, TEMPLATES with its popup, PERFORM, MATCH, and at the right
// edge MIXER and HISTORY. The first 62 points are left empty for the QUICK / FULL toggle.
// What the buttons do is in scene_bar_actions.h. [editor-thread], inside an ImGui window.

#include <optional>
#include <string>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

inline constexpr float SCENE_BAR_HEIGHT = 28.0f;
// The left part of the bar the QUICK / FULL toggle is drawn into.
inline constexpr float SCENE_BAR_TOGGLE_WIDTH = 62.0f;
inline constexpr float SCENE_TEMPLATES_POPUP_WIDTH = 514.0f;
inline constexpr float SCENE_TEMPLATES_POPUP_HEIGHT = 386.0f;

// Draws the bar over `rect` and acts on this frame's clicks. The page buttons set their page's
// flag, so the page shows from the next frame on.
void scene_page_bar(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

// The button of template `t` in a popup whose top-left corner is (x, y): 248 x 30, two columns of
// 11, 254 and 34 points apart, 6 from the corner.
[[nodiscard]] ControlRect scene_template_rect(float x, float y, std::size_t t) noexcept;

// The TEMPLATES popup's body, drawn into the current window from its top-left corner: the 21
// packs; hovering one writes its four presets into `hint`. The row clicked this frame, if any.
std::optional<std::size_t> scene_templates_menu(const Ui& ui, std::string& hint);

}  // namespace keld
