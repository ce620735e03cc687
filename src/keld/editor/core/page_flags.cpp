/*
 * Opens a page by clearing each flag in PAGE_FLAGS and setting the one at the page's enum
 * position.
 */
#include "keld/editor/core/page_flags.h"

#include <utility>

namespace keld {

void open_page_alone(EditorState& state, Page page) {
    for (bool EditorState::*flag : PAGE_FLAGS) state.*flag = false;
    state.*PAGE_FLAGS[static_cast<std::size_t>(page)] = true;
}

void open_modulation_page(EditorState& state, GraphSelection target) {
    open_page_alone(state, Page::Modulation);
    state.modulation_view = MOD_TAB_GRAPH;
    // The selected point belongs to the old graph, so a new target drops it; the comparison must
    // come before the move.
    if (!(target == state.modulation_target)) state.graph_selected_point.reset();
    state.modulation_target = std::move(target);
}

}  // namespace keld
