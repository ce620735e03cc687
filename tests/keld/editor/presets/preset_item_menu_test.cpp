/*
 * Runs the rename, delete and export actions on user presets, some called directly and some
 * through simulated mouse clicks on the menu. Most tests seed the preset file and the editor's own
 * lists with the same data, run an action, then compare the files read back, the editor's lists
 * and the newest assist_log line. Because both copies start equal, a change that reaches only one
 * of them shows up as a mismatch. Click positions come from the menu's layout constants.
 */
#include "keld/editor/presets/preset_item_menu.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "controls_fixture.h"
#include "framework/unicode.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/presets/preset_item_actions.h"
#include "keld/presets/preset_pack.h"
#include "keld/presets/user_files.h"
#include "keld/presets/user_presets.h"

namespace keld::test_editor {
namespace {

class PresetItemMenuTest : public ControlsFixture, public ::testing::Test {
  protected:
    // The files and the editor's lists hold these user presets (values differ per preset) and
    // favourites.
    void seed(const std::vector<std::string>& names, const std::vector<std::string>& favorites) {
        // The lambda appends to the list it is handed, while the favourites below are replaced
        // outright.
        const auto presets = update_user_presets([&](std::vector<UserPreset>& list) {
            // The stored value is the length of the name: "b" gets 1 and "b/c" gets 3.
            for (const std::string& name : names)
                list.push_back({name, {{"dlyfb", static_cast<float>(name.size())}}, USER_PRESET_VERSION, {}});
            sort_user_presets(list);
        });
        ASSERT_TRUE(presets);
        state_->user_presets = presets->list;
        const auto stars = update_favorites([&](std::vector<std::string>& list) { list = favorites; });
        ASSERT_TRUE(stars);
        state_->favorites = stars->list;
    }
    [[nodiscard]] std::vector<std::string> file_names() const {
        std::vector<std::string> names;
        for (const UserPreset& p : read_user_presets().presets) names.push_back(p.name);
        return names;
    }
    [[nodiscard]] std::vector<std::string> editor_names() const {
        std::vector<std::string> names;
        for (const UserPreset& p : state_->user_presets) names.push_back(p.name);
        return names;
    }
    void set_current(std::string name) { *state_->params->fields.preset_name.write() = std::move(name); }
    [[nodiscard]] std::string current() const { return *state_->params->fields.preset_name.read(); }
    [[nodiscard]] const std::string& last_line() const { return state_->assist_log.back().text; }
    // Makes the user folder impossible to create: a file stands where it should be.
    void break_user_folder() {
        // The directory has to go first, because a file can't be created over it. The stream is a
        // temporary that closes at the end of its statement, so the file is in place before the
        // next call.
        std::filesystem::remove_all(folders_.home() / ".config");
        std::ofstream(folders_.home() / ".config") << "a file where the folder should be";
    }

