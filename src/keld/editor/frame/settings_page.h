#pragma once
// The SETTINGS page: title, TAKE THE TOUR and CLOSE, the chain question switch, the CPU meter and
// the COLOR THEME grid, one live preview tile per built-in theme painted in that theme's own
// colours, and the custom theme's tile after them. [editor-thread], inside an ImGui window.

#include <cstddef>
#include <cstdint>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

inline constexpr std::size_t THEME_TILES_PER_ROW = 4;
inline constexpr float THEME_TILE_HEIGHT = 84.0f;
inline constexpr float THEME_TILE_GAP = 10.0f;

// Tile `i` of the theme grid in the page `m`: built-in themes 0..12, then the custom tile.
// [thread-safe]
[[nodiscard]] ControlRect theme_tile_rect(const ControlRect& m, std::size_t i) noexcept;

// A click on built-in theme `index`: stored as the project's theme and as the user's "theme" in
// settings.json for new instances (a failed settings write is not shown: the project keeps the
// choice). The editor applies it from its next frame.
void choose_theme(EditorState& state, std::uint64_t index);

// Draws the page over the middle area `m`.
void settings_page(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& m);

}  // namespace keld
