#include "keld/editor/presets/user_preset_actions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "editor_fixture.h"
#include "keld/params/param_classifiers.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/user_presets.h"

namespace keld::test_editor {
namespace {

class UserPresetActions : public EditorFixture, public ::testing::Test {
  protected:
    void set_current(std::string name) { *fields().preset_name.write() = std::move(name); }
    PersistedFields& fields() { return state_->params->fields; }
};

TEST_F(UserPresetActions, SaveKeepsOnePresetPerNameWithoutGlobalsOrEmptyModulation) {
    set("dlyfb", 0.8f);
    save_user_preset(*state_, "Mine");
    save_user_preset(*state_, "Mine");
    ASSERT_EQ(state_->user_presets.size(), 1u);
    const UserPreset& saved = state_->user_presets.front();
    EXPECT_EQ(saved.ver, USER_PRESET_VERSION);
    EXPECT_FALSE(saved.modcfg);
    EXPECT_EQ(saved.values.at("dlyfb"), param("dlyfb").param->unmodulated_plain());
    for (const auto& [id, value] : saved.values) {
        EXPECT_FALSE(is_global_param(id)) << id;
        EXPECT_FALSE(id.starts_with("x2_") || id.starts_with("x5_")) << id;
    }
    EXPECT_GT(saved.values.size(), 100u);
    EXPECT_EQ(*fields().preset_name.read(), "Mine");
    EXPECT_EQ(read_user_presets().presets, state_->user_presets);  // what the file holds

    fields().mod_cfg.write()->routes.push_back(ModRoute{});
    save_user_preset(*state_, "alpha");
    ASSERT_EQ(state_->user_presets.size(), 2u);
    EXPECT_EQ(state_->user_presets.front().name, "alpha");
    EXPECT_TRUE(state_->user_presets.front().modcfg);
    EXPECT_EQ(state_->assist_log.size(), 1u);  // the welcome line only: no failure
}

TEST_F(UserPresetActions, FailedSaveNamesTheFileAndUnreadableFilePostsOneLine) {
    // The fixture's settings folder (its tour switch) goes first, so a file can take its place.
    std::filesystem::remove_all(folders_.home() / ".config");
    std::filesystem::create_directories(folders_.home());
    std::ofstream(folders_.home() / ".config") << "a file where the folder should be";
    save_user_preset(*state_, "Lost");
    ASSERT_EQ(state_->assist_log.size(), 2u);
    EXPECT_NE(state_->assist_log.back().text.find("user_presets.json"), std::string::npos)
        << state_->assist_log.back().text;
    EXPECT_FALSE(state_->assist_log.back().from_user);

    std::filesystem::remove(folders_.home() / ".config");
    std::filesystem::create_directories(user_presets_path().parent_path());
    std::ofstream(user_presets_path()) << "not json";
    load_user_presets(*state_);
    EXPECT_TRUE(state_->user_presets.empty());
    ASSERT_EQ(state_->assist_log.size(), 3u);
    EXPECT_NE(state_->assist_log.back().text.find("kept aside"), std::string::npos);
    // The next save says where the unreadable file went.
    save_user_preset(*state_, "New");
    ASSERT_EQ(state_->assist_log.size(), 4u);
    EXPECT_EQ(state_->assist_log.back().text,
              "user_presets.json could not be read: it is kept as user_presets.json.bad, and a new one was "
              "written.");
    ASSERT_EQ(state_->user_presets.size(), 1u);
}

TEST_F(UserPresetActions, StepWrapsThroughFactoryThenUserNames) {
    const auto factory = factory_preset_list();
    state_->user_presets = {UserPreset{"mine 1", {}, 25, {}}, UserPreset{"mine 2", {}, 25, {}}};
    struct Case {
        std::string current;
        int step;
        std::string want;
    };
    const std::vector<Case> cases{
        {"no such preset", +1, std::string(factory[0]->name)},
        {"no such preset", -1, "mine 1"},  // the second-to-last name
        {"mine 2", +1, std::string(factory[0]->name)},
        {std::string(factory[0]->name), -1, "mine 2"},
        {std::string(factory.back()->name), +1, "mine 1"},
        {std::string(factory[0]->name), +1, std::string(factory[1]->name)},
    };
    for (const Case& c : cases) {
        set_current(c.current);
        EXPECT_EQ(step_preset_name(*state_, c.step), c.want) << c.current << " " << c.step;
    }
}

}  // namespace
}  // namespace keld::test_editor
