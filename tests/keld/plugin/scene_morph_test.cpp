// Scenes and morphing: recall at once and along a glide, the pad's blend of four scenes with its
// section fades, the chain morph with its one layout switch, and the scene chains.
#include "keld/plugin/scene_morph.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "own_moves_fixture.h"

namespace keld {
namespace {

constexpr float RATE = 48000.0f;

struct SceneRig : test_support::OwnMoves {
    SceneRuntime rt;
    SceneRig() { rt.glide.reserve(list.size()); }
    PersistedFields& fields() { return plugin->params().fields; }
    LayoutFields layout() { return {fields(), *plugin->shared()}; }
    // "dlydiv" step k of its 20 as a normalised value.
    static float div(int k) { return static_cast<float>(k) / 19.0f; }
    void blend(float x, float y, bool on = true) {
        out.clear();
        blend_scenes(rt, {.on = on, .x = x, .y = y}, fields().scenes, index, writer());
    }
};

TEST(SceneRecall, GlideZeroSetsEverythingInOneBlockAndDropsARunningGlide) {
    SceneRig r;
    r.set_norm("rev", 0.1f);
    recall_scene(r.rt, {{"rev", 0.9f}}, 1000.0f, RATE, r.index, r.writer());
    ASSERT_FALSE(r.rt.glide.empty());
    recall_scene(r.rt, {{"rev", 0.6f}, {"dlydiv", SceneRig::div(5)}, {"mphx", 0.7f}}, 0.0f, RATE, r.index,
                 r.writer());
    EXPECT_TRUE(r.rt.glide.empty());
    EXPECT_FLOAT_EQ(r.norm("rev"), 0.6f);
    EXPECT_NEAR(r.norm("dlydiv"), SceneRig::div(5), 1e-6);
    EXPECT_NE(r.norm("mphx"), 0.7f) << "performance controls are left alone";
    EXPECT_NEAR(r.reported("rev"), 0.6, 1e-6);
}

TEST(SceneRecall, GlideJumpsSteppedAtHalfEndsFloatsOnTargetAndASecondRecallStartsFromNow) {
    SceneRig r;
    r.set_norm("rev", 0.0f);
    r.set_norm("dlydiv", SceneRig::div(0));
    const float ms = 100.0f;  // 4800 samples
    recall_scene(r.rt, {{"rev", 0.8f}, {"dlydiv", SceneRig::div(10)}}, ms, RATE, r.index, r.writer());
    EXPECT_EQ(r.norm("rev"), 0.0f) << "a glide starts at the next step";

    step_scene_glide(r.rt, 2000, r.writer());  // t = 0.4167
    EXPECT_NEAR(r.norm("dlydiv"), SceneRig::div(0), 1e-6);
    const float t = 2000.0f / 4800.0f;
    EXPECT_NEAR(r.norm("rev"), 0.8f * (3 - 2 * t) * t * t, 1e-3);  // "rev" snaps to its step
    step_scene_glide(r.rt, 400, r.writer());                       // t = 0.5
    EXPECT_NEAR(r.norm("dlydiv"), SceneRig::div(10), 1e-6);

    // A second recall glides from where the first had got to.
    const float now = r.norm("rev");
    recall_scene(r.rt, {{"rev", 0.2f}}, ms, RATE, r.index, r.writer());
    ASSERT_EQ(r.rt.glide.size(), 1u);
    EXPECT_EQ(r.rt.glide[0].start, now);
    for (int i = 0; i < 20; ++i) step_scene_glide(r.rt, 512, r.writer());
    EXPECT_EQ(r.norm("rev"), 0.2f) << "exactly on the target";
    EXPECT_TRUE(r.rt.glide.empty());
}

TEST(SceneBlend, CentreWeightsNearestSceneAndSectionFades) {
    SceneRig r;
    const auto scene = [](float rev, int div, float on, float mix) {
        return ParamSnapshot{{"rev", rev}, {"dlydiv", SceneRig::div(div)}, {"rev_on", on}, {"revsec", mix}};
    };
    *r.fields().scenes.write() = {scene(0.0f, 1, 1, 0.8f), scene(0.4f, 2, 1, 0.6f), scene(0.8f, 3, 0, 0.5f),
                                  scene(0.2f, 4, 0, 0.5f)};
    r.blend(0.5f, 0.5f);
    EXPECT_NEAR(r.norm("rev"), 0.25f * (0.0f + 0.4f + 0.8f + 0.2f), 1e-6);
    EXPECT_NEAR(r.norm("dlydiv"), SceneRig::div(4), 1e-6) << "ties go to scene 3";
    EXPECT_EQ(r.norm("rev_on"), 1.0f) << "on in half the weight: the switch stays on";
    EXPECT_NEAR(r.norm("revsec"), 0.25f * 0.8f + 0.25f * 0.6f, 1e-6) << "the mix fades";
    EXPECT_NEAR(r.reported("revsec"), r.norm("revsec"), 1e-6);

    r.blend(0.0f, 1.0f);  // scene 2 alone: switched off, mix as stored
    EXPECT_EQ(r.norm("rev_on"), 0.0f);
    EXPECT_NEAR(r.norm("revsec"), 0.5f, 1e-6);
    r.blend(0.0f, 0.0f);
    EXPECT_EQ(r.norm("rev_on"), 1.0f);
    EXPECT_NEAR(r.norm("revsec"), 0.8f, 1e-6);
}

TEST(SceneBlend, TinyMovesChangeNothingAndSwitchingThePadOnReapplies) {
    SceneRig r;
    *r.fields().scenes.write() = {ParamSnapshot{{"rev", 0.0f}}, ParamSnapshot{{"rev", 1.0f}}};
    r.blend(0.5f, 0.0f);
    EXPECT_NEAR(r.norm("rev"), 0.5f, 1e-6);
    r.set_norm("rev", 0.9f);
    r.blend(0.500009f, 0.0f);
    EXPECT_EQ(r.norm("rev"), 0.9f) << "a move under 1e-5";
    EXPECT_EQ(r.out.size(), 0u);
    r.blend(0.5f, 0.0f, false);
    r.blend(0.5f, 0.0f);
    EXPECT_NEAR(r.norm("rev"), 0.5f, 1e-6) << "on again: applied once more";
}

TEST(MorphMotion, RunsFreeOrLockedToTheSongAndABusyPathKeepsThePosition) {
    SceneRig r;
    const MorphControls c{
        .on = true, .x = 0.5f, .y = 0.5f, .motion = 1, .rate_hz = 2.0f, .division = 7, .size_pct = 100};
    advance_morph_motion(r.rt, c, r.fields().morph_path, 120.0, std::nullopt, 4800, RATE);
    EXPECT_TRUE(r.rt.motion_active);
    EXPECT_NEAR(r.rt.motion_phase, 0.2, 1e-9) << "2 Hz over 0.1 s";

    MorphControls synced = c;
    synced.sync = true;  // 1/4 at 120 BPM: two cycles a second, one per beat
    advance_morph_motion(r.rt, synced, r.fields().morph_path, 120.0, 3.25, 512, RATE);
    EXPECT_NEAR(r.rt.motion_phase, 3.25, 1e-9) << "locked to the song position";
    advance_morph_motion(r.rt, synced, r.fields().morph_path, 120.0, std::nullopt, 4800, RATE);
    EXPECT_NEAR(r.rt.motion_phase, 3.45, 1e-9) << "stopped transport: free at the synced rate";

    const float x = r.rt.motion_x;
    {
        const auto busy = r.fields().morph_path.write();
        advance_morph_motion(r.rt, c, r.fields().morph_path, 120.0, std::nullopt, 4800, RATE);
    }
    EXPECT_EQ(r.rt.motion_x, x);
    EXPECT_TRUE(r.rt.motion_active);
    advance_morph_motion(r.rt, MorphControls{.on = true}, r.fields().morph_path, 120.0, std::nullopt, 64,
                         RATE);
    EXPECT_FALSE(r.rt.motion_active) << "motion off";
}

TEST(ChainMorph, NewGenerationMovesNothingHalfwaySwitchesTheLayoutOnceBypassStays) {
    SceneRig r;
    ChainSide a{.vals = {{"rev", 0.0f}, {"byp", 0.0f}, {"dlydiv", SceneRig::div(0)}},
                .order = {12, 0, 1, 2, 3, 4, 13, 5, 6, 7, 8, 9, 10},
                .tabs = {{2, 1}}};
    ChainSide b{.vals = {{"rev", 1.0f}, {"byp", 1.0f}, {"dlydiv", SceneRig::div(8)}}, .tabs = {{5, 2}}};
    *r.fields().chain_morph.write() = ChainMorph{.a = a, .b = b, .gen = 7};
    r.set_norm("rev", 0.3f);
    const auto morph = [&](float amount) {
        r.out.clear();
        apply_chain_morph(r.rt, {.chain_amount = amount}, r.layout(), r.index, r.writer());
    };
    morph(0.2f);
    EXPECT_EQ(r.norm("rev"), 0.3f) << "a new gen resynchronises only";
    EXPECT_EQ(r.rt.chain_side, 0);

    morph(0.4f);
    EXPECT_NEAR(r.norm("rev"), 0.4f, 1e-6);
    EXPECT_EQ(r.norm("dlydiv"), SceneRig::div(0));
    EXPECT_EQ(r.norm("byp"), 0.0f);
    const auto copies_gen = r.fields().section_copies.generation();

    morph(0.6f);  // crossing the middle: B's layout, once
    EXPECT_NEAR(r.norm("dlydiv"), SceneRig::div(8), 1e-6);
    EXPECT_EQ(r.norm("byp"), 0.0f) << "bypass is never morphed";
    EXPECT_EQ(*r.fields().section_copies.read(), b.tabs);
    EXPECT_EQ(r.plugin->shared()->chain_order[0].load(), DEFAULT_ORDER[0]) << "B's empty order normalises";
    const auto after = r.fields().section_copies.generation();
    EXPECT_GT(after, copies_gen);
    morph(0.8f);
    EXPECT_EQ(r.fields().section_copies.generation(), after) << "no second layout write";

    morph(0.3f);  // back across: A's layout
    EXPECT_EQ(*r.fields().section_copies.read(), a.tabs);
    EXPECT_EQ(r.plugin->shared()->chain_order[0].load(), 12);
    EXPECT_EQ(*r.fields().chain_order.read(), a.order);
}

TEST(ChainMorph, ALayoutWhoseFieldIsBusyIsAppliedWholeOnALaterBlock) {
    SceneRig r;
    ChainSide a{.vals = {{"rev", 0.0f}}, .tabs = {{2, 1}}};
    ChainSide b{
        .vals = {{"rev", 1.0f}}, .order = {12, 0, 1, 2, 3, 4, 13, 5, 6, 7, 8, 9, 10}, .tabs = {{5, 2}}};
    *r.fields().chain_morph.write() = ChainMorph{.a = a, .b = b, .gen = 1};
    const auto morph = [&](float amount) {
        apply_chain_morph(r.rt, {.chain_amount = amount}, r.layout(), r.index, r.writer());
    };
    morph(0.0f);
    {
        const auto busy = r.fields().section_opts.read();  // e.g. a state save reading it
        morph(0.7f);
        EXPECT_TRUE(r.fields().section_copies.read()->empty()) << "nothing of the layout changed";
        EXPECT_EQ(r.plugin->shared()->chain_order[0].load(), DEFAULT_ORDER[0]);
    }
    morph(0.7f);  // same amount: the pending layout is still applied
    EXPECT_EQ(*r.fields().section_copies.read(), b.tabs);
    EXPECT_EQ(*r.fields().chain_order.read(), b.order);
    EXPECT_EQ(r.plugin->shared()->chain_order[0].load(), 12);
}

TEST(SceneChains, LeftSceneKeepsTheLiveLayoutAndTheEnteredOneBecomesLive) {
    SceneRig r;
    *r.fields().section_copies.write() = {{1, 1}};
    ChainSide stored{.order = {12, 0, 1, 2, 3, 4, 13, 5, 6, 7, 8, 9, 10}, .tabs = {{4, 3}}};
    *r.fields().scene_chains.write() = {std::nullopt, stored};  // fewer than four slots
    {
        const auto busy = r.fields().scene_chains.read();
        EXPECT_FALSE(switch_scene_chain(r.layout(), 0, 1)) << "busy: the caller retries";
    }
    ASSERT_TRUE(switch_scene_chain(r.layout(), 0, 1));
    const auto chains = r.fields().scene_chains.read();
    ASSERT_EQ(chains->size(), 4u);
    ASSERT_TRUE((*chains)[0]);
    EXPECT_EQ((*chains)[0]->tabs, (std::vector<SectionCopy>{{1, 1}}));
    EXPECT_TRUE((*chains)[0]->vals.empty());
    EXPECT_EQ(*r.fields().section_copies.read(), stored.tabs);
    EXPECT_EQ(r.plugin->shared()->chain_order[0].load(), 12);
}

}  // namespace
}  // namespace keld
