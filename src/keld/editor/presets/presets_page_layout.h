#pragma once
// Where the PRESETS page puts its tab strip, tag chips and preset grid inside the page
// rectangle: plain arithmetic, tested without a window. [thread-safe]

#include <array>
#include <cstddef>

#include "keld/editor/core/control_response.h"
#include "keld/presets/preset_page_rows.h"
#include "keld/presets/preset_tags.h"

namespace keld {

// The tab strip: full labels while their natural width fits W = page width - 232, else the short
// labels; either way scaled together to fit.
struct PresetTabStrip {
    bool compact = false;
    std::array<ControlRect, PRESET_TAB_COUNT> tabs;
};
[[nodiscard]] PresetTabStrip preset_tab_strip(const ControlRect& page);
// The label tab `tab` shows in the strip.
[[nodiscard]] std::string_view preset_tab_label(const PresetTabStrip& strip, std::size_t tab);

// The thirteen tag chips after the search field, scaled together to end before RANDOMIZE.
[[nodiscard]] std::array<ControlRect, PRESET_TAG_COUNT> preset_chip_rects(const ControlRect& page);

// The list area under the search row; 30 lower while the "More like this" banner is shown.
[[nodiscard]] ControlRect preset_list_area(const ControlRect& page, bool like_banner);

// The grid of rows: four columns, rows 58 high every 66.
inline constexpr std::size_t PRESET_GRID_COLUMNS = 4;
inline constexpr float PRESET_ROW_HEIGHT = 58.0f;
inline constexpr float PRESET_ROW_PITCH = 66.0f;
// Row `n` of a grid `width` wide, from the content origin (x0, y0). The grid is the scroll
// canvas, so the last column ends before the scroll bar.
[[nodiscard]] ControlRect preset_grid_cell(std::size_t n, float width, float x0, float y0);
// The content height of `count` rows.
[[nodiscard]] float preset_grid_height(std::size_t count);

// The Artists tab's grid: three columns, the same rows.
inline constexpr std::size_t ARTIST_GRID_COLUMNS = 3;
[[nodiscard]] ControlRect artist_grid_cell(std::size_t n, float width, float x0, float y0);
[[nodiscard]] float artist_grid_height(std::size_t count);

// The User, Artists and Packs tabs place their controls from (left, top + 82) of the page: a
// control `w` x `h` at (dx, dy) from there, and the list from dy down to 16 above the bottom,
// 16 in from either side.
inline constexpr float OWN_TAB_TOP = 82.0f;
[[nodiscard]] ControlRect own_tab_rect(const ControlRect& page, float dx, float dy, float w, float h);
[[nodiscard]] ControlRect own_tab_list_area(const ControlRect& page, float dy);

}  // namespace keld
