#include "keld/presets/mod_preset_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "keld/presets/classic_mod_presets.h"
#include "keld/presets/mod_preset_cache.h"
#include "keld/presets/mod_preset_filter.h"
#include "keld/presets/user_settings.h"
#include "support/temp_user_folders.h"
#include "support/test_files.h"

namespace keld {
namespace {

class ModPresetFiles : public ::testing::Test {
  protected:
    static ModConfig routed(std::size_t n) {
        ModConfig config;
        for (std::size_t i = 0; i < n; ++i)
            config.routes.push_back({.target = "air", .src = static_cast<std::uint8_t>(i)});
        return config;
    }
    static std::vector<std::string> names(const std::vector<ModPreset>& list) {
        std::vector<std::string> out;
        for (const ModPreset& p : list) out.push_back(p.name);
        return out;
    }
    test::TempUserFolders folders_{"keld_mod_preset_files_test"};
};

TEST_F(ModPresetFiles, LieBesideTheUserPresets) {
    EXPECT_EQ(mod_presets_path(), user_data_dir() / "mod_presets.json");
    EXPECT_EQ(mod_favorites_path(), user_data_dir() / "mod_favorites.json");
    EXPECT_TRUE(read_user_mod_presets().empty());
    EXPECT_TRUE(read_mod_favorites().empty());
}

TEST_F(ModPresetFiles, ReadingTakesKeysInAnyOrderAndRefusesTheWholeFileForOneBadEntry) {
    struct Case {
        std::string_view what;
        std::string_view text;
        std::size_t presets;
    };
    const std::array cases{
        Case{"defaults", R"([{"cfg":{"routes":[]},"name":"Bare","extra":1}])", 1},
        Case{"no cfg", R"([{"name":"Fine","cfg":{}},{"name":"Broken"}])", 0},
        Case{"no name", R"([{"cfg":{}}])", 0},
        Case{"key twice", R"([{"name":"A","name":"B","cfg":{}}])", 0},
        Case{"point without y",
             R"([{"name":"A","cfg":{"routes":[{"target":"air","src":0,"depth":0.1,"curve":[{"x":0}]}]}}])",
             0},
        Case{"not json", "[{", 0},
        Case{"not utf-8", "[\"\xff\"]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::put_file(mod_presets_path(), c.text);
        const auto list = read_user_mod_presets();
        ASSERT_EQ(list.size(), c.presets);
        if (c.presets == 1) {
            EXPECT_EQ(list[0].name, "Bare");
            EXPECT_TRUE(list[0].desc.empty());
            EXPECT_TRUE(list[0].needs.empty());
            EXPECT_TRUE(list[0].category.empty());
        }
    }
    test::put_file(
        mod_presets_path(),
        R"([{"name":"P","cfg":{"routes":[{"target":"air","src":0,"depth":0.1,"curve":[{"x":0.5,"y":1}]}]}}])");
    EXPECT_EQ(read_user_mod_presets().at(0).cfg.routes.at(0).curve,
              (std::vector<GPoint>{{0.5f, 1.0f, 0.0f}}));
}

TEST_F(ModPresetFiles, SaveTrimsDescribesReplacesAndSorts) {
    const auto one = user_mod_preset(" x ", routed(1));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->name, "x");
    EXPECT_EQ(one->desc, "1 routing");
    EXPECT_EQ(user_mod_preset("three", routed(3))->desc, "3 routings");
    EXPECT_FALSE(user_mod_preset("  ", routed(1)));
    EXPECT_FALSE(user_mod_preset("none", routed(0)));

    for (const auto& [name, routes] : std::vector<std::pair<std::string, std::size_t>>{
             {"ab", 1}, {"x", 1}, {"Ab", 2}, {"B", 1}, {"ab", 3}})
        ASSERT_TRUE(put_user_mod_preset(*user_mod_preset(name, routed(routes))));
    const auto list = read_user_mod_presets();
    EXPECT_EQ(names(list), (std::vector<std::string>{"Ab", "ab", "B", "x"}));
    EXPECT_EQ(list[1].desc, "3 routings");  // the same name replaced, a different case kept

    // Pretty, two-space indent, keys in stored order.
    const std::string text = test::file_bytes(mod_presets_path());
    EXPECT_TRUE(
        text.starts_with("[\n  {\n    \"name\": \"Ab\",\n    \"desc\": \"2 routings\",\n    \"cfg\": {"))
        << text.substr(0, 120);

    ASSERT_TRUE(delete_user_mod_preset("ab"));
    EXPECT_EQ(names(read_user_mod_presets()), (std::vector<std::string>{"Ab", "B", "x"}));
}

TEST_F(ModPresetFiles, AnUnreadableFileIsKeptAsideBeforeTheNextSave) {
    const std::string broken = R"([{"name":"Lost"}])";
    test::put_file(mod_presets_path(), broken);
    EXPECT_TRUE(read_user_mod_presets().empty());
    const auto written = put_user_mod_preset(*user_mod_preset("New", routed(1)));
    ASSERT_TRUE(written) << written.error();
    ASSERT_TRUE(written->kept_as);
    EXPECT_EQ(written->kept_as->filename(), "mod_presets.json.bad");
    EXPECT_EQ(test::file_bytes(*written->kept_as), broken);
    EXPECT_EQ(names(read_user_mod_presets()), std::vector<std::string>{"New"});
}

TEST_F(ModPresetFiles, AFailedWriteSaysWhyAndChangesNothing) {
    ASSERT_TRUE(put_user_mod_preset(*user_mod_preset("Kept", routed(1))));
    // The folder's place taken by a file: nothing can be written inside it.
    folders_.set("HOME", folders_.root() / "blocked");
    test::put_file(folders_.root() / "blocked" / ".config", "not a folder");
    const auto written = put_user_mod_preset(*user_mod_preset("New", routed(1)));
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("mod_presets.json"), std::string::npos) << written.error();
    const auto starred = toggle_mod_favorite("New");
    ASSERT_FALSE(starred);
    EXPECT_NE(starred.error().find("mod_favorites.json"), std::string::npos) << starred.error();
}

TEST_F(ModPresetFiles, ASecondStarTakesItOff) {
    ASSERT_TRUE(toggle_mod_favorite("b"));
    ASSERT_TRUE(toggle_mod_favorite("Gone Preset"));
    const auto written = toggle_mod_favorite("A");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->list, (std::vector<std::string>{"A", "b", "Gone Preset"}));
    EXPECT_EQ(read_mod_favorites(), written->list);
    EXPECT_EQ(test::file_bytes(mod_favorites_path()), "[\n  \"A\",\n  \"b\",\n  \"Gone Preset\"\n]");
    ASSERT_TRUE(toggle_mod_favorite("b"));
    EXPECT_EQ(read_mod_favorites(), (std::vector<std::string>{"A", "Gone Preset"}));
}

