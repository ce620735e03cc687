#include "keld/editor/frame/page_model.h"

#include <utility>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/live_capture.h"

namespace keld {

namespace {

constexpr std::uint64_t SECTION_KEY_BASE = 7000000019;
constexpr std::uint64_t SECTION_KEY_TAB = 7919;
constexpr std::uint64_t SECTION_KEY_COPY = 104729;

// MIXER, HISTORY, MACROS, PRESETS, SETTINGS or CUSTOM COLORS: the pages every other gives way to.
bool plain_page_open(const EditorState& s) noexcept {
    return s.mixer_open || s.history_open || s.macros_open || s.presets_open || s.settings_open ||
           s.custom_colors_open;
}

}  // namespace

std::uint64_t section_page_key(std::uint8_t tab, const std::optional<CopyView>& copy) noexcept {
    std::uint64_t key = SECTION_KEY_BASE + SECTION_KEY_TAB * tab;
    if (copy) key += SECTION_KEY_COPY * (8 * std::uint64_t{copy->section} + copy->slot + 1);
    return key;
}

std::optional<Page> resolve_pages(EditorState& state) {
    if (state.assist_open && (plain_page_open(state) || state.perform_open || state.match_open))
        state.assist_open = false;
    const bool modulation_was_open = state.modulation_open;
    if (state.modulation_open &&
        (plain_page_open(state) || state.assist_open || state.perform_open || state.match_open))
        state.modulation_open = false;
    if (plain_page_open(state) || modulation_was_open) {
        state.perform_open = false;
        if (std::exchange(state.match_open, false) && state.live_analysis != 0) stop_capture(state);
    }
    for (std::size_t i = 0; i < PAGE_COUNT; ++i)
        if (state.*PAGE_FLAGS[i]) return static_cast<Page>(i);
    return std::nullopt;
}

void serve_modulation_request(EditorState& state) {
    if (auto request = std::exchange(state.pending_graph_request, std::nullopt))
        open_modulation_page(state, std::move(*request));
}

}  // namespace keld
