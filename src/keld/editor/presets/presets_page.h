#pragma once
// The PRESETS page: the full-size preset browser the header's preset name opens. Tabs for the
// nine factory categories, Favorites, User, Artists and Packs; a search field and thirteen tag
// chips that narrow the lists; a grid of preset rows, each with a favourite star and, while
// hovered, LIKE ("More like this": the sixteen presets that sound closest). A row click loads the
// preset and leaves the page open. The User, Artists and Packs tabs (saved_sound_tabs.h,
// packs_tab.h) and RANDOMIZE (randomize_menu.h) draw their own content.
// [editor-thread], inside an ImGui window.

#include <span>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/presets/preset_page_rows.h"

namespace keld {

struct EditorState;
class HostSetter;

// What the grid's rows asked for this frame; carried out after the grid.
struct PresetGridRequests {
    std::optional<std::string> like;
    std::optional<std::string> favorite;
    std::optional<std::string> load;
};

// The rows in four columns on a scroll canvas `width` wide whose content origin is (x0, y0);
// `current` is the current preset's name without its trailing "*".
void preset_grid_rows(const Ui& ui, EditorState& state, std::span<const PresetRowView> rows, float width,
                      float x0, float y0, std::string_view current, PresetGridRequests& requests);

// Draws the page into `rect` and carries out this frame's clicks. Called only while
// `presets_open`.
void presets_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
