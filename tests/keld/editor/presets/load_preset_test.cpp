/*
 * Runs whole preset loads against a fixture editor and checks everything a load touches:
 * parameters, scenes, modulation, undo, level match and the chain question. A load changes the
 * sound at once but only requests the preset base, which record_preset_base writes afterwards from
 * the edit log. Undo steps are limited to one per frame, so tests that need a separate step raise
 * frame_count between loads. Locked sections and plug-in-wide parameters must come through with
 * the user's values, both live and in the scenes.
 */
#include "keld/editor/presets/load_preset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include <fmt/format.h>

#include "editor_fixture.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/presets/preset_base.h"
#include "keld/editor/presets/step_preset.h"
#include "keld/presets/chain_on_preset.h"
#include "keld/presets/classic_mod_presets.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/preset_value.h"

namespace keld::test_editor {
namespace {

class LoadPreset : public EditorFixture, public ::testing::Test {
  protected:
    PersistedFields& fields() { return state_->params->fields; }
    std::string current() { return *fields().preset_name.read(); }
    // The fixture's set() works on normalized values, so plain units are converted here first.
    void set_plain(std::string_view id, float plain) {
        set(id, static_cast<float>(param(id).param->plain_to_normalized(plain)));
    }
    float plain(std::string_view id) { return param(id).param->unmodulated_plain(); }
    // The plain value scene `n` stores for `id`.
    float scene_plain(std::size_t n, std::string_view id) {
        const auto scenes = fields().scenes.read();
        // NaN stands for a missing list, scene or id. It compares false with everything, so an
        // EXPECT_NEAR on it fails instead of passing by chance.
        if (!scenes || n >= scenes->size() || !(*scenes)[n]) return std::numeric_limits<float>::quiet_NaN();
        const ParamSnapshot& scene = *(*scenes)[n];
        const auto it = std::ranges::find(scene, id, &ParamValue::id);
        return it != scene.end() ? static_cast<float>(param(id).param->normalized_to_plain(it->value))
                                 : std::numeric_limits<float>::quiet_NaN();
    }
    // The value a factory preset gives `id` once loaded, unlocked.
    float loaded(const FactoryPreset& preset, std::string_view id) {
        // A parameter the preset leaves out goes back to its default, so the expected value is
        // never the one in place before the load. This does not hold for the exceptions, such as
        // plug-in-wide parameters and open placement.
        return preset_value(preset, id).value_or(static_cast<float>(param(id).param->default_plain()));
    }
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
    // An entry is planted so that the empty list after the load proves it was cleared.
    fields().section_names.write()->push_back({});
    *fields().preset_base.write() = {{"dead", 0.5f}};
    // Guards the premise of the pnrv check: if the preset set this id, finding 30 later would no
    // longer show that an open placement is kept.
    ASSERT_FALSE(preset_value(preset, "pnrv"));

