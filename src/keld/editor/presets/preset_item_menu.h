#pragma once
// The menu of one user preset, opened by a right-click on the PRESETS page: its name, then
// Rename..., Export as a file and Delete...; in place of those the rename field with RENAME /
// CANCEL, or the delete question with YES, DELETE / NO, KEEP IT. The page places it in a floating
// frame and closes it when asked. [editor-thread], inside an ImGui window.

#include <cstdint>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// Every row is as wide as the menu and 26 high (the rename field 25), 4 apart; the name line is
// 17 high, 4 above the first row.
inline constexpr float ITEM_MENU_ROW_H = 26.0f, ITEM_MENU_GAP = 4.0f, ITEM_MENU_NAME_H = 17.0f;
inline constexpr float ITEM_MENU_FIELD_H = 25.0f;

// What a row of two buttons reported: the left one (RENAME, YES, DELETE), the right one
// (CANCEL, NO, KEEP IT), or neither.
enum class DialogChoice : std::uint8_t { none, confirm, cancel };

// The RENAME / CANCEL row at (x, y), each button half of `width` less 4; Enter pressed this
// frame counts as RENAME.
DialogChoice rename_preset_dialog(const Ui& ui, float x, float y, float width, bool enter);
// The YES, DELETE / NO, KEEP IT row at (x, y).
DialogChoice delete_preset_dialog(const Ui& ui, float x, float y, float width);

// The menu of `state.preset_item_menu` (nothing when none) with its top left at (x, y), `width`
// wide: draws its mode, renames or deletes as asked and sets `close` when the menu is done.
// Returns the height it drew.
float preset_item_menu(const Ui& ui, EditorState& state, float x, float y, float width, bool& close);

}  // namespace keld
