/*
 * Checks how section presets, artists and favorites are loaded from and saved to the user's data
 * folder, and where that folder and the packs folder lie. A typical test puts raw JSON into a
 * temporary folder, loads it, compares the entries, then saves through an update function and
 * compares the exact bytes on disk. The fixture's redirected environment variables decide where
 * both the test and the tested code look, so the paths have to be asked for again after a variable
 * changes. Values from older levels are upgraded while loading, and the expected file texts spell
 * the current level out as 49.
 */
#include "keld/presets/user_files.h"

#include <gtest/gtest.h>

#include <string>

#include "keld/presets/user_settings.h"
#include "support/temp_user_folders.h"
#include "support/test_files.h"

namespace keld {
namespace {

// The whole list over what the file holds.
bool write_artists(const std::vector<Artist>& artists) {
    // The callback receives the list that was loaded, and assigning to it drops those entries. The
    // result is reduced to success or failure, so a failed save shows no error text here.
    return update_artists([&](std::vector<Artist>& list) { list = artists; }).has_value();
}
bool write_favorites(const std::vector<std::string>& names) {
    return update_favorites([&](std::vector<std::string>& list) { list = names; }).has_value();
}

class UserFiles : public ::testing::Test {
  protected:
    static void put_file(std::string_view name, std::string_view bytes) {
        test::put_file(user_data_dir() / name, bytes);
    }
    // GoogleTest builds a new fixture for each test, so folders and environment changes made by
    // one test do not reach the next.
    test::TempUserFolders folders_{"keld_user_files_test"};
};

TEST_F(UserFiles, FoldersFollowTheEnvironment) {
    folders_.unset("APPDATA");
    folders_.unset("USERPROFILE");
    folders_.set("HOME", "/home/u");
    EXPECT_EQ(user_data_dir(), std::filesystem::path("/home/u/.config/Quillmoor/ZT KELD"));
    EXPECT_EQ(packs_dir(), std::filesystem::path("/home/u/Documents/ZT KELD Packs"));
    // USERPROFILE wins over HOME for the packs folder, and its trailing slash must not end up as a
    // doubled separator.
    folders_.set("USERPROFILE", "/profile/");
    EXPECT_EQ(packs_dir(), std::filesystem::path("/profile/Documents/ZT KELD Packs"));
    // With no variable left, both paths become relative to the current folder, and the data folder
    // loses its ".config" part.
    folders_.unset("USERPROFILE");
    folders_.unset("HOME");
    EXPECT_EQ(user_data_dir(), std::filesystem::path("./Quillmoor/ZT KELD"));
    EXPECT_EQ(packs_dir(), std::filesystem::path("./Documents/ZT KELD Packs"));
}

TEST_F(UserFiles, SectionPresetsUpgradeByLevelAndSaveCompact) {
    // Keys in any order, an unknown key skipped; "ver" missing counts as level 0.
    put_file(
        SECTION_PRESETS_FILE,
        R"([{"name":"Old","section":"RACK","values":[["rkk_3",0.5],["x2_rkk_3",0.5]],"ver":43,"extra":[1]},
                 {"section":"RACK","name":"Kept","values":[["rkk_3",0.5]],"ver":44},
                 {"section":"DYNAMICS","name":"Ancient","values":[["thr",0.25]]}])");
    const auto read = load_section_presets();
    ASSERT_FALSE(read.problem) << *read.problem;
    ASSERT_EQ(read.list.size(), 3u);
    // At level 43 the value 0.5 of "rkk_3" becomes 0.4375, while "x2_rkk_3" stays at 0.5. The
    // entry at level 44 keeps its 0.5, so this change applies below 44.
    EXPECT_EQ(read.list[0].values, (ParamSnapshot{{"rkk_3", 0.4375f}, {"x2_rkk_3", 0.5f}}));
    EXPECT_EQ(read.list[1].values, (ParamSnapshot{{"rkk_3", 0.5f}}));
    // Entries whose values did not change are raised to the current level too.
    for (const SectionPreset& p : read.list) EXPECT_EQ(p.ver, USER_VALUE_LEVEL) << p.name;

