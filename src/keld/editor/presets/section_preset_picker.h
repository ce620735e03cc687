#pragma once
// The section preset picker in a section header: ◀, the button with the preset in use (which
// opens the popup of the section's factory and user presets) and ▶. Draws nothing for a section
// without factory presets. The popup's open state and tab live in the toolkit memory under ids
// made from "charpick" and the title; the lists are kept per section in the editor state and
// rebuilt when the stored list or the DYNAMICS page changes. [editor-thread], inside an ImGui
// window.

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/presets/section_preset_lists.h"

namespace keld {

struct EditorState;
class HostSetter;

// One section's lists as last built, with what they were built from, and its popup's search text.
struct SectionPresetListsCache {
    struct Section {
        std::span<const SectionPresetGroup> groups;
        std::uint8_t dynamics_page = 0;
        std::uint64_t stored_changes = 0;
        std::size_t stored_size = 0;
        SectionPresetLists lists;
        std::vector<std::size_t> user_sorted;
        std::string search;
    };
    std::map<std::string, Section, std::less<>> sections;
};

// The lists of `title` from `groups`, built again only when what they depend on changed.
const SectionPresetListsCache::Section& section_preset_lists_for(EditorState& state, std::string_view title,
                                                                 std::span<const SectionPresetGroup> groups);

// The preset in use of `title` ("section-names"), if any.
[[nodiscard]] std::optional<std::string> section_preset_name(const EditorState& state,
                                                             std::string_view title);

// The position in `lists` the picker stands at: the one last picked, else the first entry with
// the name in use, else none.
[[nodiscard]] std::optional<std::size_t> section_preset_position(const EditorState& state,
                                                                 std::string_view title,
                                                                 const SectionPresetLists& lists);

// The popup's rectangle in the editor's drawing area: min(width - 12, 760) by min(height - 110,
// 540), 70 below the top, centred but at least 6 from the left. [thread-safe]
[[nodiscard]] ControlRect section_preset_popup_rect(const ControlRect& screen) noexcept;

void section_preset_picker(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect,
                           std::string_view title);

}  // namespace keld