    // A press and a release at (x, y), with the hover frame before them, over the menu at
    // (MENU_X, MENU_Y); returns whether the menu asked to close.
    bool click_menu(float x, float y) {
        bool close = false;
        // Once the menu asks to close, the remaining frames leave it out, so one click can't
        // trigger a second action and close keeps its value.
        const auto body = [&] {
            if (!close) preset_item_menu(ui_, *state_, MENU_X, MENU_Y, MENU_W, close);
        };
        // Two frames of hover: the rename field takes the keyboard a frame after it first shows,
        // as it does long before a user's click.
        frame({.x = x, .y = y}, body);
        frame({.x = x, .y = y}, body);
        frame({.x = x, .y = y, .down = true}, body);
        frame({.x = x, .y = y}, body);
        return close;
    }
    static constexpr float MENU_X = 20.0f, MENU_Y = 20.0f, MENU_W = 250.0f;
    // The centre of row `k` below the name line when the rows above are `above` high.
    static constexpr float row_y(int k, float above = 0.0f) {
        // One step of k is a row plus a gap, so row_y(2) lies two such steps under row_y(0); the
        // half row at the end moves from the row's top edge to its middle.
        return MENU_Y + ITEM_MENU_NAME_H + ITEM_MENU_GAP + above +
               static_cast<float>(k) * (ITEM_MENU_ROW_H + ITEM_MENU_GAP) + ITEM_MENU_ROW_H / 2;
    }
};

TEST_F(PresetItemMenuTest, RenameRefusesTakenNamesAndKeepsListsInOrder) {
    struct Case {
        std::string old_name, typed;
        RenameOutcome want;
        std::vector<std::string> names_after;
    };
    // The typed text is trimmed before it is judged: "  b " equals the old name and "   " is
    // empty, so both count as unchanged, while " B " becomes "B". Renaming "a" to "zed" moves the
    // preset to the end, which shows that the list is sorted again.
    const std::vector<Case> cases{
        {"b", "  b ", RenameOutcome::unchanged, {"a", "b", "c"}},  // its own name, spaces around
        {"b", "   ", RenameOutcome::unchanged, {"a", "b", "c"}},
        {"b", "hq rap lead", RenameOutcome::refused, {"a", "b", "c"}},  // a factory name, any case
        {"b", "c", RenameOutcome::refused, {"a", "b", "c"}},
        {"b", " B ", RenameOutcome::renamed, {"a", "B", "c"}},  // user names compare exactly
        {"a", "zed", RenameOutcome::renamed, {"b", "c", "zed"}},
        {"gone", "new", RenameOutcome::renamed, {"a", "b", "c"}},  // no such preset: the list as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old_name + " -> '" + c.typed + "'");
        // Without this the presets of earlier cases would still be in the file when seed()
        // appends.
        std::filesystem::remove_all(folders_.home());
        seed({"c", "b", "a"}, {});
        const std::size_t lines = state_->assist_log.size();
        EXPECT_EQ(rename_user_preset(*state_, c.old_name, c.typed), c.want);
        EXPECT_EQ(file_names(), c.names_after);
        EXPECT_EQ(editor_names(), c.names_after);
        switch (c.want) {
            case RenameOutcome::unchanged:
                EXPECT_EQ(state_->assist_log.size(), lines);
                break;
            case RenameOutcome::refused:
                EXPECT_EQ(last_line(),
                          fmt::format("There is already a preset called \"{}\". Pick another name.",
                                      fw::trim_white_space(c.typed)));
                break;
            // Also covers the missing preset "gone", which is reported as renamed although neither
            // list changed.
            default:
                EXPECT_EQ(last_line(), fmt::format("Renamed \"{}\" to \"{}\".", c.old_name,
                                                   fw::trim_white_space(c.typed)));
        }
    }
}

TEST_F(PresetItemMenuTest, RenameCarriesTheFavouriteAndTheCurrentNameAndItsValues) {
    seed({"a", "b", "c"}, {"Natural", "b", "a"});
    // The trailing stars aren't part of the preset's name: "b**" still counts as "b", and the
    // rename leaves plain "B".
    set_current("b**");
    ASSERT_EQ(rename_user_preset(*state_, "b", "B"), RenameOutcome::renamed);
    EXPECT_EQ(current(), "B");
    EXPECT_EQ(state_->favorites, (std::vector<std::string>{"Natural", "B", "a"}));
    EXPECT_EQ(load_favorites().list, state_->favorites);
    EXPECT_EQ(state_->user_presets[1].values.at("dlyfb"), 1.0f);  // the preset itself moved

    // Another sound is current: its name stays.
    set_current("a*x");
    // In "a*x" the star is followed by more text, so it isn't read as "a" with marks after it.
    ASSERT_EQ(rename_user_preset(*state_, "a", "A2"), RenameOutcome::renamed);
    EXPECT_EQ(current(), "a*x");
}

TEST_F(PresetItemMenuTest, DeleteRemovesEveryPresetOfTheNameAndItsStar) {
    // Both the presets and the favourites hold "b" twice, so a delete that stopped at the first
    // match would fail here.
    seed({"a", "b", "b", "c"}, {"b", "Natural", "b"});
    ASSERT_TRUE(delete_user_preset(*state_, "b"));
    EXPECT_EQ(file_names(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(editor_names(), file_names());
    EXPECT_EQ(load_favorites().list, (std::vector<std::string>{"Natural"}));
    EXPECT_EQ(state_->favorites, (std::vector<std::string>{"Natural"}));
    EXPECT_EQ(last_line(), "Deleted \"b\".");
}

TEST_F(PresetItemMenuTest, AFailedWriteSaysWhyAndChangesNothing) {
    seed({"a", "b"}, {"b"});
    const std::vector<UserPreset> presets = state_->user_presets;
    set_current("b");
    break_user_folder();
    EXPECT_EQ(rename_user_preset(*state_, "b", "B"), RenameOutcome::failed);
    EXPECT_TRUE(last_line().starts_with("Couldn't rename \"b\": ")) << last_line();
    EXPECT_NE(last_line().find("user_presets.json"), std::string::npos) << last_line();
    EXPECT_FALSE(delete_user_preset(*state_, "b"));
    EXPECT_TRUE(last_line().starts_with("Couldn't delete \"b\": ")) << last_line();
    // Both failed calls come before these checks, so one comparison covers them: neither may touch
    // the editor's state once its write has failed.
    EXPECT_EQ(state_->user_presets, presets);
    EXPECT_EQ(state_->favorites, (std::vector<std::string>{"b"}));
    EXPECT_EQ(current(), "b");
}

TEST_F(PresetItemMenuTest, MenuClicksRenameDeleteAndCancel) {
    seed({"a", "b", "c"}, {"b"});
    state_->preset_item_menu = PresetItemMenu{.name = "b"};

    // Rename...: the field starts with the name; RENAME runs the rename and closes.
    EXPECT_FALSE(click_menu(MENU_X + 100, row_y(0)));
    ASSERT_EQ(state_->preset_item_menu->mode, ITEM_MENU_RENAME);
    EXPECT_EQ(state_->preset_item_menu->rename_text, "b");
    // In rename mode the text field stands above the buttons, so row 0 lies lower by the field and
    // a gap.
    constexpr float field_h = ITEM_MENU_FIELD_H + ITEM_MENU_GAP;
    // A taken name keeps the menu open.
    state_->preset_item_menu->rename_text = "a";
    EXPECT_FALSE(click_menu(MENU_X + 40, row_y(0, field_h)));
    EXPECT_EQ(state_->preset_item_menu->mode, ITEM_MENU_RENAME);
    state_->preset_item_menu->rename_text = "bee";
    EXPECT_TRUE(click_menu(MENU_X + 40, row_y(0, field_h)));
    EXPECT_EQ(file_names(), (std::vector<std::string>{"a", "bee", "c"}));

    // CANCEL closes without a change.
    *state_->preset_item_menu = PresetItemMenu{.name = "a", .mode = ITEM_MENU_RENAME, .rename_text = "x"};
    EXPECT_TRUE(click_menu(MENU_X + MENU_W - 40, row_y(0, field_h)));
    EXPECT_EQ(file_names(), (std::vector<std::string>{"a", "bee", "c"}));

    // Delete...: the question, then NO, KEEP IT closes, YES, DELETE deletes.
    *state_->preset_item_menu = PresetItemMenu{.name = "c"};
    EXPECT_FALSE(click_menu(MENU_X + 100, row_y(2)));
    ASSERT_EQ(state_->preset_item_menu->mode, ITEM_MENU_DELETE);
    bool close = false;
    float height = 0.0f;
    // A frame without a press measures the menu, since the question's height isn't given by a
    // constant here. The buttons are its last row, so their centre is half a row above the bottom.
    frame({}, [&] { height = preset_item_menu(ui_, *state_, MENU_X, MENU_Y, MENU_W, close); });
    const float buttons_y = MENU_Y + height - ITEM_MENU_ROW_H / 2;
    // click_menu() only reports the request to close and the state is left in delete mode, so the
    // next click meets the same question again.
    EXPECT_TRUE(click_menu(MENU_X + MENU_W - 40, buttons_y));
    EXPECT_EQ(file_names(), (std::vector<std::string>{"a", "bee", "c"}));
    EXPECT_TRUE(click_menu(MENU_X + 40, buttons_y));
    EXPECT_EQ(file_names(), (std::vector<std::string>{"a", "bee"}));
    EXPECT_EQ(last_line(), "Deleted \"c\".");
}

TEST_F(PresetItemMenuTest, ExportWritesThePresetAloneAndClosesTheMenu) {
    seed({"a", "b/c"}, {});
    // A slash can't stand in a file name, so "b/c" is written as b-c.ztkeld while the pack inside
    // keeps the name "b/c".
    const std::filesystem::path file = packs_dir() / "b-c.ztkeld";
    struct Case {
        std::string_view what;
        std::string name;
        bool blocked;  // the packs folder cannot be made
        std::string_view line_start;
    };
    const std::array cases{
        Case{"no such preset", "gone", false, ""},
        Case{"written", "b/c", false, "Exported \"b/c\" to "},
        Case{"the folder blocked", "b/c", true, "Couldn't write the file ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(packs_dir().parent_path());
        // Only the folder above is made, so the export has to create the rest itself. In the
        // blocked case a plain file takes the place of one of these folders and creation fails.
        std::filesystem::create_directories(packs_dir().parent_path().parent_path());
        if (c.blocked) std::ofstream(packs_dir().parent_path()) << "a file where the folder should be";
        const std::size_t lines = state_->assist_log.size();
        state_->preset_item_menu = PresetItemMenu{.name = c.name};
        // The menu closes in every case, also when the preset is missing or the write fails.
        EXPECT_TRUE(click_menu(MENU_X + 100, row_y(1)));
        if (c.line_start.empty()) {
            EXPECT_EQ(state_->assist_log.size(), lines);
            EXPECT_FALSE(std::filesystem::exists(packs_dir()));
            continue;
        }
        EXPECT_TRUE(last_line().starts_with(c.line_start)) << last_line();
        if (c.blocked) continue;
        EXPECT_EQ(last_line(), fmt::format("Exported \"b/c\" to {}", file.string()));
        const auto pack = read_pack_file(file);
        ASSERT_TRUE(pack) << pack.error();
        EXPECT_EQ(pack->name, "b/c");
        EXPECT_EQ(pack->presets, (std::vector<UserPresetData>{{"b/c", state_->user_presets[1].values}}));
        EXPECT_TRUE(pack->artists.empty());
        EXPECT_TRUE(pack->chains.empty());
        EXPECT_FALSE(pack->morph);
    }
    // The last case leaves a plain file at this path; remove_all() deletes files as well as
    // folders.
    std::filesystem::remove_all(packs_dir().parent_path());
}

}  // namespace
}  // namespace keld::test_editor
