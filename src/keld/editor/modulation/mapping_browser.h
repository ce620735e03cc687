#pragma once
// The MAPPING BROWSER inside the MIDI MAP overlay: one row per bound slot (CONTROL, PARAMETER,
// MIN, MAX, KIND, remove), the collapse toggle and the TAKEOVER button. Every change of MIN, MAX
// or kind goes straight into the slot of the shared state; the overlay moves the map-changed
// counter once for the frame and performs a removal the browser asks for.
// [editor-thread], inside an ImGui window, unless a line says otherwise.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

inline constexpr float MAPPING_BROWSER_W = 560.0f;
inline constexpr float MAPPING_ROW_H = 22.0f;

// A bound slot and its target (a parameter index or an action id).
struct MappingRow {
    std::uint8_t slot = 0;
    std::int32_t target = 0;
};

// What one frame of the browser did.
struct BrowserEdits {
    bool changed = false;                // MIN, MAX or a kind changed
    std::optional<std::uint8_t> remove;  // the slot whose remove button was clicked
};

// The browser's height: 30 when collapsed, else min(max(rows, 1) x 22 + 24, 220) + 30.
// [thread-safe]
[[nodiscard]] float mapping_browser_height(std::size_t rows, bool open) noexcept;

// A target's name: the parameter's display name, an action's name from the action-name map, or
// "Button".
[[nodiscard]] std::string midi_target_name(const EditorState& state, std::int32_t target);

// Draws the browser in `area`. `open` is the collapsed / open state; a click on the toggle flips
// it. A click on TAKEOVER steps the shared takeover 0 -> 1 -> 2 -> 0 and stores it in
// "midi-takeover" (not when that lock is broken).
BrowserEdits mapping_browser(const Ui& ui, EditorState& state, const ControlRect& area,
                             std::span<const MappingRow> rows, float row_height, bool& open);

// One row at `rect` (the list's width less 12, 2 points shorter than a row): selection, names,
// the MIN and MAX boxes, KIND and the remove button; right-click on a parameter's row swaps MIN
// and MAX.
void mapping_browser_row(const Ui& ui, EditorState& state, std::size_t index, const MappingRow& row,
                         const ControlRect& rect, BrowserEdits& edits);

}  // namespace keld
