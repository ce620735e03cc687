#pragma once
// The HISTORY page: the undo history as a list, newest first, with the live sound on top while
// no step is being browsed; a click on a row jumps to that step. The texts are history_steps.h's.
// [editor-thread], inside an ImGui window.

#include <optional>
#include <span>

#include "keld/editor/core/control_response.h"
#include "keld/editor/presets/history_steps.h"

namespace keld {

struct EditorState;

// Rows are 30 points high, one every 34.
inline constexpr float HISTORY_ROW_H = 30.0f;
inline constexpr float HISTORY_ROW_PITCH = 34.0f;

// The page over `rect`: title, CLOSE (clears `history_open`), the list, and the jump of a click.
void history_page(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

// The rows from the top of `canvas`, each `row_width` wide; the step a click asks for (never the
// live row or the selected one).
[[nodiscard]] std::optional<std::size_t> history_rows(const Ui& ui, std::span<const HistoryRow> rows,
                                                      const ControlRect& canvas, float row_width);

}  // namespace keld
