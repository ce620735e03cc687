/*
 * Calls the load, save, star and delete actions for modulation presets directly, without drawing a
 * frame. A load goes from a preset into the working copy, puts the replaced configuration into
 * mod_undo_load and switches parameters on through the setter, which the host records as gestures.
 * A save goes the other way, from the working copy to the user's preset file, and the tests read
 * that file back. Loads and saves report through assist_log, so its last lines are checked along
 * with the data.
 */
#include "keld/editor/modulation/mod_preset_actions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "editor_fixture.h"
#include "keld/presets/classic_mod_presets.h"
#include "keld/presets/mod_preset_files.h"

namespace keld::test_editor {
namespace {

class ModPresetActions : public EditorFixture, public ::testing::Test {
  protected:
    // Borrows the configuration of a factory preset and replaces its list of needs, so the cases
    // differ only in what has to be switched on.
    ModPreset needing(std::vector<std::string> needs) {
        return ModPreset{.name = "Needy",
                         .desc = "",
                         .cfg = classic_mod_preset_by_name("Word Throw Echo"),
                         .needs = std::move(needs),
                         .category = ""};
    }
    // Counts the parameter writes that reached the host; a switch that is already on must add
    // none.
    std::size_t sets() const {
        return static_cast<std::size_t>(std::ranges::count(host_->gestures, Gesture::Set, &Gesture::kind));
    }
    ModConfig working_;
};

TEST_F(ModPresetActions, LoadFillsTheWorkingCopyKeepsTheOldOneAndSwitchesOnWhatItNeeds) {
    struct Case {
        std::string_view what;
        std::vector<std::string> needs;
        std::vector<std::string_view> off;  // switched off before the load
        std::string_view message_end;
        std::size_t gestures;
    };
    // The message names a switch only if it was off and has a display name: arp_on is switched on
    // with one gesture but not mentioned. An id that is no parameter is passed over without
    // stopping the ids after it, so e_on is still switched on after "nope".
    const std::vector<Case> cases{
        {"both off", {"s_on", "dly_on"}, {"s_on", "dly_on"}, " loaded. Switched on: SPACE, DELAY.", 2},
        {"both on", {"s_on", "dly_on"}, {}, " loaded.", 0},
        {"unnamed switch", {"arp_on"}, {"arp_on"}, " loaded.", 1},
        {"not a parameter", {"nope", "e_on"}, {"e_on"}, " loaded. Switched on: TONE.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four switches go on before the case turns its own off, so nothing carries over from
        // the case before. The gestures are cleared after this setup, which leaves only the load's
        // own to count.
        for (std::string_view id : {"s_on", "dly_on", "arp_on", "e_on"}) set(id, 1.0f);
        for (std::string_view id : c.off) set(id, 0.0f);
        host_->gestures.clear();
        ModConfig before;
        before.routes.push_back({.target = "air"});
        working_ = before;
        // A remembered source belongs to the routes being replaced, so the load has to empty this
        // map.
        state_->last_mod_source["air"] = 3;

        const std::string message = load_mod_preset(*state_, *setter_, working_, needing(c.needs));
        EXPECT_EQ(message, fmt::format("Modulation preset \"Needy\"{}", c.message_end));
        EXPECT_EQ(state_->assist_log.back().text, message);
        EXPECT_EQ(sets(), c.gestures);
        for (std::string_view id : c.needs) {
            if (id != "nope") {
                EXPECT_EQ(param(id).param->unmodulated_normalized(), 1.0f) << id;
            }
        }
        EXPECT_EQ(working_.lfo.size(), LFO_COUNT);
        // The first route of the borrowed factory configuration; the "air" route must now be found
        // only in mod_undo_load.
        EXPECT_EQ(working_.routes.at(0).target, "dly");
        EXPECT_EQ(state_->mod_undo_load, before);
        EXPECT_TRUE(state_->last_mod_source.empty());
    }
}

TEST_F(ModPresetActions, SaveAnnouncesOnlyWhatWasWritten) {
    working_.routes.push_back({.target = "air"});
    EXPECT_TRUE(save_mod_preset(*state_, " x ", working_));
    EXPECT_EQ(state_->assist_log.back().text, "Modulation preset \"x\" saved.");
    ASSERT_EQ(read_user_mod_presets().size(), 1u);
    EXPECT_EQ(read_user_mod_presets()[0].desc, "1 routing");

    // A name of blanks is empty once trimmed, so the save is refused and the reason goes to the
    // log.
    EXPECT_FALSE(save_mod_preset(*state_, "   ", working_));
    EXPECT_EQ(state_->assist_log.back().text, "Nothing saved: A modulation preset needs a name.");

    // The folder's place taken by a file: the write fails, the list stays, the log says why.
    std::filesystem::remove_all(mod_presets_path().parent_path());
    // The temporary stream closes at the end of the statement, so the file is in place before the
    // save tries to create a folder of that name.
    std::ofstream(mod_presets_path().parent_path()) << "in the way";
    EXPECT_FALSE(save_mod_preset(*state_, "y", working_));
    const std::string& line = state_->assist_log.back().text;
    EXPECT_TRUE(line.starts_with("Modulation preset \"y\" was not saved: ")) << line;
    // The failure line contains "saved:" with a colon, so this search finds only the wording of a
    // success.
    EXPECT_EQ(line.find("saved."), std::string::npos);
    EXPECT_TRUE(read_user_mod_presets().empty());
}

TEST_F(ModPresetActions, AnUnreadableFileIsNamedWhenItIsKeptAside) {
    std::filesystem::create_directories(mod_presets_path().parent_path());
    // Valid JSON, but the entry has no cfg, which is enough for the file to count as unreadable.
    // The save must then keep the old content under another name and still write the new preset.
    std::ofstream(mod_presets_path()) << "[{\"name\":\"no cfg\"}]";
    working_.routes.push_back({.target = "air"});
    ASSERT_TRUE(save_mod_preset(*state_, "New", working_));
    const auto& log = state_->assist_log;
    ASSERT_GE(log.size(), 2u);
    // The notice comes just before the line about the save, hence the second entry from the end
    // and the size check above.
    EXPECT_EQ(
        log[log.size() - 2].text,
        "mod_presets.json could not be read: it is kept as mod_presets.json.bad, and a new one was written.");
    EXPECT_TRUE(std::filesystem::exists(mod_presets_path().string() + ".bad"));

    EXPECT_TRUE(toggle_mod_preset_star(*state_, "New"));
    EXPECT_EQ(read_mod_favorites(), std::vector<std::string>{"New"});
    EXPECT_TRUE(delete_mod_preset(*state_, "New"));
    EXPECT_TRUE(read_user_mod_presets().empty());
}

}  // namespace
}  // namespace keld::test_editor
