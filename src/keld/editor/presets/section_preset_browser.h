#pragma once
// The section preset popup: title, name field with SAVE, CLOSE, INIT, the search field, the
// category tabs and the grid of presets. It changes nothing itself: it reports what was asked
// (save, an action, close) to the picker that placed it. [editor-thread], inside an ImGui window.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/presets/section_preset_lists.h"

namespace keld {

// What a pick asks for; one per frame.
struct SectionPresetAction {
    enum class Kind : std::uint8_t { None, ApplyFactory, ApplyUser, DeleteUser };
    Kind kind = Kind::None;
    const SectionPresetItem* item = nullptr;  // ApplyFactory: the item, none for INIT
    std::size_t index = 0;                    // ApplyUser, DeleteUser: index in the stored list
};

// What the popup shows this frame.
struct SectionBrowserView {
    std::string_view title;
    std::size_t factory_count = 0;
    std::span<const SectionPresetCategory> categories;
    std::span<const std::size_t> user_sorted;  // the section's stored entries by name_order
    std::span<const SectionPreset> stored;
    std::string_view current_name;
};

// What the popup edits and reports.
struct SectionBrowserIo {
    std::size_t& tab;  // 0 ALL, 1 MY PRESETS, k + 2 category k
    std::string& search;
    std::string& name_text;
    std::string& hint;
    bool save = false;
    bool close = false;
    SectionPresetAction action;
};

// Tabs are 154 x 20, one every 23 points; the grid's rows 27 points apart, cells 23 high.
inline constexpr float SECTION_TAB_W = 154.0f, SECTION_TAB_H = 20.0f, SECTION_TAB_STEP = 23.0f;
inline constexpr float SECTION_GRID_ROW = 27.0f, SECTION_GRID_CELL_H = 23.0f, SECTION_GRID_GAP = 6.0f;
inline constexpr std::size_t SECTION_GRID_COLUMNS = 3;

// The grid's content height for `entries` cells: one 27-point row per three.
[[nodiscard]] float section_grid_height(std::size_t entries) noexcept;

// The tab texts: "ALL  (n)", "MY PRESETS  (n)", "<label>  (n)".
[[nodiscard]] std::string section_tab_label(const SectionBrowserView& view, std::size_t tab);

// The popup body over `area`.
void section_preset_browser(const Ui& ui, const ControlRect& area, const SectionBrowserView& view,
                            SectionBrowserIo& io);

// The pieces the body places: the tab column, the grid of `entries`, and the two text fields.
void section_preset_tabs(const Ui& ui, const ControlRect& canvas, const SectionBrowserView& view,
                         SectionBrowserIo& io);
void section_preset_grid(const Ui& ui, const ControlRect& canvas, const SectionBrowserView& view,
                         std::span<const SectionPresetEntry> entries, float cell_width, SectionBrowserIo& io);
void section_preset_search_field(const Ui& ui, const ControlRect& rect, std::string& text);
// Returns true when Enter was pressed in it (a save request).
bool section_preset_name_field(const Ui& ui, const ControlRect& rect, std::string& text);

}  // namespace keld
