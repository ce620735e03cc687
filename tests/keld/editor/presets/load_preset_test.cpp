#include "keld/editor/presets/load_preset.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "editor_fixture.h"
#include "keld/editor/presets/step_preset.h"
#include "keld/editor/toolkit/param_change.h"
#include "keld/presets/chain_on_preset.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/preset_value.h"

namespace keld::test_editor {
namespace {

class LoadPreset : public EditorFixture, public ::testing::Test {
  protected:
    PersistedFields& fields() { return state_->params->fields; }
    std::string current() { return *fields().preset_name.read(); }
    void set_plain(std::string_view id, float plain) {
        set(id, static_cast<float>(param(id).param->plain_to_normalized(plain)));
    }
    float plain(std::string_view id) { return param(id).param->unmodulated_plain(); }
    // Factory names in browsing order.
    static std::string_view factory_name(std::size_t i) { return factory_preset_list()[i]->name; }
};

TEST_F(LoadPreset, AFactoryLoadSetsTheSoundButKeepsGlobalLockedAndOpenPlacement) {
    const FactoryPreset& preset = *find_factory_preset("Big Hook");
    set_plain("in", 6);      // plug-in wide
    set_plain("dlyfb", 40);  // DELAY locked below
    set_plain("pnrv", 30);   // per-section pan: kept when the preset leaves it open
    set_plain("cmix", 10);   // set by the preset or back to its default
    fields().locks.write()->push_back("DELAY");
    fields().section_names.write()->push_back({});
    ASSERT_FALSE(preset_value(preset, "pnrv"));

    load_preset_by_name(*state_, *setter_, "big hook");
    EXPECT_EQ(current(), "Big Hook");
    EXPECT_EQ(state_->history.steps.size(), 1u);
    EXPECT_EQ(state_->history.names.back(), "Preset: Big Hook");
    EXPECT_EQ(plain("in"), 6.0f);
    EXPECT_EQ(plain("dlyfb"), 40.0f);
    EXPECT_FLOAT_EQ(plain("pnrv"), 30);
    EXPECT_NEAR(plain("cmix"), preset_value(preset, "cmix").value_or(param("cmix").param->default_plain()),
                1e-3f);
    EXPECT_TRUE(fields().section_names.read()->empty());
    // What the load set is the preset base, and the change log is closed again.
    EXPECT_FALSE(state_->edit_log.is_open());
    const ParamSnapshot base = *fields().preset_base.read();
    EXPECT_GT(base.size(), 100u);
    EXPECT_EQ(std::ranges::count(base, std::string_view("in"), &ParamValue::id), 0);
}

TEST_F(LoadPreset, AUserPresetBringsItsValuesAndModulationAndAnUnknownNameNothing) {
    UserPreset mine{.name = "Mine", .values = {{"hpf", 250.0f}}};
    mine.modcfg = ModConfig{};
    mine.modcfg->routes.push_back(ModRoute{});
    state_->user_presets.push_back(mine);
    const std::uint32_t generation = state_->shared->mod_generation.load();

    load_preset_by_name(*state_, *setter_, "mine");  // user names match exactly
    EXPECT_TRUE(host_->gestures.empty());
    EXPECT_EQ(state_->history.steps.size(), 0u);

    load_preset_by_name(*state_, *setter_, "Mine");
    EXPECT_EQ(current(), "Mine");
    EXPECT_NEAR(plain("hpf"), 250.0f, 0.5f);
    EXPECT_EQ(fields().mod_cfg.read()->routes.size(), 1u);
    EXPECT_GT(state_->shared->mod_generation.load(), generation);
    EXPECT_EQ(state_->assist_log.back().text,
              "This preset brings its own modulation (1 routing): open MOD to see or change it.");

    // A preset without modulation clears the user's routings; the undo step keeps them.
    ++state_->frame_count;  // one undo step per frame: the next load is a frame later
    load_preset_by_name(*state_, *setter_, "Init");
    EXPECT_TRUE(fields().mod_cfg.read()->routes.empty());
    EXPECT_EQ(state_->history.extras.back().mod_cfg.routes.size(), 1u);
}

TEST_F(LoadPreset, WithLevelMatchOnTheFirstLoadTakesTheReferenceAndLaterLoadsKeepIt) {
    SharedState& shared = *state_->shared;
    set("lmatch", 0.0f);
    shared.loudness_now.store(0.25f);
    load_preset_by_name(*state_, *setter_, "Init");
    EXPECT_EQ(shared.level_match.load(), 0.0f);
    EXPECT_FALSE(state_->level_match_time);  // LEVEL MATCH is off

    set("lmatch", 1.0f);
    shared.loudness_now.store(1e-9f);  // too quiet to match against: no reference yet
    load_preset_by_name(*state_, *setter_, "Init");
    EXPECT_EQ(shared.level_match.load(), 0.0f);
    EXPECT_TRUE(state_->level_match_time);
    shared.loudness_now.store(0.25f);
    load_preset_by_name(*state_, *setter_, "Big Hook");
    EXPECT_EQ(shared.level_match.load(), 0.25f);
    shared.loudness_now.store(0.5f);
    load_preset_by_name(*state_, *setter_, "Init");
    EXPECT_EQ(shared.level_match.load(), 0.25f);
}

TEST_F(LoadPreset, ALoadOntoTheUsersOwnChainAsksWhetherToKeepIt) {
    ChainOrder order = DEFAULT_ORDER;
    std::swap(order[0], order[1]);
    set_chain_order(*state_, order);
    load_preset_by_name(*state_, *setter_, "Init");
    ASSERT_TRUE(state_->chain_question);
    EXPECT_EQ(state_->chain_question->preset, "Init");
    EXPECT_EQ(state_->chain_question->reasons, "your own section order");
}

TEST_F(LoadPreset, StepWalksTheFactoryListThenTheUserPresetsAndWraps) {
    state_->user_presets.push_back(UserPreset{.name = "Zed", .values = {}});
    const std::size_t factory = factory_preset_list().size();
    struct Case {
        std::string from;
        int step;
        std::string want;
    };
    const std::array cases{
        Case{"Init", +1, std::string(factory_name(1))},
        Case{"Init", -1, "Zed"},
        Case{"Zed", +1, std::string(factory_name(0))},
        Case{"no such preset", +1, std::string(factory_name(0))},
        Case{"no such preset", -1, std::string(factory_name(factory - 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + (c.step > 0 ? " +1" : " -1"));
        *fields().preset_name.write() = c.from;
        step_preset(*state_, *setter_, c.step);
        EXPECT_EQ(current(), c.want);
    }
}

TEST_F(LoadPreset, StepDoesNothingWithoutAReadableCurrentName) {
    fields().preset_name.lock().mark_broken();
    step_preset(*state_, *setter_, +1);
    EXPECT_TRUE(host_->gestures.empty());
    EXPECT_EQ(state_->history.steps.size(), 0u);
}

}  // namespace
}  // namespace keld::test_editor
