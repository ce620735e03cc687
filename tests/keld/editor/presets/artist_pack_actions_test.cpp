/*
 * Checks saving, loading and deleting artist profiles, and exporting and importing packs, with
 * real files under the fixture's home folder. The actions work on the lists in the editor state
 * and on the files behind them, and report by adding lines to assist_log, so the tests compare
 * state, disk and log. Import merges presets into the list kept on disk, not just into what the
 * session holds. Failures are brought about by putting a plain file or a folder in the way of a
 * path.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "editor_fixture.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/presets/artist_actions.h"
#include "keld/editor/presets/pack_actions.h"
#include "keld/presets/chain_preset_file.h"
#include "keld/presets/preset_pack.h"
#include "keld/presets/user_files.h"
#include "keld/presets/user_presets.h"
#include "keld/state/state_migration.h"
#include "support/test_files.h"

namespace keld::test_editor {
namespace {

class SavedSounds : public EditorFixture, public ::testing::Test {
  protected:
    PersistedFields& fields() { return state_->params->fields; }
    std::string current() { return *fields().preset_name.read(); }
    // Reads the newest line, so an action must have logged something first; the reference is meant
    // for use before the next action.
    const std::string& last_line() { return state_->assist_log.back().text; }
    // A pack file in the packs folder, written as text.
    static std::filesystem::path pack_file(const std::string& name, const Pack& pack) {
        std::filesystem::create_directories(packs_dir());
        const auto path = packs_dir() / (name + ".ztkeld");
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // written before the path is returned.
        std::ofstream(path) << pack_text(pack);
        return path;
    }
    // Puts a file where the user folder's parent should be: every user file write then fails.
    void break_user_folder() {
        // A file can't be created where a folder stands, so the folder goes first. The packs
        // folder lies elsewhere, under Documents, and stays usable.
        std::filesystem::remove_all(folders_.home() / ".config");
        std::ofstream(folders_.home() / ".config") << "a file where the folder should be";
    }
};

TEST_F(SavedSounds, ArtistProfileSavesTheWholeSoundAndReplacesByExactName) {
    set("key", 0.5f);
    set("thr", 0.25f);
    fields().scenes.write()->assign(4, ParamSnapshot{{"thr", 0.75f}});
    // A name of nothing but spaces saves no profile, while the spaces around "Zed" below are
    // trimmed off.
    save_artist_profile(*state_, "   ");
    EXPECT_TRUE(state_->artists.empty());
    save_artist_profile(*state_, "  Zed ");
    save_artist_profile(*state_, "ann");
    ASSERT_EQ(state_->artists.size(), 2u);
    // The order ignores case: by character codes "Zed" would come before "ann". Replacing, further
    // down, does go by case.
    EXPECT_EQ(state_->artists[0].name, "ann");  // sorted
    EXPECT_EQ(last_line(), "Saved artist profile \"ann\" (key, chain and scenes).");
    // Refers into the list itself, so it has to be done with before the next save, which may move
    // the entries.
    const Artist& zed = state_->artists[1];
    EXPECT_EQ(zed.name, "Zed");
    EXPECT_EQ(zed.ver, 49u);
    EXPECT_EQ(zed.values, collect_scene_values(*state_));  // key and plug-in-wide ids included
    EXPECT_EQ(zed.scenes, *fields().scenes.read());
    EXPECT_EQ(load_artists().list, state_->artists);  // what the file holds

    set("thr", 0.5f);
    save_artist_profile(*state_, "Zed");
    save_artist_profile(*state_, "zed");  // another name: case counts
    ASSERT_EQ(state_->artists.size(), 3u);
    EXPECT_EQ(state_->artists[1].name, "Zed");
    EXPECT_EQ(state_->artists[2].name, "zed");

    // The index counts in the sorted list: 1 is "Zed", and "zed" moves up into its place.
    delete_artist_profile(*state_, 1);
    EXPECT_EQ(load_artists().list.size(), 2u);
    EXPECT_EQ(state_->artists[1].name, "zed");
}

TEST_F(SavedSounds, ArtistLoadKeepsBypassInputAndLockedSectionsButReplacesTheScenes) {
    // byp and in must stay as the instance has them, and rsize is held by the REVERB lock, while
    // thr and key are taken over. The key value 9/11 is step 9 on a range of 0 to 11.
    Artist a{.name = "Ann",
             .values = {{"byp", 1.0f},
                        {"in", 0.9f},
                        {"thr", 0.2f},
                        {"rsize", 0.3f},
                        {"key", 9.0f / 11.0f},
                        {"gone", 1.0f}},
             .scenes = {ParamSnapshot{{"rsize", 0.1f}}, std::nullopt, std::nullopt, ParamSnapshot{}},
             .ver = 49};
    state_->artists = {a};
    fields().locks.write()->push_back("REVERB");
    fields().section_names.write()->push_back({"EQ", "Mine"});
    const float byp = param("byp").param->unmodulated_normalized();
    const float in = param("in").param->unmodulated_normalized();
    const float rsize = param("rsize").param->unmodulated_normalized();
    load_artist_profile(*state_, *setter_, 0);
    EXPECT_EQ(param("byp").param->unmodulated_normalized(), byp);
    EXPECT_EQ(param("in").param->unmodulated_normalized(), in);
    EXPECT_EQ(param("rsize").param->unmodulated_normalized(), rsize);
    EXPECT_NEAR(param("thr").param->unmodulated_normalized(), 0.2f, 1e-6f);
    EXPECT_NEAR(param("key").param->unmodulated_normalized(), 9.0f / 11.0f, 1e-6f);
    EXPECT_EQ(*fields().scenes.read(), a.scenes);  // all four, the lock notwithstanding
    EXPECT_EQ(current(), "Artist: Ann");
    EXPECT_TRUE(fields().section_names.read()->empty());
    EXPECT_EQ(last_line(), "Loaded Ann's profile.");
    // The whole load makes one history step, however many values it changes.
    EXPECT_EQ(state_->history.steps.size(), 1u);
}

TEST_F(SavedSounds, ExportWritesEveryPresetAndProfileUnderTheDefaultName) {
    // Both lists are set in the session without being saved, which shows that export takes them
    // from the editor state and not from the files.
    state_->user_presets = {UserPreset{.name = "B", .values = {{"thr", -20.0f}}},
                            UserPreset{.name = "a", .values = {}}};
    state_->artists = {Artist{.name = "Ann", .values = {{"key", 0.5f}}, .scenes = {}, .ver = 49}};
    // Spaces count as no name, so the default serves for both the file and the name inside the
    // pack.
    state_->pack_name_text = "  ";
    export_user_pack(*state_);
    const auto path = packs_dir() / "My ZT KELD Pack.ztkeld";
    EXPECT_EQ(last_line(), "Exported pack to " + path.string());
    EXPECT_TRUE(state_->pack_name_text.empty());
    const auto pack = read_pack_file(path);
    ASSERT_TRUE(pack) << pack.error();
    EXPECT_EQ(pack->name, "My ZT KELD Pack");
    ASSERT_EQ(pack->presets.size(), 2u);
    EXPECT_EQ(pack->presets[0].name, "B");  // list order
    EXPECT_EQ(pack->artists, state_->artists);
    EXPECT_TRUE(pack->chains.empty());
    EXPECT_FALSE(pack->morph);

    // Where the folder cannot be made, the failure is said and the field still emptied.
    std::filesystem::remove_all(folders_.home() / "Documents");
    std::ofstream(folders_.home() / "Documents") << "a file where the folder should be";
    state_->pack_name_text = "x";
    export_user_pack(*state_);
    EXPECT_TRUE(last_line().starts_with("Couldn't write the pack file.")) << last_line();
    EXPECT_TRUE(state_->pack_name_text.empty());
}

TEST_F(SavedSounds, ImportMergesByNameUpgradesOldPresetsAndSumsUp) {
    // Goes to the file and not to state_: import has to start from the file, or "Keep" would be
    // missing from the merged list.
    ASSERT_TRUE(update_user_presets([](std::vector<UserPreset>& list) {
        list = {UserPreset{.name = "Keep", .values = {{"thr", 1.0f}}},
                UserPreset{.name = "Old", .values = {{"thr", 2.0f}}}};
    }));
    Pack pack;
    // With this older tag the preset values are upgraded on import. The second half sends the same
    // presets under PACK_FORMAT, and there 5.0 stays 5.0.
    pack.format = "ztkeld-pack-1";
    pack.name = "X";
    pack.presets = {{"Old", {{"dlydiv", 5.0f}}}, {"New", {{"dlydiv", 5.0f}}}};
    pack.artists = {Artist{.name = "Ann", .values = {{"dlydiv", 0.5f}}, .scenes = {}, .ver = 10}};
    const auto old_file = pack_file("old", pack);
    import_pack_file(*state_, old_file);
    EXPECT_EQ(last_line(), "Imported \"X\": 2 presets, 1 artist profile.");
    std::map<std::string, float> upgraded{{"dlydiv", 5.0f}};
    migrate_preset_value_map(upgraded);
    // Guards the test itself: if the migration left 5.0 alone, upgraded and raw values could not
    // be told apart.
    ASSERT_NE(upgraded.at("dlydiv"), 5.0f);
    ASSERT_EQ(state_->user_presets.size(), 3u);
    EXPECT_EQ(state_->user_presets[0].name, "Keep");
    EXPECT_EQ(state_->user_presets[1].name, "New");
    // The preset is replaced as a whole: the thr of 2.0 from the file is gone and just the
    // upgraded dlydiv is left.
    EXPECT_EQ(state_->user_presets[2].values, upgraded);  // "Old" replaced
    EXPECT_EQ(state_->user_presets[2].ver, USER_PRESET_VERSION);
    EXPECT_EQ(read_user_presets().presets, state_->user_presets);
    ASSERT_EQ(state_->artists.size(), 1u);
    // The profile arrives as version 10 and is stored as 49, the version that a newly saved
    // profile gets.
    EXPECT_EQ(state_->artists[0].ver, 49u);

    // The same presets from a current pack are stored as they are, once each.
    pack.format = std::string(PACK_FORMAT);
    pack.artists.clear();
    ChainPreset chain;
    chain.name = "C";
    chain.order = {0, 1, 2};
    pack.chains = {chain};
    import_pack_file(*state_, pack_file("new", pack));
    EXPECT_EQ(last_line(), "Imported \"X\": 2 presets, 1 chain (in CHAIN PRESETS).");
    ASSERT_EQ(state_->user_presets.size(), 3u);
    EXPECT_EQ(state_->user_presets[1].values.at("dlydiv"), 5.0f);
    ASSERT_EQ(load_chain_presets().size(), 1u);
    EXPECT_EQ(load_chain_presets()[0].name, "C");
}

TEST_F(SavedSounds, ImportTakesAMorphOnlyWhileTheInstanceHasNone) {
    Pack pack;
    pack.name = "X";
    pack.morph = ChainMorph{.a = ChainSide{.vals = {{"thr", 0.5f}}}, .b = ChainSide{}, .gen = 7};
    const auto file = pack_file("morph", pack);
    import_pack_file(*state_, file);
    EXPECT_EQ(last_line(), "Imported \"X\": nothing new and its CHAIN MORPH A/B.");
    const ChainMorph taken = *fields().chain_morph.read();
    EXPECT_EQ(taken.a, pack.morph->a);
    EXPECT_EQ(taken.b, pack.morph->b);
    // The generation is counted by the instance: the first morph it takes makes it 1, whatever the
    // pack's 7 says.
    EXPECT_EQ(taken.gen, 1u);

    // Gives side A a value unlike the pack's, so that a morph kept and a morph taken again can be
    // told apart.
    fields().chain_morph.write()->a = ChainSide{.vals = {{"thr", 0.9f}}};
    import_pack_file(*state_, file);
    EXPECT_EQ(last_line(),
              "Imported \"X\": nothing new (it also has a CHAIN MORPH A/B; yours was kept: CLEAR "
              "yours and import again to use it).");
    EXPECT_EQ(fields().chain_morph.read()->a->vals, (ParamSnapshot{{"thr", 0.9f}}));
}

TEST_F(SavedSounds, UnreadablePacksChangeNothing) {
    // Creates a folder with a pack's name, which can't be read as a file, and with it the packs
    // folder that the next line needs.
    std::filesystem::create_directories(packs_dir() / "y.ztkeld");
    // This is well-formed JSON that fails on its format tag alone, so its preset "P" must not get
    // in.
    std::ofstream(packs_dir() / "bad.ztkeld")
        << R"({"format":"ztkeld-pack-2","name":"N","presets":[{"name":"P","values":{}}]})";
    for (const char* name : {"y.ztkeld", "bad.ztkeld", "missing.ztkeld"}) {
        SCOPED_TRACE(name);
        import_pack_file(*state_, packs_dir() / name);
        EXPECT_EQ(last_line(), "That pack file couldn't be read.");
        EXPECT_TRUE(state_->user_presets.empty());
        EXPECT_FALSE(std::filesystem::exists(user_presets_path()));
    }
}

TEST_F(SavedSounds, ImportSaysWhichFilesItCouldNotWrite) {
    Pack pack;
    pack.name = "X";
    pack.presets = {{"P", {}}};
    pack.artists = {Artist{.name = "Ann", .values = {}, .scenes = {}, .ver = 49}};
    const auto file = pack_file("x", pack);
    // The pack is already written by now; what breaks is the place for the merged lists, so
    // reading succeeds and both saves fail.
    break_user_folder();
    import_pack_file(*state_, file);
    const auto& log = state_->assist_log;
    ASSERT_GE(log.size(), 3u);
    // The last three lines come in a fixed order: the summary, the failure for presets, the
    // failure for profiles. The size check above keeps the index from wrapping below zero.
    EXPECT_EQ(log[log.size() - 3].text, "Imported \"X\": 1 preset, 1 artist profile.");
    EXPECT_TRUE(log[log.size() - 2].text.starts_with("The imported presets were not saved: "))
        << log[log.size() - 2].text;
    EXPECT_NE(log[log.size() - 2].text.find("user_presets.json"), std::string::npos);
    EXPECT_NE(log.back().text.find("artists.json"), std::string::npos) << log.back().text;
    // The merge stays for the session.
    ASSERT_EQ(state_->user_presets.size(), 1u);
    ASSERT_EQ(state_->artists.size(), 1u);
}

}  // namespace
}  // namespace keld::test_editor
