#pragma once
// Choosers of discrete values: the arrow picker of an integer parameter (◀ value ▶, wrapping,
// every step one undo step and one gesture; a click on the value opens its full list), the
// inline index picker that is bound to no parameter ("<" name ">" with a scrolling list of all
// names; the caller applies the index it returns), and the button of a caller's dropdown menu.
// Open flags live in the toolkit's per-id memory.
// [editor-thread], inside an ImGui window.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct EditorState;

// Plain value -> display text of an arrow picker's items.
using ItemNameFn = std::function<std::string(std::int32_t)>;

struct ArrowPick {
    std::uint32_t changed = 0;  // 1 when an arrow or the list changed the parameter this frame
    std::int32_t value = 0;     // the new plain value, meaningful when changed
};

inline constexpr float PICKER_FIELD_HEIGHT = 26.0f;
// Below this height the index picker's list scrolls.
inline constexpr float INDEX_LIST_MAX_HEIGHT = 300.0f;
inline constexpr float INDEX_LIST_MIN_WIDTH = 120.0f;
inline constexpr float INDEX_ROW_HEIGHT = 22.0f;

// The label (none when empty) over ◀, the value field (field_width x 26) and ▶ at the layout's
// cursor. ◀ on the first value gives the last, ▶ on the last the first. A right-click on an arrow asks for
// the parameter's context menu. A click on the field flips its list's open flag. While the list is open, its
// grid popup (picker_grid_popup) shows under or over the field.
ArrowPick arrow_picker(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                       std::string_view label, float field_width, const ItemNameFn& item_name = {});

// [SECTION] Grid popup of every choice

// Where the grid of n choices goes: c columns (2 up to 6 choices, 3 up to 12, 4 up to 16, else
// 5) and as many rows as needed, c x 100 + 12 by rows x 32 + 34 points, its left 30 points left of
// the field's but at least 4 points inside the screen on both sides (at the left edge when the
// screen is narrower), 6 points under the field, or over it when the bottom would come closer
// than 4 points to the screen's bottom. [thread-safe]
struct PickerGrid {
    std::size_t columns = 0, rows = 0;
    ControlRect rect;
};
[[nodiscard]] PickerGrid picker_grid_layout(std::size_t n, const ControlRect& anchor,
                                            const ControlRect& screen) noexcept;
// The order of the cells: first..last ascending, the choices named "Off" or "Custom" last.
[[nodiscard]] std::vector<std::int32_t> picker_grid_order(std::int32_t first, std::int32_t last,
                                                          const ItemNameFn& label);

// The grid popup of the choices first..last of `param` while the flag under `popup_id` is set:
// one button per choice, the current one filled "Accent 2" ("Highlight" for "Off"). A click is
// one undo step and one gesture setting that choice, returned; it closes the popup, as do Escape
// and a primary press outside popup and field (except in the frame the field was clicked).
std::optional<std::int32_t> picker_grid_popup(const Ui& ui, ImGuiID popup_id, HostSetter& setter,
                                              EditorState& state, const ParamRef& param,
                                              const ControlRect& anchor, std::int32_t first,
                                              std::int32_t last, bool field_clicked, const ItemNameFn& label);

struct IndexPick {
    bool changed = false;   // an index other than the current one was picked this frame
    std::size_t index = 0;  // meaningful when changed
    ControlResponse middle;
};

// "<", the current name and ">" in `rect`; n = names.size() counted as at least 1. "<" stops at
// 0 and ">" at n - 1 (no wrap); from a current index at or beyond n, "<" gives n - 1 and ">" 0.
// A wheel of more than half a point over the name steps one item per frame. A click on the name
// flips the list open; a click outside list and name, or Escape, closes it.
IndexPick index_picker(const Ui& ui, const ControlRect& rect, std::string_view current_name,
                       std::span<const std::string> names, std::size_t current, Rgba accent);

// The rows of an index list, `width` wide and 22 tall, the current one filled with the accent at
// alpha 60 and written in "Accent 1"; scrolls the current row into view once after opening (the
// "scrolled" mark under `list_id`). The index of a clicked row.
std::optional<std::size_t> index_picker_list(const Ui& ui, std::span<const std::string> names, float width,
                                             std::size_t current, Rgba accent, ImGuiID list_id);
// The list body: a vertical scroll area `width` wide, at most 300 points tall, around the rows.
std::optional<std::size_t> index_picker_scroll(const Ui& ui, std::span<const std::string> names, float width,
                                               std::size_t current, Rgba accent, ImGuiID list_id);
// Removes the "scrolled" mark of the list, so that the next opening scrolls to the current row.
void scrolled_flag_clear(ImGuiID list_id);

// The button of a dropdown menu the caller owns; id from the area's id, "dropbtn" and the label
// up to its first ':' (so "Key: C" and "Key: D" are one button). A triangle points down while
// closed, up while `open`.
ControlResponse dropdown_button(const Ui& ui, const ControlRect& rect, std::string_view label, bool open);

}  // namespace keld
