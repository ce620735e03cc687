#pragma once
// Which full-size page the middle area shows: the page flags' conflict rules, the page drawn
// (the first open one in page order, else the full view), the page keys that keep MIDI-learn ids
// apart per page, and opening MODULATION on a graph target. [editor-thread] for everything below.

#include <array>
#include <cstdint>
#include <optional>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/page_flags.h"
#include "keld/modulation/graph_selection.h"

namespace keld {

// Page keys: 1000020 + 1000003 x the page's place, where place 7 belongs to no page.
[[nodiscard]] constexpr std::uint64_t page_key(Page page) noexcept {
    const auto index = static_cast<std::uint64_t>(page);
    const std::uint64_t place = index >= static_cast<std::uint64_t>(Page::Modulation) ? index + 1 : index;
    return 1000020 + 1000003 * place;
}
inline constexpr std::uint64_t FULL_VIEW_PAGE_KEY = 17;
inline constexpr std::uint64_t QUICK_VIEW_PAGE_KEY = 7000784000;

// The key of section tab `tab`, or of the copy it shows.
[[nodiscard]] std::uint64_t section_page_key(std::uint8_t tab, const std::optional<CopyView>& copy) noexcept;

// Applies the page rules: ASSIST gives way to every other page but MODULATION; MODULATION gives
// way to every other page; PERFORM and MATCH give way to the other pages but ASSIST (and to a
// MODULATION that was open). Returns the page to draw; none for the full view.
std::optional<Page> resolve_pages(EditorState& state);

// Takes the pending `pending_graph_request`, if any, and opens MODULATION on it. Called after the
// pages are drawn, so the page opens on the next frame.
void serve_modulation_request(EditorState& state);

}  // namespace keld
