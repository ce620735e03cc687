#include "keld/editor/frame/copy_view_swap.h"

#include <algorithm>

#include "keld/editor/core/bulk_values.h"
#include "keld/editor/core/section_tabs.h"
#include "keld/params/section_copies.h"

namespace keld {

namespace {

constexpr std::uint8_t LAST_COPY_SECTION = 6;  // REVERB

// The section tab of a copy section index.
constexpr std::optional<std::uint8_t> copyable_tab(std::uint8_t section) noexcept {
    for (std::uint8_t tab = 0; tab < TAB_COUNT; ++tab)
        if (SECTION_TABS[tab].copy_index == std::min(section, LAST_COPY_SECTION)) return tab;
    return std::nullopt;
}

}  // namespace

std::optional<CopyView> copy_to_draw(const EditorState& state) {
    if (!state.copy_view) return std::nullopt;
    const CopyView copy = *state.copy_view;
    const std::size_t sets =
        std::min(instance_params_of(state).section_copies.copies.size(), SECTION_COPY_COUNT);
    if (state.selected_tab != copyable_tab(copy.section) || copy.slot >= sets) return std::nullopt;
    return copy;
}

CopyViewSwap::CopyViewSwap(EditorState& state, CopyView copy) : state_(state) {
    auto copy_params = instance_params_of(state_).section_copies.copies.at(copy.slot);
    state_.copy_frozen = is_copy_frozen(state_, copy.section, copy.slot);
    state_.params = std::move(copy_params);
    state_.copy_prefix = SECTION_COPY_PREFIX[copy.slot];
    state_.drawing_copy = copy.slot;
}

CopyViewSwap::~CopyViewSwap() {
    if (state_.instance_params) state_.params = state_.instance_params;
    state_.copy_prefix.clear();
    state_.drawing_copy.reset();
    state_.copy_frozen = false;
}

}  // namespace keld
