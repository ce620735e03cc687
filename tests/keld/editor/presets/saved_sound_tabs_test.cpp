#include "keld/editor/presets/saved_sound_tabs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "controls_fixture.h"
#include "keld/editor/presets/packs_tab.h"
#include "keld/editor/presets/presets_page.h"
#include "keld/editor/presets/randomize_menu.h"
#include "keld/editor/presets/user_preset_actions.h"
#include "keld/presets/preset_pack.h"
#include "keld/presets/user_files.h"
#include "keld/presets/user_presets.h"

namespace keld::test_editor {
namespace {

constexpr ControlRect PAGE{0, 0, 1240, 900};
// Every tab's own controls start at top + 82: the name field at left + 16, the save button at
// left + 284; the User list's first row at 16..309.5 x 126..184.
constexpr Input FIELD{100, 98}, SAVE{300, 98}, USER_ROW0{100, 150}, USER_ROW1{400, 150};
// RANDOMIZE at 1120..1224 x 47..73; its menu 994..1224 x 77..571 with NUDGE at y 85..109 and
// genre k at y 135 + 24k .. 156 + 24k.
constexpr Input RANDOMIZE{1170, 60}, NUDGE{1100, 97};

class SavedSoundTabs : public ControlsFixture, public ::testing::Test {
  protected:
    SavedSoundTabs() { state_->presets_open = true; }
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
    void right_click(const Input& at) {
        draw(at);
        ImGui::GetIO().MouseDown[1] = true;
        draw(at);
        ImGui::GetIO().MouseDown[1] = false;
        draw(at);
    }
    void press_escape() {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_Escape] = 27;
        io.KeysDown[27] = true;
        draw({});
        io.KeysDown[27] = false;
        draw({});
    }
    std::string current() { return *state_->params->fields.preset_name.read(); }
    // Presets in the file and the editor's list, as a save leaves them.
    void user_presets(std::initializer_list<const char*> names) {
        const auto written = update_user_presets([&](std::vector<UserPreset>& list) {
            for (const char* n : names) put_user_preset(list, UserPreset{.name = n, .values = {}});
        });
        ASSERT_TRUE(written);
        state_->user_presets = written->list;
    }
};

TEST_F(SavedSoundTabs, SaveCurrentSoundTakesTheTrimmedNameOrTheFirstFreeDefault) {
    state_->presets_tab = USER_TAB;
    user_presets({"a", "b", "c"});
    state_->user_name_text = "   ";
    click(SAVE);
    EXPECT_EQ(current(), "My Keld 4");
    EXPECT_TRUE(state_->user_name_text.empty());
    // With "My Keld 4" there (now 4 presets), the next blank save is "My Keld 5", not a replacement.
    click(SAVE);
    EXPECT_EQ(current(), "My Keld 5");
    EXPECT_EQ(state_->user_presets.size(), 5u);
    // A typed name that exists replaces that preset.
    state_->user_name_text = "  b ";
    click(SAVE);
    EXPECT_EQ(current(), "b");
    EXPECT_EQ(read_user_presets().presets.size(), 5u);  // the two saved, "b" in its place
}

TEST_F(SavedSoundTabs, UserRowsLoadFilterAndOpenTheMenuThatClosesByItsRules) {
    state_->presets_tab = USER_TAB;
    save_user_preset(*state_, "Alpha");
    save_user_preset(*state_, "Beta");
    draw(USER_ROW1);
    draw(USER_ROW1);
    EXPECT_EQ(state_->hint, "Beta: click to load \u00B7 right-click to rename or delete");
    click(USER_ROW0);
    EXPECT_EQ(current(), "Alpha");
    state_->preset_search = "bet";
    draw({});
    click(USER_ROW0);  // Beta is the only row now
    EXPECT_EQ(current(), "Beta");
    state_->preset_search.clear();

    right_click(USER_ROW1);
    ASSERT_TRUE(state_->preset_item_menu);
    EXPECT_EQ(state_->preset_item_menu->name, "Beta");
    EXPECT_EQ(state_->preset_item_menu->anchor_x, USER_ROW1.x);
    EXPECT_EQ(state_->preset_item_menu->rename_text, "Beta");
    press_escape();
    EXPECT_FALSE(state_->preset_item_menu);

    // The menu at (404, 154): Delete... is its third row (y 235..261), after Rename... and Export
    // as a file; the question keeps the menu through a press outside, the list does not.
    right_click(USER_ROW1);
    click({500, 248});
    ASSERT_TRUE(state_->preset_item_menu);
    EXPECT_EQ(state_->preset_item_menu->mode, ITEM_MENU_DELETE);
    click({1000, 700});
    ASSERT_TRUE(state_->preset_item_menu);
    state_->preset_item_menu->mode = ITEM_MENU_LIST;
    click({1000, 700});
    EXPECT_FALSE(state_->preset_item_menu);
}

TEST_F(SavedSoundTabs, ArtistsTabSavesLoadsAndDeletes) {
    state_->presets_tab = ARTISTS_TAB;
    draw({});
    click(SAVE);  // no name: nothing
    EXPECT_TRUE(state_->artists.empty());
    state_->artist_name_text = "Ann";
    click(SAVE);
    ASSERT_EQ(state_->artists.size(), 1u);
    EXPECT_TRUE(state_->artist_name_text.empty());
    // The profile's row: 16..411.3 x 126..184, its "x" at 389.3..407.3 x 130..148.
    draw({200, 150});
    draw({200, 150});
    EXPECT_EQ(state_->hint, "Ann \u2014 Artist profile: key + chain + scenes");
    state_->preset_search = "zzz";  // never filtered
    click({200, 150});
    EXPECT_EQ(current(), "Artist: Ann");
    draw({398, 139});
    draw({398, 139});
    EXPECT_EQ(state_->hint, "Delete");
    click({398, 139});
    EXPECT_TRUE(state_->artists.empty());
    EXPECT_TRUE(load_artists().list.empty());
}

TEST_F(SavedSoundTabs, PacksTabListsThePackFilesAndImportsOne) {
    state_->presets_tab = 12;
    std::filesystem::create_directories(packs_dir());
    Pack pack;
    pack.name = "Studio";
    pack.presets = {{"P1", {}}, {"P2", {}}};
    std::ofstream(packs_dir() / "studio.ztkeld") << pack_text(pack);
    pack.name = "Wrong case";
    std::ofstream(packs_dir() / "x.ZTKELD") << pack_text(pack);
    // The only row: 16..1204 x 146..180; nothing where a second row would be.
    click({600, 163});
    EXPECT_EQ(state_->assist_log.back().text, "Imported \"Studio\": 2 presets.");
    EXPECT_EQ(state_->user_presets.size(), 2u);
    const std::size_t lines = state_->assist_log.size();
    click({600, 203});
    EXPECT_EQ(state_->assist_log.size(), lines);

    click(SAVE);  // EXPORT, empty name
    EXPECT_TRUE(std::filesystem::exists(packs_dir() / "My ZT KELD Pack.ztkeld"));
    EXPECT_EQ(pack_row_label("a.ztkeld"), "IMPORT  \u00B7  a");
    EXPECT_EQ(pack_row_label(".ztkeld"), "IMPORT  \u00B7  ");
    EXPECT_EQ(pack_row_label("\xC3(.ztkeld"), "IMPORT  \u00B7  \uFFFD(");
}

TEST(RandomizeMenuLayout, ButtonMenuAndSeventeenGenresInside) {
    const ControlRect button = randomize_button_rect(PAGE);
    EXPECT_EQ(button, (ControlRect{1120, 47, 1224, 73}));
    const ControlRect menu = randomize_menu_rect(button, 954);
    EXPECT_EQ(menu, (ControlRect{994, 77, 1224, 77 + 494}));
    EXPECT_EQ(randomize_menu_rect(button, 300).y1, 300.0f);
    const ControlRect last = randomize_genre_rect(menu.x0, menu.y0, menu.width(), GENRE_COUNT - 1);
    EXPECT_EQ(last.y1 - menu.y0, 463.0f);
    EXPECT_EQ(randomize_genre_rect(0, 0, 230, 1).y0 - randomize_genre_rect(0, 0, 230, 0).y0, 24.0f);
    EXPECT_EQ(
        randomize_genre_hint(9),
        "New COUNTRY chain: natural, warm and clear. Built from 5 COUNTRY presets, section by section, with "
        "small random changes.");
}

TEST_F(SavedSoundTabs, RandomizeOpensItsMenuRunsOneChoiceAndCloses) {
    draw(RANDOMIZE);
    draw(RANDOMIZE);
    EXPECT_TRUE(state_->hint.starts_with("Random ideas: nudge the current sound")) << state_->hint;
    click(RANDOMIZE);
    ASSERT_TRUE(state_->randomize_open);
    click(RANDOMIZE);  // the button toggles
    EXPECT_FALSE(state_->randomize_open);
    click(RANDOMIZE);
    click({60, 30});  // outside, on the page's title: closed, nothing done
    EXPECT_FALSE(state_->randomize_open);
    EXPECT_EQ(undo_steps(), 0u);

    click(RANDOMIZE);
    draw(NUDGE);
    draw(NUDGE);
    EXPECT_EQ(state_->hint, "Small random changes to the sound you have now");
    click(NUDGE);
    EXPECT_FALSE(state_->randomize_open);
    EXPECT_EQ(current(), "Init*");
    EXPECT_EQ(state_->random_state, 1442695040888963407ULL);

    click(RANDOMIZE);
    click({1100, 135 + 24 * 15 + 10});  // K-POP
    EXPECT_FALSE(state_->randomize_open);
    EXPECT_EQ(current(), "Random K-pop*");
}

}  // namespace
}  // namespace keld::test_editor
