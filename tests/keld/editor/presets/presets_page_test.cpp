#include "keld/editor/presets/presets_page.h"

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "keld/editor/presets/presets_page_layout.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/user_files.h"
#include "keld/presets/user_settings.h"
#include "support/test_files.h"

namespace keld::test_editor {
namespace {

TEST(PresetsPageLayout, FullLabelsWhileTheyFitElseShortOnesScaledTogether) {
    const PresetTabStrip wide = preset_tab_strip({0, 0, 1298.8f, 700});
    EXPECT_FALSE(wide.compact);
    EXPECT_EQ(preset_tab_label(wide, 1), "Signature Styles");
    EXPECT_EQ(wide.tabs[0], (ControlRect{120, 10, 120 + 33, 38}));  // floor(2 x 6.8 + 24 - 4)
    EXPECT_LE(wide.tabs[12].x1, 1298.8f - 112);

    const PresetTabStrip narrow = preset_tab_strip({0, 0, 1298.0f, 700});
    EXPECT_TRUE(narrow.compact);
    for (const auto& [tab, label] :
         {std::pair{1, "Styles"}, {3, "Ad-libs"}, {6, "Mod"}, {9, "Faves"}, {5, "Synth & Vintage"}})
        EXPECT_EQ(preset_tab_label(narrow, tab), label);
    EXPECT_EQ(narrow.tabs[0].width(), 25.0f);  // floor(2 x 6.8 + 12 + 4 - 4), unscaled

    // Narrower still: every tab shrinks by the same factor and the strip ends inside W.
    const PresetTabStrip tight = preset_tab_strip({0, 0, 700, 700});
    EXPECT_TRUE(tight.compact);
    EXPECT_LT(tight.tabs[1].width(), narrow.tabs[1].width());
    EXPECT_LE(tight.tabs[12].x1, 120 + (700 - 232));

    // Chips: natural widths 654 in all, so at room they are characters x 6 + 14 wide.
    const auto chips = preset_chip_rects({0, 0, 1240, 700});
    EXPECT_EQ(chips[0], (ControlRect{194, 47, 194 + 68, 71}));
    EXPECT_EQ(chips[1].x0, 194 + 68 + 4);
    EXPECT_EQ(chips[12].x1, 194 + 654 - 4);
    const auto squeezed = preset_chip_rects({0, 0, 600, 700});
    EXPECT_LE(squeezed[12].x1, 600 - 128);

    // Grid: four columns of (list width - 24) / 4, rows every 66.
    EXPECT_EQ(preset_grid_cell(5, 1024, 10, 20),
              (ControlRect{10 + 258, 20 + 66, 10 + 258 + 250, 20 + 66 + 58}));
    EXPECT_EQ(preset_grid_height(9), 3 * 66.0f);
}

constexpr ControlRect PAGE{0, 0, 1240, 900};
// The grid on the scroll canvas (1198 wide): row 0 at x 16..309.5, y 82..140; its star at
// 285.5..305.5 x 86..106.
constexpr Input ROW0{100, 110};
constexpr Input STAR0{298, 96};
// LIKE of row 1 (x 317.5..611): 549..585 x 87..104.
constexpr Input LIKE1{572, 95};

class PresetsPage : public ControlsFixture, public ::testing::Test {
  protected:
    PresetsPage() { state_->presets_open = true; }
    void draw(const Input& at) {
        frame(at, [&] { presets_panel(ui_, *setter_, *state_, PAGE); });
    }
    void click(Input at) {
        for (int i = 0; i < 2; ++i) draw(at);
        at.down = true;
        draw(at);
        at.down = false;
        draw(at);
    }
    std::string current() { return *state_->params->fields.preset_name.read(); }
};

TEST_F(PresetsPage, ARowClickLoadsThePresetAndThePageStaysOpen) {
    // The HQ tab: "Init" first, then the HQ presets.
    click(ROW0);
    EXPECT_EQ(current(), "Init");
    const std::string second(factory_preset_list()[1]->name);
    click({400, 110});
    EXPECT_EQ(current(), second);
    EXPECT_GE(undo_steps(), 1u);
    EXPECT_TRUE(state_->presets_open);
    // An edited sound ("*") still marks its row; hovering a row shows its text and tags.
    *state_->params->fields.preset_name.write() = second + "**";
    draw({400, 110});
    EXPECT_TRUE(state_->hint.starts_with(second + " \u2014 ")) << state_->hint;
    EXPECT_NE(state_->hint.find(" \u00B7 Tags: "), std::string::npos) << state_->hint;
    click({PAGE.x1 - 57, 24});
    EXPECT_FALSE(state_->presets_open);
}

TEST_F(PresetsPage, StarWritesFavoritesAndTheFavoritesTabListsThem) {
    click(STAR0);
    ASSERT_EQ(state_->favorites, std::vector<std::string>{"Init"});
    EXPECT_EQ(test::file_bytes(user_data_dir() / FAVORITES_FILE), "[\"Init\"]");
    EXPECT_EQ(undo_steps(), 0u);  // the star loads nothing
    state_->presets_tab = FAVORITES_TAB;
    draw(STAR0);
    EXPECT_EQ(state_->hint, "Favorite");
    click(STAR0);  // the Favorites tab's only row: starred off, gone
    EXPECT_TRUE(state_->favorites.empty());
    EXPECT_EQ(test::file_bytes(user_data_dir() / FAVORITES_FILE), "[]");
}

TEST_F(PresetsPage, LikeOpensMoreLikeThisUntilShowAllOrATab) {
    state_->presets_tab = 1;
    draw(LIKE1);
    draw(LIKE1);
    EXPECT_TRUE(state_->hint.starts_with("MORE LIKE THIS: show the presets that sound closest to "))
        << state_->hint;
    click(LIKE1);
    const std::string target(state_->like_target.value_or(""));
    EXPECT_NE(target, "Init");
    EXPECT_EQ(state_->like_rows.size(), LIKE_ROWS_MAX);
    EXPECT_EQ(undo_steps(), 0u);
    // Typing keeps the view and filters it live.
    state_->preset_search = "zzzz";
    draw({});
    EXPECT_TRUE(state_->like_target);
    state_->preset_search.clear();
    click({PAGE.x1 - 71, 94});  // SHOW ALL
    EXPECT_FALSE(state_->like_target);
    click(LIKE1);
    ASSERT_TRUE(state_->like_target);
    click({175, 24});  // the open tab again
    EXPECT_FALSE(state_->like_target);
    EXPECT_EQ(state_->presets_tab, 1u);
}

TEST_F(PresetsPage, ChipsAndTabs) {
    const Input dark{345, 59}, bright{390, 59};
    click(dark);
    EXPECT_TRUE(state_->tag_chip.on);
    EXPECT_EQ(state_->tag_chip.tag, 2u);
    click(dark);
    EXPECT_FALSE(state_->tag_chip.on);
    click(bright);
    EXPECT_TRUE(state_->tag_chip.on);
    EXPECT_EQ(state_->tag_chip.tag, 3u);
    EXPECT_FALSE(state_->tag_cache.tags.empty());
    // The compact strip names the full label in the hint.
    draw({175, 24});
    EXPECT_EQ(state_->hint, "Signature Styles presets");
    click({175, 24});
    EXPECT_EQ(state_->presets_tab, 1u);
    // The User tab draws no list: a click where row 0 would be does nothing.
    state_->presets_tab = USER_TAB;
    click(ROW0);
    EXPECT_EQ(undo_steps(), 0u);
}

TEST_F(PresetsPage, TheTagCacheFollowsUserPresetChanges) {
    state_->tag_chip = {true, 10};
    state_->user_presets.push_back({"Mine", {}, USER_PRESET_VERSION, std::nullopt});
    ++state_->user_presets_changes;
    draw({});
    ASSERT_TRUE(state_->tag_cache.tags.contains("Mine"));
    state_->user_presets[0].name = "Mine Dusty";
    ++state_->user_presets_changes;
    draw({});
    EXPECT_FALSE(state_->tag_cache.tags.contains("Mine"));
    const PresetTagList& tags = state_->tag_cache.tags.at("Mine Dusty");
    EXPECT_NE(std::ranges::find(tags, 10u), tags.end());
}

}  // namespace
}  // namespace keld::test_editor