    ASSERT_TRUE(update_section_presets([&](std::vector<SectionPreset>& list) { list = read.list; }));
    // The saved text has no spaces, puts "section" before "name" whatever the input order was, and
    // has lost the unknown "extra" key.
    EXPECT_EQ(test::file_bytes(user_data_dir() / SECTION_PRESETS_FILE),
              R"([{"section":"RACK","name":"Old","values":[["rkk_3",0.4375],["x2_rkk_3",0.5]],"ver":49},)"
              R"({"section":"RACK","name":"Kept","values":[["rkk_3",0.5]],"ver":49},)"
              R"({"section":"DYNAMICS","name":"Ancient","values":[["thr",0.25]],"ver":49}])");
    // The saved level matters here: if 43 were written next to the upgraded 0.4375, a second load
    // would convert the value again.
    const auto again = load_section_presets();
    EXPECT_EQ(again.list, read.list);
}

TEST_F(UserFiles, ArtistsRoundTripSortedWithEmptySceneSlots) {
    const std::vector<Artist> artists{
        {"beta", {{"in", 0.1f}}, {std::nullopt, ParamSnapshot{{"out", 1e-7f}}}, USER_VALUE_LEVEL},
        {"Alpha", {}, {}, USER_VALUE_LEVEL},
    };
    ASSERT_TRUE(write_artists(artists));
    // Saving keeps the order it was given, "beta" first; the sorting shows when the list is
    // loaded. The empty first scene is written as null so that the second one keeps its position.
    EXPECT_EQ(test::file_bytes(user_data_dir() / ARTISTS_FILE),
              R"([{"name":"beta","values":[["in",0.1]],"scenes":[null,[["out",1e-7]]],"ver":49},)"
              R"({"name":"Alpha","values":[],"scenes":[],"ver":49}])");
    const auto read = load_artists();
    ASSERT_EQ(read.list.size(), 2u);
    EXPECT_EQ(read.list[0], artists[1]);
    EXPECT_EQ(read.list[1], artists[0]);
}

TEST_F(UserFiles, OneBadEntryEmptiesTheFileWhichIsKeptAtTheNextSave) {
    struct Case {
        std::string_view why, bytes;
    };
    // In the first case artist "B" is complete, yet it must not be loaded without "A": a partial
    // list would lose "A" for good at the next save.
    for (const Case& c :
         {Case{"first artist lacks scenes", R"([{"name":"A","values":[]},)"
                                            R"({"name":"B","values":[],"scenes":[]}])"},
          Case{"value of the wrong type", R"([{"name":"A","values":[["in","x"]],"scenes":[]}])"},
          Case{"not JSON", "[{"}, Case{"not UTF-8", "[{\"name\":\"\xff\",\"values\":[],\"scenes\":[]}]"}}) {
        SCOPED_TRACE(c.why);
        // Clears the copy left by the preceding case, so that the comparison below sees the bytes
        // of this one.
        std::filesystem::remove(user_data_dir() / "artists.json.bad");
        put_file(ARTISTS_FILE, c.bytes);
        const auto read = load_artists();
        EXPECT_TRUE(read.list.empty());
        EXPECT_TRUE(read.problem);
        ASSERT_TRUE(write_artists(std::vector<Artist>{{"New", {}, {}, USER_VALUE_LEVEL}}));
        EXPECT_EQ(test::file_bytes(user_data_dir() / "artists.json.bad"), c.bytes);
        EXPECT_EQ(load_artists().list.size(), 1u);
    }
}

TEST_F(UserFiles, ArtistValuesAndScenesUpgradeTogether) {
    // One level covers the whole artist, so the values and the scenes have to be converted in the
    // same pass: 0.5 becomes 0.4375 in both.
    put_file(ARTISTS_FILE,
             R"([{"name":"A","values":[["rkk_1",0.5]],"scenes":[[["rkk_1",0.5]],null,[]],"ver":43}])");
    const auto read = load_artists();
    ASSERT_EQ(read.list.size(), 1u);
    const Artist& a = read.list[0];
    EXPECT_EQ(a.ver, USER_VALUE_LEVEL);
    EXPECT_EQ(a.values, (ParamSnapshot{{"rkk_1", 0.4375f}}));
    ASSERT_EQ(a.scenes.size(), 3u);
    EXPECT_EQ(a.scenes[0], (ParamSnapshot{{"rkk_1", 0.4375f}}));
    // A null scene is an empty slot, whereas [] is a stored snapshot without values; the two must
    // stay distinct.
    EXPECT_FALSE(a.scenes[1]);
    EXPECT_EQ(a.scenes[2], ParamSnapshot{});
}

TEST_F(UserFiles, FavoritesKeepOrderAndDuplicatesUnderCurrentNames) {
    EXPECT_TRUE(load_favorites().list.empty());
    // An empty list is still written out, as "[]", rather than leaving no file.
    ASSERT_TRUE(write_favorites(std::vector<std::string>{}));
    EXPECT_EQ(test::file_bytes(user_data_dir() / FAVORITES_FILE), "[]");
    // A legacy factory name in other letter case comes back under its current name.
    put_file(FAVORITES_FILE,
             R"(["zeta","Orla Quennick Style","zeta","no such preset","orla quennick STYLE"])");
    const auto read = load_favorites();
    ASSERT_EQ(read.list.size(), 5u);
    EXPECT_EQ(read.list[0], "zeta");
    EXPECT_EQ(read.list[1], "Aussie Hard Rock Scream");
    EXPECT_EQ(read.list[4], "Aussie Hard Rock Scream");
    EXPECT_EQ(read.list[2], "zeta");
    EXPECT_EQ(read.list[3], "no such preset");
    // Current names have to map to themselves, or the list would change again on the second load.
    ASSERT_TRUE(write_favorites(read.list));
    EXPECT_EQ(load_favorites().list, read.list);
}

}  // namespace
}  // namespace keld