TEST(ModPresetMatches, SearchesOrGoesByTab) {
    const std::vector<std::string> favorites{"Drifting Chorus"};
    const auto& list = classic_mod_presets();
    const auto count = [&](ModPresetFilter filter) {
        filter.favorites = favorites;
        return std::ranges::count_if(list, [&](const ModPreset& p) { return mod_preset_matches(filter, p); });
    };
    const auto find = [&](std::string_view name) { return *std::ranges::find(list, name, &ModPreset::name); };
    EXPECT_EQ(count({.tab = 0}), 317);
    EXPECT_EQ(count({.tab = 1}), 1);
    EXPECT_EQ(count({.tab = 2}), 13);  // the CLASSICS and INIT
    EXPECT_EQ(count({.tab = 4}), 26);  // RHYTHM GATES and INIT
    EXPECT_EQ(count({.tab = 14}), 30);
    EXPECT_EQ(count({.tab = 15}), 0);
    EXPECT_TRUE(mod_preset_matches({.query = "gate"}, find("Trance Gate 1/16")));
    EXPECT_TRUE(mod_preset_matches({.query = "rhythm gates"}, find("Trance Gate Level")));  // by category
    EXPECT_TRUE(mod_preset_matches({.query = "sidechain", .tab = 15}, find("Beat-Pumped Space")));  // by desc
    EXPECT_FALSE(mod_preset_matches({.query = "gate"}, find("Breathing Reverb")));
}

TEST_F(ModPresetFiles, TheKeptListsFollowEveryChangeOfTheFiles) {
    ModPresetFilesCache cache;
    EXPECT_TRUE(refresh_mod_preset_files(cache).presets.items.empty());
    ASSERT_TRUE(put_user_mod_preset(*user_mod_preset("Aaa", routed(1))));
    EXPECT_EQ(names(refresh_mod_preset_files(cache).presets.items), std::vector<std::string>{"Aaa"});

    // Another program's edit in place, of the same size, right after the last write.
    std::string text = test::file_bytes(mod_presets_path());
    text.replace(text.find("Aaa"), 3, "Bbb");
    std::ofstream(mod_presets_path(), std::ios::binary | std::ios::in | std::ios::out) << text;
    EXPECT_EQ(names(refresh_mod_preset_files(cache).presets.items), std::vector<std::string>{"Bbb"});

    ASSERT_TRUE(toggle_mod_favorite("Bbb"));
    EXPECT_EQ(refresh_mod_preset_files(cache).favorites.items, std::vector<std::string>{"Bbb"});
    std::filesystem::remove(mod_presets_path());
    std::filesystem::remove(mod_favorites_path());
    EXPECT_TRUE(refresh_mod_preset_files(cache).presets.items.empty());
    EXPECT_TRUE(refresh_mod_preset_files(cache).favorites.items.empty());
}

}  // namespace
}  // namespace keld
