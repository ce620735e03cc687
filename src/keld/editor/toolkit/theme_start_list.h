#pragma once
// The list of built-in themes the CUSTOM COLORS page starts a look from.
// [editor-thread], inside an ImGui window.

#include <cstddef>
#include <optional>

#include "keld/editor/core/control_response.h"

namespace keld {

inline constexpr float THEME_START_ROW_HEIGHT = 24.0f;

// One row per built-in theme in table order at the layout's cursor, `width` wide and 24 points
// high, the theme's name in upper case at 12 points: "Accent 3" for the row of `current`, "Text"
// for the others. Returns the index of a clicked row.
std::optional<std::size_t> theme_start_list(const Ui& ui, float width, std::size_t current);

}  // namespace keld
