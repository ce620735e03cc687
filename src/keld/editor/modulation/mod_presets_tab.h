#pragma once
// The PRESETS tab of the MODULATION page: the factory modulation presets by category, search and
// stars, the user's own presets with SAVE and X, LOAD into the page's working configuration and
// one-step UNDO LOAD. The user's two files are read again only when they changed on disk.
// [editor-thread], inside an ImGui window.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/editor/core/control_response.h"
#include "keld/presets/mod_preset_filter.h"

namespace keld {

struct EditorState;
struct ModConfig;
class HostSetter;

// What the factory side shows for a typed search, a category (0..14) and the starred names.
struct ModPresetBrowser {
    std::string query;                                         // trimmed, lower-cased
    std::array<std::size_t, MOD_PRESET_TABS.size()> counts{};  // per category, whatever the query
    std::vector<std::size_t> shown;                            // indices into classic_mod_presets()
    std::string_view empty_text;                               // said instead of rows when none is shown
};
[[nodiscard]] ModPresetBrowser mod_preset_browser(std::string_view typed_query, std::size_t category,
                                                  std::span<const std::string> favorites);

// The tab in the content rectangle `c`, editing `work`.
void mod_presets_tab(const Ui& ui, HostSetter& setter, EditorState& state, ModConfig& work,
                     const ControlRect& c);

}  // namespace keld
