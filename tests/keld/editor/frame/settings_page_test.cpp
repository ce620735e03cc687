/*
 * Draws the settings page in a fixed rectangle and checks what clicks on it change. Tile places
 * come from theme_tile_rect(), the same function the layout test pins down, so the click test
 * follows the grid if it moves. Close and the tour button are clicked at fixed offsets from the
 * page's top right corner.
 */
#include "keld/editor/frame/settings_page.h"

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/palette.h"
#include "keld/presets/user_settings.h"

namespace keld::test_editor {
namespace {

constexpr ControlRect PAGE{100, 60, 1100, 860};

class SettingsPage : public ControlsFixture, public ::testing::Test {
  protected:
    // Hover, press and release take a frame each, because the page learns of a click only from the
    // input of successive frames.
    void click(float x, float y) {
        const auto body = [&] { settings_page(ui_, *setter_, *state_, PAGE); };
        frame({.x = x, .y = y}, body);
        frame({.x = x, .y = y, .down = true}, body);
        frame({.x = x, .y = y}, body);
    }
    std::uint64_t stored_theme() { return *state_->params->fields.theme.read(); }
};

TEST(ThemeGrid, FourTilesARowWithTheCustomTileBesideTheLastTheme) {
    const ControlRect first = theme_tile_rect(PAGE, 0), last = theme_tile_rect(PAGE, 12);
    const ControlRect custom = theme_tile_rect(PAGE, 13);
    // The page is 1000 wide: two margins of 18 and three gaps of 10 leave 934, or 233.5 a tile.
    const float w = (PAGE.width() - 36 - 30) / 4;
    EXPECT_FLOAT_EQ(first.x0, PAGE.x0 + 18);
    EXPECT_FLOAT_EQ(first.y0, PAGE.y0 + 204);
    EXPECT_FLOAT_EQ(first.width(), w);
    EXPECT_FLOAT_EQ(first.height(), 84);
    EXPECT_FLOAT_EQ(last.x0, first.x0);  // row 3, column 0
    EXPECT_FLOAT_EQ(last.y0, first.y0 + 3 * 94);
    EXPECT_FLOAT_EQ(custom.y0, last.y0);  // row 3, column 1
    EXPECT_FLOAT_EQ(custom.x0, first.x0 + w + 10);
    EXPECT_FLOAT_EQ(theme_tile_rect(PAGE, 3).x1, PAGE.x1 - 18);
}

TEST_F(SettingsPage, ATileClickStoresTheThemeInTheProjectAndForNewInstances) {
    // The second click on 12 shows that picking the current theme again keeps it.
    for (const std::uint64_t theme : {5u, 12u, 12u}) {
        const ControlRect tile = theme_tile_rect(PAGE, theme);
        click(tile.cx(), tile.cy());
        EXPECT_EQ(stored_theme(), theme);
        EXPECT_EQ(load_theme_index_setting(), theme);
    }
    EXPECT_EQ(undo_steps(), 0u);  // the theme is no part of the sound
}

TEST_F(SettingsPage, CloseAndTheTourLeaveThePage) {
    state_->settings_open = true;
    click(PAGE.x1 - 50, PAGE.y0 + 24);
    EXPECT_FALSE(state_->settings_open);

    // Opened first, so that a flag found false below was cleared by the tour button.
    state_->settings_open = state_->mixer_open = state_->quick_view = state_->match_open = true;
    state_->tour_full = true;
    click(PAGE.x1 - 170, PAGE.y0 + 24);
    EXPECT_EQ(state_->tour, 0);
    EXPECT_FALSE(state_->tour_full);
    EXPECT_FALSE(state_->settings_open || state_->mixer_open || state_->quick_view);
    EXPECT_TRUE(state_->match_open);  // the tour does not close MATCH
}

}  // namespace
}  // namespace keld::test_editor
