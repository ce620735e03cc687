#pragma once
// The full-size pages' open flags, in drawing order, and the two ways a control opens a page
// over the others: MODULATION on a graph target, or any page alone. The page rules that decide
// which open page is drawn live with the frame. [editor-thread] for everything below.

#include <array>
#include <cstddef>
#include <cstdint>

#include "keld/editor/core/editor_state.h"
#include "keld/modulation/graph_selection.h"

namespace keld {

enum class Page : std::uint8_t {
    CustomColors,
    Settings,
    Presets,
    Assist,
    History,
    Mixer,
    Macros,
    Modulation,
    Perform,
    Match,
};
inline constexpr std::size_t PAGE_COUNT = 10;

// The flag of each page, in drawing order.
inline constexpr std::array<bool EditorState::*, PAGE_COUNT> PAGE_FLAGS{
    &EditorState::custom_colors_open, &EditorState::settings_open,   &EditorState::presets_open,
    &EditorState::assist_open,        &EditorState::history_open,    &EditorState::mixer_open,
    &EditorState::macros_open,        &EditorState::modulation_open, &EditorState::perform_open,
    &EditorState::match_open};

// MODULATION's tabs (`EditorState::modulation_view`).
enum ModTab : std::uint8_t { MOD_TAB_SOURCES, MOD_TAB_ROUTINGS, MOD_TAB_PRESETS, MOD_TAB_GRAPH };

// Closes every page but `page`, which opens.
void open_page_alone(EditorState& state, Page page);

// Opens MODULATION alone on GRAPH EDITOR showing `target`; the selected point is kept only when
// the target stays the same.
void open_modulation_page(EditorState& state, GraphSelection target);

}  // namespace keld
