#pragma once
// The look of the editor's right-click popups: a rounded panel with a title and full-width rows
// that highlight under the pointer (enabled rows only) and explain themselves in the caller's
// description text. The MIDI menu of an action button acts on the shared learn slot and MIDI map
// itself; the item list of a parameter's menu reports the picked row. Called inside the popup
// area the caller opened, once per frame while it is open.
// [editor-thread], inside an ImGui window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"
#include "keld/records/midi_links.h"

namespace keld {

struct MenuRow {
    std::string text;  // exactly "-" is a separator in an item list
    bool enabled = true;
    std::string_view description;  // shown while hovered
};

inline constexpr float ACTION_ROWS_TOP = 32.0f;
inline constexpr float ITEM_ROWS_TOP = 30.0f;
inline constexpr float MENU_SEPARATOR_HEIGHT = 9.0f;
inline constexpr std::size_t MENU_DOT_LIMIT = 5;

// Shadow, panel, outline and the title at (left + 12, top + 15).
void context_menu_frame(const Ui& ui, const ControlRect& popup, std::string_view title);

// The three rows of an action button's MIDI menu. A counted click (enabled rows only) on row 0
// arms the learn slot with `learn_id`, or disarms it (-1) while `learning`; on row 1 unbinds
// `bound_slot` (refused above 255) and then raises the shared map counter once; any counted click
// sets `close`. The learn slot, the slot and the counter are those of `links`.
void context_menu_action_row(const Ui& ui, const ControlRect& popup, std::int32_t learn_id,
                             const std::array<MenuRow, 3>& rows, float row_height, std::string& description,
                             MidiLinks& links, bool learning, std::optional<std::size_t> bound_slot,
                             bool& close);

// The frame with `title` and the item rows of a parameter's menu. Row 0 opens the sub-menu
// (`submenu_open`, kept highlighted while open) and shows up to five dots in the colours of the
// sources routed to the control; hovering another row more than 50 points left of the right edge
// closes it. `hovered` is set while any row is hovered; `picked` takes a counted click's row.
void context_menu_item_row(const Ui& ui, const ControlRect& popup, std::string_view title,
                           std::span<const MenuRow> rows, float row_height, bool& submenu_open, bool& hovered,
                           std::string& description, std::span<const Rgba> routed_colors,
                           std::optional<std::size_t>& picked);

}  // namespace keld
