#pragma once
// The menu a right-click opens on a parameter control (the target left in
// `context_menu_request`): modulate it with a source picked beside the menu, open the MODULATION
// page or its graph editor on the control, remove its modulation, learn or clear its MIDI link,
// and reset it. Adding and removing sources write "mod-cfg" at once (one write lock per edit);
// only the two resets push an undo step. [editor-thread], once per frame, after the page is drawn.

#include <cstddef>
#include <string>
#include <vector>

#include "keld/editor/core/control_response.h"
#include "keld/editor/toolkit/menu_rows.h"

namespace keld {

struct EditorState;

inline constexpr float MOD_MENU_W = 222.0f;
inline constexpr float MOD_MENU_ROW_H = 24.0f;

// The ten rows for the menu's parameter; `learn_armed` and `midi_slot` as the shared state has
// them, `routes` the control's route count.
[[nodiscard]] std::vector<MenuRow> modulate_with_rows(const EditorState& state, std::size_t param_position,
                                                      std::size_t routes);

// The menu's rectangle for an anchor: 222 wide, 30 + 6 + 24 per row + 9 per separator high, 4
// points right of and below the anchor but 8 points inside the screen's right and bottom edges,
// not above its top + 4. [thread-safe]
[[nodiscard]] ControlRect modulate_with_menu_rect(float anchor_x, float anchor_y,
                                                  const std::vector<MenuRow>& rows,
                                                  const ControlRect& screen) noexcept;
// The picker's rectangle beside the menu: right of it with a 4-point gap where it fits, else
// left of it; kept 4 points inside the screen. [thread-safe]
[[nodiscard]] ControlRect mod_picker_rect(const ControlRect& menu, const ControlRect& screen) noexcept;

// Draws the open menu over `screen` and carries out the user's choice.
void modulate_with_menu(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& screen);

}  // namespace keld
