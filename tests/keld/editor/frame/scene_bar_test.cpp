/*
 * Tests the scene bar: switching scenes with morph off and on, storing edits, filling scenes from
 * templates, and the page buttons. Clicks go through real frames, and the results are read from
 * the parameters, the stored scene slots, the undo steps and the recall posted for the audio
 * thread. A switch first stores the current sound in a scene, then moves to the target either by
 * setting parameters at once or by posting a snapshot to glide to. Snapshots hold normalized
 * values, so the tests convert wherever they think in plain units.
 */
#include "keld/editor/frame/scene_bar.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "controls_fixture.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/preset_value.h"

namespace keld::test_editor {
namespace {

// 28 points high, so the y of 114 used by the clicks is its middle.
constexpr ControlRect BAR{0, 100, 1000, 128};

class SceneBar : public ControlsFixture, public ::testing::Test {
  protected:
    void draw() { scene_page_bar(ui_, *setter_, *state_, BAR); }
    // Hover, press and release at (x, y), the bar drawn each frame.
    void click(float x, float y) {
        frame({.x = x, .y = y}, [&] { draw(); });
        frame({.x = x, .y = y, .down = true}, [&] { draw(); });
        frame({.x = x, .y = y}, [&] { draw(); });
    }
    // Scene buttons start 62 points in and repeat every 70; scene 2 is clicked at x = 62 + 140 +
    // 30 = 232.
    void click_scene(std::size_t n) { click(BAR.x0 + 62 + 70 * static_cast<float>(n) + 30, 114); }
    // The fixture's set() takes a normalized value, so the plain one is converted through the
    // parameter's own range.
    void set_plain(std::string_view id, float plain) {
        set(id, static_cast<float>(param(id).param->plain_to_normalized(plain)));
    }
    float plain(std::string_view id) { return param(id).param->unmodulated_plain(); }
    PersistedFields& fields() { return state_->params->fields; }
    // A scene list that is too short and an empty slot both come back as nullopt, so callers need
    // not know how many entries are stored.
    std::optional<ParamSnapshot> slot(std::size_t n) {
        const auto scenes = fields().scenes.read();
        return n < scenes->size() ? (*scenes)[n] : std::nullopt;
    }
    // The recall posted since the last call, taken as the audio thread takes it.
    std::optional<ParamSnapshot> pending() {
        PendingRecall& slot = state_->shared->pending_recall;
        fw::HandoverBox<ParamSnapshot>* box = slot.take_posted();
        // Nothing was posted, so there is no box to give back.
        if (box == nullptr) return std::nullopt;
        // The value is moved out before the box is returned, since the box may be reused from then
        // on. Taking also empties the slot: a second call finds nothing until another recall is
        // posted.
        std::optional<ParamSnapshot> taken(std::move(box->value));
        slot.give_back(box);
        return taken;
    }
};

TEST_F(SceneBar, ClickingTheActiveSceneChangesNothing) {
    click_scene(0);
    EXPECT_EQ(undo_steps(), 0u);
    EXPECT_TRUE(host_->gestures.empty());
    // The mark is the scene index plus one after a switch, so 0 here means that none took place.
    EXPECT_EQ(state_->shared->scene_mark.load(), 0u);
    EXPECT_FALSE(slot(0));
    EXPECT_EQ(state_->hint.substr(0, 13), "Scene Verse: ");
}

TEST_F(SceneBar, MorphOffStoresTheSoundAndMovesToTheTargetAtOnceOrByGlide) {
    // An empty target becomes a copy of the sound: nothing audible changes, both dots light.
    set_plain("hpf", 200);
    // Leaves Verse, scene 0, for Hook, scene 1, whose slot is still empty.
    click_scene(1);
    ASSERT_TRUE(slot(0) && slot(1));
    EXPECT_EQ(*slot(0), *slot(1));
    EXPECT_EQ(*slot(0), collect_scene_values(*state_));
    EXPECT_EQ(plain("scene"), 1.0f);
    EXPECT_EQ(state_->shared->scene_mark.load(), 2u);
    EXPECT_EQ(undo_steps(), 1u);
    EXPECT_FALSE(pending());

    // Bridge holds another sound; below 5 ms of glide it is set at once, from 5 ms it glides.
    struct Case {
        float glide_ms;
        bool glides;
    };
    for (const Case c : {Case{4.9f, false}, Case{5.0f, true}}) {
        SCOPED_TRACE(fmt::format("glide {} ms", c.glide_ms));
        // Both rounds share one state, so each starts again from Hook with the filter at 200.
        set_plain("scene", 1);
        set_plain("hpf", 200);
        ParamSnapshot bridge = collect_scene_values(*state_);
        // Bridge differs from the current sound in this one value, which makes it easy to see
        // whether the switch has been applied.
        std::ranges::find(bridge, "hpf", &ParamValue::id)->value =
            param("hpf").param->plain_to_normalized(500);
        (*fields().scenes.write())[2] = bridge;
        set_plain("sglide", c.glide_ms);
        click_scene(2);
        EXPECT_EQ(plain("scene"), 2.0f);
        // Taking the recall here also keeps it from being mistaken for the next round's.
        const std::optional<ParamSnapshot> glide = pending();
        EXPECT_EQ(glide.has_value(), c.glides);
        // During a glide the parameter keeps its 200, as the target travels in the posted
        // snapshot; without one it reads 500 right after the click. The tolerance covers the trip
        // through normalized values.
        EXPECT_NEAR(plain("hpf"), c.glides ? 200.0f : 500.0f, 0.5f);
        if (glide) {
            EXPECT_EQ(*glide, bridge);
        }
    }
}

TEST_F(SceneBar, MorphOnJumpsTheDotToTheCornerWithoutAnUndoStep) {
    set("mphon", 1.0f);
    set_plain("hpf", 300);
    click_scene(3);
    // Scene 3 sits at the corner (1, 1) of the morph pad.
    EXPECT_EQ(plain("mphx"), 1.0f);
    EXPECT_EQ(plain("mphy"), 1.0f);
    EXPECT_EQ(plain("scene"), 3.0f);
    EXPECT_EQ(state_->shared->scene_mark.load(), 4u);
    EXPECT_EQ(undo_steps(), 0u);
    EXPECT_FALSE(pending());
    // The sound went into the scene nearest the dot before it moved: Verse, all scenes empty.
    ASSERT_TRUE(slot(0));
    const ParamSnapshot verse = *slot(0);
    const auto hpf = std::ranges::find(verse, "hpf", &ParamValue::id);
    EXPECT_EQ(hpf->value, param("hpf").param->unmodulated_normalized());
}

// The scenes sit at the corners of the unit square: 0 at (0, 0), 1 at (1, 0), 2 at (0, 1) and 3 at
// (1, 1). At (0.5, 0.5) all four are equally far, so 3 wins; (0.2, 0.9) is plainly closest to
// scene 2.
TEST(SceneBlend, NearestSceneTiesGoToTheHigherIndex) {
    struct Case {
        float x, y;
        std::size_t want;
    };
    for (const Case c :
         {Case{0, 0, 0}, Case{0.5f, 0, 1}, Case{0.5f, 0.5f, 3}, Case{0.2f, 0.9f, 2}, Case{1, 1, 3}}) {
        SCOPED_TRACE(fmt::format("({}, {})", c.x, c.y));
        EXPECT_EQ(nearest_scene(c.x, c.y), c.want);
    }
}

TEST(SceneBlend, PerformBlinksForThreeTenthsOfEveryHalfSecond) {
    struct Case {
        double seconds;
        bool lit;
    };
    // Only the remainder within the half second counts: 10.76 leaves 0.26 and is lit, 10.81 leaves
    // 0.31 and is dark.
    for (const Case c : {Case{0.0, true}, Case{0.29, true}, Case{0.31, false}, Case{0.49, false},
                         Case{0.5, true}, Case{10.76, true}, Case{10.81, false}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(perform_blink_on(c.seconds), c.lit);
    }
}

TEST_F(SceneBar, EditsUnderMorphGoIntoTheNearestSceneOnlyWhereTheyLeaveTheBlend) {
    set("mphon", 1.0f);
    // Taken before the dot and the filter move, so it holds the values from before the edit. Both
    // filled scenes get this same snapshot, which makes their blend equal to it at any weight; hpf
    // is then the only sound value that leaves the blend.
    ParamSnapshot verse = collect_scene_values(*state_);
    (*fields().scenes.write()) = SceneSet{verse, verse, std::nullopt, std::nullopt};
    set_plain("mphx", 0.5f);  // Verse and Hook weigh 0.5 each: Hook is the nearest
    set_plain("hpf", 400);
    save_edits_to_nearest_scene(*state_);
    const auto value_of = [](const ParamSnapshot& s, std::string_view id) {
        return std::ranges::find(s, id, &ParamValue::id)->value;
    };
    EXPECT_EQ(value_of(*slot(1), "hpf"), param("hpf").param->unmodulated_normalized());
    EXPECT_EQ(value_of(*slot(0), "hpf"), value_of(verse, "hpf"));
    EXPECT_EQ(value_of(*slot(1), "mphx"), value_of(verse, "mphx"));  // performance controls stay out
}

TEST_F(SceneBar, TemplateFillsFourScenesFromItsPresetsAndStartsOnVerse) {
    // Starts away from Verse, so that the scene reading 0 later shows the template moved it.
    set_plain("scene", 2);
    set_plain("in", 6);  // plug-in wide: every scene keeps it
    const float x = BAR.x0 + 466 + 20;
    click(x, 114);  // TEMPLATES opens the popup from the next frame on
    // Row 0, "Afro / Latin Pack", sits 6 points into the popup below the button.
    const float row_x = BAR.x0 + 466 + 6 + 100, row_y = BAR.y1 - 3 + 4 + 6 + 15;
    // With this bar the click lands at (572, 150), the middle of a row 30 points high whose top is
    // at 135.
    click(row_x, row_y);
    EXPECT_EQ(undo_steps(), 1u);
    EXPECT_EQ(plain("scene"), 0.0f);
    EXPECT_EQ(state_->shared->scene_mark.load(), 1u);
    EXPECT_EQ(state_->assist_log.back().text,
              "Loaded the Afro / Latin Pack: Verse, Hook, Bridge and Ad-Lib scenes are ready.");
    const SceneTemplate& pack = scene_templates()[0];
    for (std::size_t n = 0; n < SCENE_COUNT; ++n) {
        SCOPED_TRACE(pack.presets[n]);
        ASSERT_TRUE(slot(n));
        const ParamSnapshot s = *slot(n);
        const FactoryPreset* preset = find_factory_preset(pack.presets[n]);
        ASSERT_NE(preset, nullptr);
        const auto hpf = std::ranges::find(s, "hpf", &ParamValue::id);
        // A preset need not list every parameter; one it leaves out is expected at its default.
        const float want = preset_value(*preset, "hpf").value_or(param("hpf").param->default_plain());
        EXPECT_NEAR(param("hpf").param->normalized_to_plain(hpf->value), want, 0.5f);
        EXPECT_EQ(std::ranges::find(s, "in", &ParamValue::id)->value,
                  param("in").param->unmodulated_normalized());
    }
    EXPECT_EQ(*slot(0), collect_scene_values(*state_));  // Verse is what plays now
}

TEST_F(SceneBar, AMissingTemplatePresetGivesDefaultsButKeepsGlobalAndLockedValues) {
    set_plain("hpf", 400);
    set_plain("dlyfb", 40);
    set_plain("in", 6);
    fields().locks.write()->push_back("DELAY");
    // A null preset stands for a name that was not found. The result then mixes three sources:
    // defaults for hpf, the current value for dlyfb because DELAY is locked, and the current value
    // for the plug-in wide in. All three are changed beforehand so that kept values can be told
    // from defaults.
    const ParamSnapshot scene = scene_template_values(*state_, collect_scene_values(*state_), nullptr);
    const auto value_of = [&](std::string_view id) {
        return std::ranges::find(scene, id, &ParamValue::id)->value;
    };
    EXPECT_EQ(value_of("hpf"), param("hpf").param->default_normalized());
    EXPECT_EQ(value_of("dlyfb"), param("dlyfb").param->unmodulated_normalized());
    EXPECT_EQ(value_of("in"), param("in").param->unmodulated_normalized());
}

TEST(SceneTemplates, TableNamesFactoryPresetsAndLaysOutTwoColumns) {
    const std::span<const SceneTemplate> rows = scene_templates();
    ASSERT_EQ(rows.size(), 21u);
    for (const SceneTemplate& row : rows)
        for (const std::string_view name : row.presets) EXPECT_NE(find_factory_preset(name), nullptr) << name;
    EXPECT_EQ(rows[14].presets[3], "Background Keld");
    EXPECT_EQ(rows[20].name, "Trap Pack");
    EXPECT_EQ(templates_row_hint(rows[0]),
              "Afro / Latin Pack: Verse = Puerto Rico Reggaeton Trap, Hook = Big Hook, Bridge = Studio Wide, "
              "Ad-Lib = Ad-Lib Throw");
    struct Case {
        std::size_t t;
        float x, y;
    };
    // Rows are 30 high and repeat every 34 points, eleven in the left column and ten in the right.
    // Row 10 starts at 6 + 10 * 34 = 346; row 11 opens the second column at x = 6 + 248 + 6 = 260;
    // row 20 is the tenth there, at 6 + 9 * 34 = 312.
    for (const Case c : {Case{0, 6, 6}, Case{10, 6, 346}, Case{11, 260, 6}, Case{20, 260, 312}}) {
        SCOPED_TRACE(c.t);
        const ControlRect r = scene_template_rect(100, 50, c.t);
        EXPECT_EQ(r.x0, 100 + c.x);
        EXPECT_EQ(r.y0, 50 + c.y);
        EXPECT_EQ(r.width(), 248);
        EXPECT_EQ(r.height(), 30);
    }
}

TEST_F(SceneBar, LockedSectionsKeepTheirValuesInAllFourTemplateScenes) {
    set_plain("dlyfb", 40);
    fields().locks.write()->push_back("DELAY");
    // Read before the template loads, as the load could otherwise change the value it is compared
    // with.
    const float locked = param("dlyfb").param->unmodulated_normalized();
    // Calls the load directly with the last row of the table, without going through the popup.
    load_scene_template(*state_, *setter_, 20);
    for (std::size_t n = 0; n < SCENE_COUNT; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(slot(n));
        const ParamSnapshot scene = *slot(n);
        EXPECT_EQ(std::ranges::find(scene, "dlyfb", &ParamValue::id)->value, locked);
    }
    EXPECT_EQ(param("dlyfb").param->unmodulated_normalized(), locked);
}

TEST_F(SceneBar, PageButtonsOpenTheirPagesAndPerformClearsTheWayBack) {
    // Set first so that the PERFORM click has something to clear.
    state_->back_to_perform = true;
    click(BAR.x0 + 546 + 30, 114);
    EXPECT_TRUE(state_->perform_open);
    EXPECT_FALSE(state_->back_to_perform);
    // MIXER and HISTORY are placed from the bar's right edge, PERFORM and MATCH from its left.
    click(BAR.x1 - 184 + 40, 114);
    EXPECT_TRUE(state_->mixer_open);
    click(BAR.x1 - 92 + 40, 114);
    EXPECT_TRUE(state_->history_open);
    click(BAR.x0 + 620 + 20, 114);
    EXPECT_TRUE(state_->match_open);
}

TEST_F(SceneBar, ChainLinkHintShowsTheStateBeforeTheClick) {
    click(BAR.x0 + 412 + 20, 114);
    EXPECT_EQ(plain("scnchain"), 1.0f);
    EXPECT_EQ(state_->assist_log.back().text,
              "Scenes now carry the chain: change the order or add copies, and this scene keeps them.");
    // The hint of the release frame was written before the click switched it on.
    EXPECT_EQ(state_->hint, scene_chain_hint(false));
    click(BAR.x0 + 346 + 20, 114);
    EXPECT_EQ(plain("scn_on"), 1.0f);
}

TEST_F(SceneBar, ABrokenScenesLockShowsNoSceneAndStoresNothing) {
    // From here on the stored scenes count as unreadable, so every slot reports empty rather than
    // the bar failing.
    fields().scenes.lock().mark_broken();
    EXPECT_EQ(stored_scenes(*state_), (std::array<bool, SCENE_COUNT>{}));
    click_scene(1);
    EXPECT_EQ(plain("scene"), 1.0f);  // the switch itself still happens
    // Without a readable target scene there is no snapshot to glide to, so no recall may reach the
    // audio thread.
    EXPECT_FALSE(pending());
}

}  // namespace
}  // namespace keld::test_editor
