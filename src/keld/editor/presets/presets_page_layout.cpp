/*
 * Turns the page rectangle into rectangles for the tab strip, the chips, the lists and the grid
 * cells, keeping no state between calls. Tabs and chips are placed alike: natural widths are added
 * up, one scale of at most 1 is derived, and floored widths are laid from left to right. Both
 * grids share their cell and height arithmetic and differ only in the column count.
 */
#include "keld/editor/presets/presets_page_layout.h"

#include <algorithm>
#include <cmath>

namespace keld {

namespace {

// Tabs: 6.8 points a character, counted in tenths so that a strip exactly as wide as W fits.
constexpr int TAB_CHAR_TENTHS = 68;
constexpr float TAB_CHAR_WIDTH = 6.8f;
constexpr float TAB_LEFT = 120.0f, TAB_TOP = 10.0f, TAB_HEIGHT = 28.0f, TAB_GAP = 4.0f;
constexpr float TAB_RESERVED = 232.0f;  // title on the left, CLOSE on the right
constexpr float FULL_MARGIN = 20.0f, COMPACT_MARGIN = 12.0f;

// Chips: 6 points a character plus 18; their natural widths sum to 654.
constexpr float CHIP_CHAR_WIDTH = 6.0f, CHIP_PADDING = 18.0f;
constexpr float CHIP_LEFT = 194.0f, CHIP_TOP = 47.0f, CHIP_HEIGHT = 24.0f, CHIP_SPACING = 4.0f;
constexpr float CHIP_RIGHT_RESERVED = 120.0f + 8.0f;  // RANDOMIZE and a gap

constexpr float PAGE_LIST_TOP = 82.0f, LIST_MARGIN = 16.0f, LIKE_BANNER_HEIGHT = 30.0f;
constexpr float GRID_GAP = 8.0f;

}  // namespace

PresetTabStrip preset_tab_strip(const ControlRect& page) {
    PresetTabStrip strip;
    const float w = page.width() - TAB_RESERVED;
    int natural_tenths = 0;
    // The 4 is TAB_GAP as an integer, so the two must change together. A label of 8 characters
    // counts 544 + 240 = 784 tenths, or 78.4 points.
    for (const PresetTab& t : PRESET_TABS)
        natural_tenths +=
            static_cast<int>(t.label.size()) * TAB_CHAR_TENTHS + 10 * (static_cast<int>(FULL_MARGIN) + 4);
    strip.compact = static_cast<double>(natural_tenths) > static_cast<double>(w) * 10.0;
    const float margin = strip.compact ? COMPACT_MARGIN : FULL_MARGIN;
    float sum = 0.0f;
    for (std::size_t i = 0; i < PRESET_TAB_COUNT; ++i)
        sum += static_cast<float>(preset_tab_label(strip, i).size()) * TAB_CHAR_WIDTH + margin + TAB_GAP;
    // Tabs shrink to fit but are not stretched. Each tab's gap is part of the sum, so it is scaled
    // too and then taken off again at full size below.
    const float s = std::min(1.0f, w / sum);
    float x = page.x0 + TAB_LEFT;
    for (std::size_t i = 0; i < PRESET_TAB_COUNT; ++i) {
        const float chars = static_cast<float>(preset_tab_label(strip, i).size());
        // Unscaled, 8 characters with the full margin give floor(78.4 - 4) = 74, and the next tab
        // starts 78 further on. Rounding down keeps the strip from outgrowing the width it was
        // scaled to.
        const float width = std::floor((chars * TAB_CHAR_WIDTH + margin + TAB_GAP) * s - TAB_GAP);
        strip.tabs[i] = {x, page.y0 + TAB_TOP, x + width, page.y0 + TAB_TOP + TAB_HEIGHT};
        x += width + TAB_GAP;
    }
    return strip;
}

// Reads only `compact`, which is why the strip can call it before its rectangles are filled in.
// `tab` must be below PRESET_TAB_COUNT.
std::string_view preset_tab_label(const PresetTabStrip& strip, std::size_t tab) {
    return strip.compact ? PRESET_TABS[tab].short_label : PRESET_TABS[tab].label;
}

std::array<ControlRect, PRESET_TAG_COUNT> preset_chip_rects(const ControlRect& page) {
    float natural = 0.0f;
    for (const PresetTag& t : PRESET_TAGS)
        natural += static_cast<float>(t.name.size()) * CHIP_CHAR_WIDTH + CHIP_PADDING;
    const float available = (page.x1 - CHIP_RIGHT_RESERVED) - (page.x0 + CHIP_LEFT);
    const float s = std::min(1.0f, available / natural);
    std::array<ControlRect, PRESET_TAG_COUNT> chips;
    float x = page.x0 + CHIP_LEFT;
    for (std::size_t i = 0; i < PRESET_TAG_COUNT; ++i) {
        const float chars = static_cast<float>(PRESET_TAGS[i].name.size());
        // A name of 5 characters is 48 wide by nature: at scale 1 the chip gets 44, at 0.5 it gets
        // 20, with the gap still 4.
        const float width = std::floor((chars * CHIP_CHAR_WIDTH + CHIP_PADDING) * s - CHIP_SPACING);
        chips[i] = {x, page.y0 + CHIP_TOP, x + width, page.y0 + CHIP_TOP + CHIP_HEIGHT};
        x += width + CHIP_SPACING;
    }
    return chips;
}

// The top is at 82, or at 112 with the banner, whose SHOW ALL button ends at 106.
ControlRect preset_list_area(const ControlRect& page, bool like_banner) {
    return {page.x0 + LIST_MARGIN, page.y0 + PAGE_LIST_TOP + (like_banner ? LIKE_BANNER_HEIGHT : 0.0f),
            page.x1 - LIST_MARGIN, page.y1 - LIST_MARGIN};
}

namespace {

// `columns` columns of (width - gaps) / columns, GRID_GAP apart, rows every PRESET_ROW_PITCH.
ControlRect grid_cell(std::size_t n, std::size_t columns, float width, float x0, float y0) {
    // With four columns and a width of 824, c is (824 - 24) / 4 = 200; row 5 then falls in column
    // 1 of the second line, at (x0 + 208, y0 + 66).
    const float c = (width - static_cast<float>(columns - 1) * GRID_GAP) / static_cast<float>(columns);
    const float x = x0 + (c + GRID_GAP) * static_cast<float>(n % columns);
    const float y = y0 + PRESET_ROW_PITCH * static_cast<float>(n / columns);
    return {x, y, x + c, y + PRESET_ROW_HEIGHT};
}

// Rounds up to whole lines: 9 rows in four columns take 3 lines, 198 high including the gap under
// the last, and no rows give 0.
float grid_height(std::size_t count, std::size_t columns) {
    return PRESET_ROW_PITCH * static_cast<float>((count + columns - 1) / columns);
}

}  // namespace

ControlRect preset_grid_cell(std::size_t n, float width, float x0, float y0) {
    return grid_cell(n, PRESET_GRID_COLUMNS, width, x0, y0);
}

float preset_grid_height(std::size_t count) {
    return grid_height(count, PRESET_GRID_COLUMNS);
}

ControlRect artist_grid_cell(std::size_t n, float width, float x0, float y0) {
    return grid_cell(n, ARTIST_GRID_COLUMNS, width, x0, y0);
}

float artist_grid_height(std::size_t count) {
    return grid_height(count, ARTIST_GRID_COLUMNS);
}

ControlRect own_tab_rect(const ControlRect& page, float dx, float dy, float w, float h) {
    const float x = page.x0 + dx, y = page.y0 + OWN_TAB_TOP + dy;
    return {x, y, x + w, y + h};
}

// `dy` moves only the top edge, so a larger one shortens the list.
ControlRect own_tab_list_area(const ControlRect& page, float dy) {
    return {page.x0 + LIST_MARGIN, page.y0 + OWN_TAB_TOP + dy, page.x1 - LIST_MARGIN, page.y1 - LIST_MARGIN};
}

}  // namespace keld