    // Factory names are found whatever their case, and the stored current name takes the spelling
    // of the list.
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
    // The next frame records the preset base: every parameter, the old list replaced.
    EXPECT_TRUE(state_->edit_log.is_open());
    ASSERT_TRUE(state_->preset_base_request);
    // No section in the request means the whole parameter list is to be recorded, not one
    // section's share.
    EXPECT_FALSE(state_->preset_base_request->section);
    // The old base must still be there at this point, since the load itself only files the
    // request.
    EXPECT_EQ(*fields().preset_base.read(), (ParamSnapshot{{"dead", 0.5f}}));
    record_preset_base(*state_);
    EXPECT_FALSE(state_->edit_log.is_open());
    EXPECT_FALSE(state_->preset_base_request);
    const ParamSnapshot base = *fields().preset_base.read();
    // Equal size, with ids in parameter order below, shows that the planted "dead" entry is gone
    // and no parameter is left out.
    ASSERT_EQ(base.size(), state_->param_list.size());
    for (std::size_t i = 0; i < base.size(); ++i) {
        SCOPED_TRACE(base[i].id);
        const EditorParam& entry = state_->param_list.entries[i];
        EXPECT_EQ(base[i].id, entry.id);
        EXPECT_FLOAT_EQ(base[i].value, entry.ref.param->unmodulated_normalized());
    }
}

TEST_F(LoadPreset, AUserPresetBringsItsValuesAndModulationAndAnUnknownNameNothing) {
    UserPreset mine{.name = "Mine", .values = {{"hpf", 250.0f}}};
    mine.modcfg = ModConfig{};
    mine.modcfg->routes.push_back(ModRoute{});
    state_->user_presets.push_back(mine);
    const std::uint32_t generation = state_->shared->mod_generation.load();

    load_preset_by_name(*state_, *setter_, "mine");  // user names match exactly
    // An unknown name must be turned away before anything is touched: no gesture reaches the host
    // and no undo step is pushed.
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
    // The extras saved with an undo step hold the state from before the load, so the single
    // routing is found there after the live list was emptied.
    EXPECT_EQ(state_->history.extras.back().mod_cfg.routes.size(), 1u);
}

TEST_F(LoadPreset, WithLevelMatchOnTheFirstLoadTakesTheReferenceAndLaterLoadsKeepIt) {
    SharedState& shared = *state_->shared;
    set("lmatch", 0.0f);
    shared.level_match.loudness_now.store(0.25f);
    load_preset_by_name(*state_, *setter_, "Init");
    // A usable loudness of 0.25 was on offer, but with the switch off it must not become the
    // reference.
    EXPECT_EQ(shared.level_match.reference.load(), 0.0f);
    EXPECT_FALSE(state_->level_match_time);  // LEVEL MATCH is off

    set("lmatch", 1.0f);
    shared.level_match.loudness_now.store(1e-9f);  // too quiet to match against: no reference yet
    load_preset_by_name(*state_, *setter_, "Init");
    EXPECT_EQ(shared.level_match.reference.load(), 0.0f);
    // The match is timed even though no reference could be taken, so the two are checked apart.
    EXPECT_TRUE(state_->level_match_time);
    shared.level_match.loudness_now.store(0.25f);
    load_preset_by_name(*state_, *setter_, "Big Hook");
    EXPECT_EQ(shared.level_match.reference.load(), 0.25f);
    // The loudness has doubled, yet the reference must stay at 0.25. Successive loads are then
    // compared with one sound, rather than each with the preset before it.
    shared.level_match.loudness_now.store(0.5f);
    load_preset_by_name(*state_, *setter_, "Init");
    EXPECT_EQ(shared.level_match.reference.load(), 0.25f);
}

TEST_F(LoadPreset, ALoadOntoTheUsersOwnChainAsksWhetherToKeepIt) {
    ChainOrder order = DEFAULT_ORDER;
    // Swapping two neighbours is enough to make the order differ from the standard one, and with
    // no copies or options it is the only reason the question can give.
    std::swap(order[0], order[1]);
    set_chain_order(*state_, order);
    load_preset_by_name(*state_, *setter_, "Init");
    ASSERT_TRUE(state_->chain_question);
    EXPECT_EQ(state_->chain_question->preset, "Init");
    EXPECT_EQ(state_->chain_question->reasons, "your own section order");
}

// Verse holds the sound as loaded; Hook, Bridge and Ad-Lib its versions: a Signature Styles
// preset's own recipe, the generic rules for any other. Plug-in-wide and locked ids stay as
// loaded in every scene.
TEST_F(LoadPreset, AFactoryLoadFillsTheScenesWithItsSongPartVersions) {
    set_plain("in", 6);
    // Set before DELAY is locked, so the 7 expected for dly in scene 3 can only be the user's own
    // value.
    set_plain("dly", 7);
    fields().locks.write()->push_back("DELAY");
    // The expected value is a function of the loaded one, so a row can state a rule, such as
    // twelve more, without repeating the preset's numbers.
    struct Case {
        std::string_view preset;
        std::size_t scene;
        std::string_view id;
        std::function<float(float)> want;  // from the loaded value
    };
    const auto plus = [](float d) { return [d](float v) { return v + d; }; };
    const auto is = [](float x) { return [x](float) { return x; }; };
    const auto same = [](float v) { return v; };
    // Scenes count from 0: Verse, Hook, Bridge, Ad-Lib. The generic rules also limit their
    // results: dbl loaded at 40 gives 52, cut to 45, while dbl loaded at 0 gives 12, raised to 15.
    const std::array cases{
        Case{"Aussie Hard Rock Scream", 0, "rev", same},
        Case{"Aussie Hard Rock Scream", 1, "dbl", plus(12)},
        Case{"Aussie Hard Rock Scream", 1, "rev", plus(4)},
        Case{"Aussie Hard Rock Scream", 2, "rsize", plus(10)},
        Case{"Aussie Hard Rock Scream", 2, "dlyfb", same},  // locked
        Case{"Aussie Hard Rock Scream", 3, "hpf", is(180)},
        Case{"Aussie Hard Rock Scream", 3, "wmid", is(130)},
        Case{"Aussie Hard Rock Scream", 3, "dly", is(7)},  // locked, so not the preset's either
        Case{"Big Hook", 1, "dbl", [](float v) { return std::clamp(v + 12, 15.0f, 45.0f); }},
        Case{"Big Hook", 2, "rsize", [](float v) { return std::min(v + 10, 95.0f); }},
        Case{"Big Hook", 3, "wmid", is(80)},
        Case{"Big Hook", 3, "dlydiv", same},  // locked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} scene {} {}", c.preset, c.scene, c.id));
        const FactoryPreset& preset = *find_factory_preset(c.preset);
        // Each row loads its preset again, so the rows do not depend on one another.
        load_factory_preset(*state_, *setter_, preset);
        const float base = plain(c.id);  // Verse: the sound in place after the load
        EXPECT_NEAR(scene_plain(c.scene, c.id), c.want(base), 0.02f);
        for (std::size_t n = 0; n < SCENE_COUNT; ++n) EXPECT_NEAR(scene_plain(n, "in"), 6.0f, 1e-3f) << n;
    }
    const auto scenes = fields().scenes.read();
    ASSERT_EQ(scenes->size(), SCENE_COUNT);
    // The list is compared whole, so Verse must match the live sound in its set of ids as well as
    // in its values.
    EXPECT_EQ(*(*scenes)[0], collect_scene_values(*state_));
}

// A factory preset of the Modulation category brings its routings; any other load over the user's
// routings clears them and keeps them for UNDO LOAD; over none it leaves the modulation alone.
TEST_F(LoadPreset, AFactoryLoadBringsItsModulationOrKeepsTheClearedRoutings) {
    ModConfig three;
    for (const char* target : {"air", "rev", "dly"}) three.routes.push_back({.target = target});
    *fields().mod_cfg.write() = three;
    // A cleared configuration is not an empty one: it is the default with its gaps filled in, and
    // the comparison below needs that exact form.
    ModConfig filled = mod_config_default();
    mod_config_fill_defaults(filled);

    load_preset_by_name(*state_, *setter_, "Init");
    EXPECT_EQ(*fields().mod_cfg.read(), filled);
    ASSERT_TRUE(state_->mod_undo_load);
    EXPECT_EQ(*state_->mod_undo_load, three);

    ++state_->frame_count;
    const std::uint32_t generation = state_->shared->mod_generation.load();
    load_preset_by_name(*state_, *setter_, "Big Hook");
    // There were no routings left to clear, so the generation stays put. The kept three must not
    // be replaced by an empty set either, or UNDO LOAD would have nothing to give back.
    EXPECT_EQ(state_->shared->mod_generation.load(), generation);
    EXPECT_EQ(*state_->mod_undo_load, three);

    ++state_->frame_count;
    load_preset_by_name(*state_, *setter_, "Trance Gate Hook");
    EXPECT_EQ(*fields().mod_cfg.read(), *factory_preset_modulation("Trance Gate Hook"));
    EXPECT_EQ(fields().mod_cfg.read()->routes.at(0).target, "out");
    EXPECT_EQ(state_->assist_log.back().text,
              "This preset brings its own modulation (1 routing): open MOD to see or change it.");
    ++state_->frame_count;
    load_preset_by_name(*state_, *setter_, "Mod Wheel Performer");
    EXPECT_EQ(state_->assist_log.back().text,
              "This preset brings its own modulation (4 routings): open MOD to see or change it.");
}

TEST_F(LoadPreset, OneUndoBringsBackTheValuesAndTheRoutingsAFactoryLoadReplaced) {
    ModConfig mine;
    mine.routes.push_back({.target = "air", .src = 3, .depth = 0.4f});
    *fields().mod_cfg.write() = mine;
    set_plain("hpf", 300);
    // Six scenes are more than SCENE_COUNT, which shows that the load shortens the list as well as
    // filling it.
    fields().scenes.write()->resize(6, ParamSnapshot{{"hpf", 0.5f}});

    load_preset_by_name(*state_, *setter_, "Belt Grit");
    EXPECT_EQ(fields().scenes.read()->size(), SCENE_COUNT);  // a longer list is cut
    EXPECT_EQ(fields().mod_cfg.read()->routes.size(), 2u);
    EXPECT_FALSE(state_->mod_undo_load);  // a preset that brings routings keeps no UNDO LOAD

    ++state_->frame_count;
    // Step 0 is the one the load pushed. It carries the routings along with the values, so this
    // works although mod_undo_load is empty.
    undo_redo(*state_, *setter_, 0);
    EXPECT_NEAR(plain("hpf"), 300.0f, 0.5f);
    EXPECT_EQ(*fields().mod_cfg.read(), mine);
}

// The values worked out before a load are the ones the load leaves, parameter by parameter.
TEST_F(LoadPreset, FactoryResultValuesAreWhatTheLoadLeaves) {
    // These three differ in why they may survive a load: plug-in wide, locked below, and placement
    // a preset may leave open.
    set_plain("in", 6);
    set_plain("dlyfb", 40);
    set_plain("pnrv", 30);
    fields().locks.write()->push_back("DELAY");
    for (const std::string_view name : {"Big Hook", "Aussie Hard Rock Scream", "Init"}) {
        SCOPED_TRACE(name);
        const FactoryPreset& preset = *find_factory_preset(name);
        // Must be worked out before the load, because kept parameters take their result from the
        // values in place now.
        const ParamSnapshot values = factory_result_values(*state_, preset);
        EXPECT_EQ(values.size(), state_->param_list.size() - 2);  // all but "scn_on" and "scene"
        load_factory_preset(*state_, *setter_, preset);
        for (const ParamValue& v : values) {
            const fw::Param& p = *param(v.id).param;
            // The plain value goes through conversion, clamping to 0..1 and snapping before the
            // comparison. That allows an exact match instead of a tolerance.
            ASSERT_EQ(
                p.snap_normalized(std::clamp(static_cast<float>(p.plain_to_normalized(v.value)), 0.0f, 1.0f)),
                p.unmodulated_normalized())
                << v.id;
        }
        EXPECT_EQ(std::ranges::find(values, std::string_view("in"), &ParamValue::id)->value, 6.0f);
        EXPECT_EQ(std::ranges::find(values, std::string_view("dlyfb"), &ParamValue::id)->value, 40.0f);
    }
}

// With Bridge active the load ends on the Bridge version, in the same undo step; the preset base
// and Verse stay the sound as loaded. A broken scenes lock still loads and still lands on Bridge.
TEST_F(LoadPreset, WithBridgeActiveTheLoadEndsOnItsBridgeVersion) {
    // Scene 2 is Bridge, and it has to be active before the load for the load to end on it.
    set_plain("scene", 2);
    const FactoryPreset& aussie = *find_factory_preset("Aussie Hard Rock Scream");
    load_factory_preset(*state_, *setter_, aussie);
    EXPECT_EQ(state_->history.steps.size(), 1u);
    EXPECT_EQ(plain("scene"), 2.0f);
    struct Case {
        std::string_view id;
        float add;
    };
    // Three places are compared for each id. If rev were loaded at 20, scene 0 would hold 20, and
    // both the live value and scene 2 would hold 28.
    for (const Case& c : {Case{"rev", 8}, Case{"rsize", 10}, Case{"dly", 5}, Case{"dlyfb", 8}}) {
        SCOPED_TRACE(c.id);
        EXPECT_NEAR(scene_plain(0, c.id), loaded(aussie, c.id), 0.02f);
        EXPECT_NEAR(plain(c.id), loaded(aussie, c.id) + c.add, 0.02f);
        EXPECT_NEAR(scene_plain(2, c.id), plain(c.id), 1e-3f);
    }
    // The base is recorded while the Bridge values are live, yet rev must come out as loaded.
    // Taking the live value would make it 8 too high.
    record_preset_base(*state_);
    const ParamSnapshot base = *fields().preset_base.read();
    const auto rev = std::ranges::find(base, std::string_view("rev"), &ParamValue::id);
    ASSERT_NE(rev, base.end());
    EXPECT_NEAR(param("rev").param->normalized_to_plain(rev->value), loaded(aussie, "rev"), 0.02f);

    // With this lock broken the stored scenes cannot serve as evidence, so the check below reads
    // the live value. For example, rsize loaded at 90 would give 100, cut to 95.
    fields().scenes.lock().mark_broken();
    const FactoryPreset& big_hook = *find_factory_preset("Big Hook");
    load_factory_preset(*state_, *setter_, big_hook);
    EXPECT_EQ(current(), "Big Hook");
    EXPECT_NEAR(plain("rsize"), std::min(loaded(big_hook, "rsize") + 10, 95.0f), 0.02f);
}

TEST_F(LoadPreset, StepWalksTheFactoryListThenTheUserPresetsAndWraps) {
    // The user preset comes after the last factory one, which makes it the neighbour of "Init"
    // when stepping backwards.
    state_->user_presets.push_back(UserPreset{.name = "Zed", .values = {}});
    const std::size_t factory = factory_preset_list().size();
    struct Case {
        std::string from;
        int step;
        std::string want;
    };
    // "Init" is the first factory preset. An unknown name starts at an end of the factory list:
    // forwards gives its first entry, backwards its last, not the user preset "Zed".
    const std::array cases{
        Case{"Init", +1, std::string(factory_name(1))},
        Case{"Init", -1, "Zed"},
        Case{"Zed", +1, std::string(factory_name(0))},
        Case{"no such preset", +1, std::string(factory_name(0))},
        Case{"no such preset", -1, std::string(factory_name(factory - 1))},
    };
    // The current name is written directly for each case, so no case starts from where the one
    // before it ended.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + (c.step > 0 ? " +1" : " -1"));
        *fields().preset_name.write() = c.from;
        step_preset(*state_, *setter_, c.step);
        EXPECT_EQ(current(), c.want);
    }
}

TEST_F(LoadPreset, StepDoesNothingWithoutAReadableCurrentName) {
    // A broken lock makes the name unreadable, which differs from an unknown name: there is no
    // place to step from, so the call must leave before it pushes an undo step or starts a
    // gesture.
    fields().preset_name.lock().mark_broken();
    step_preset(*state_, *setter_, +1);
    EXPECT_TRUE(host_->gestures.empty());
    EXPECT_EQ(state_->history.steps.size(), 0u);
}

}  // namespace
}  // namespace keld::test_editor
