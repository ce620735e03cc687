// Scenes and morphing: recall at once and along a glide, the pad's blend of four scenes with its
// section fades, the chain morph with its one layout switch, and the scene chains.
#include "keld/plugin/scene_morph.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>

#include "keld/state/state_record.h"
#include "own_moves_fixture.h"
#include "support/alloc_counter.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;

struct SceneRig : test_support::OwnMoves {
    SceneRuntime rt;
    LayoutHandover handover;
    SceneRig() { rt.glide.reserve(list.size()); }
    PersistedFields& fields() { return plugin->params().fields; }
    LayoutFields layout() { return {fields(), *plugin->shared(), handover}; }
    // A fresh set, as activation makes it: the spent set freed, one on its way replaced.
    void make_copies() { handover.renew(fields(), *plugin->shared()); }
    // What the main thread does when called: frees the spent set and makes the one asked for.
    void serve_copies() { handover.serve(fields(), *plugin->shared()); }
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
    r.make_copies();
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

    // Back and forth again before the main thread made new copies: the lists each switch lets
    // go of are the other chain's copy, so nothing waits, allocates or frees.
    test::AllocationCounter allocations;
    for (const float amount : {0.9f, 0.1f, 0.7f}) morph(amount);
    EXPECT_EQ(allocations.count() + allocations.frees(), 0u);
    EXPECT_FALSE(r.rt.layout_pending);
    EXPECT_EQ(*r.fields().section_copies.read(), b.tabs);
    EXPECT_EQ(*r.fields().chain_order.read(),
              std::vector<std::uint8_t>(DEFAULT_ORDER.begin(), DEFAULT_ORDER.end()));
}

TEST(ChainMorph, ASectionOnInOneChainOnlyFadesInByItsMix) {
    SceneRig r;
    const ChainSide a{.vals = {{"rev_on", 0.0f}, {"revsec", 0.9f}, {"rev", 0.2f}}};
    const ChainSide b{.vals = {{"rev_on", 1.0f}, {"revsec", 0.8f}, {"rev", 0.6f}}};
    *r.fields().chain_morph.write() = ChainMorph{.a = a, .b = b, .gen = 3};
    r.make_copies();
    apply_chain_morph(r.rt, {.chain_amount = 0.5f}, r.layout(), r.index, r.writer());  // new gen: resync
    struct Case {
        float amount, rev_on, revsec, rev;
    };
    const std::array cases{Case{0.25f, 1.0f, 0.2f, 0.3f}, Case{1.0f, 1.0f, 0.8f, 0.6f},
                           Case{0.75f, 1.0f, 0.6f, 0.5f}, Case{0.0f, 0.0f, 0.0f, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        apply_chain_morph(r.rt, {.chain_amount = c.amount}, r.layout(), r.index, r.writer());
        EXPECT_EQ(r.norm("rev_on"), c.rev_on);
        EXPECT_NEAR(r.norm("revsec"), c.revsec, 1e-6) << "B's mix scaled by the amount";
        EXPECT_NEAR(r.norm("rev"), c.rev, 1e-6);
    }
}

TEST(ChainMorph, ChainsStoredAfterTheCopiesWereMadeWaitForNewCopies) {
    SceneRig r;
    r.make_copies();  // made before the chains exist
    *r.fields().chain_morph.write() =
        ChainMorph{.a = ChainSide{.tabs = {{2, 1}}}, .b = ChainSide{.tabs = {{5, 2}}}};
    const auto morph = [&](float amount) {
        apply_chain_morph(r.rt, {.chain_amount = amount}, r.layout(), r.index, r.writer());
    };
    morph(0.0f);
    morph(0.8f);
    EXPECT_TRUE(r.rt.layout_pending);
    EXPECT_TRUE(r.fields().section_copies.read()->empty());
    EXPECT_TRUE(r.handover.asked()) << "the main thread is asked for copies";
    r.serve_copies();
    morph(0.8f);
    EXPECT_FALSE(r.rt.layout_pending);
    EXPECT_EQ(*r.fields().section_copies.read(), (std::vector<SectionCopy>{{5, 2}}));
}

TEST(ChainMorph, ALayoutWhoseFieldIsBusyIsAppliedWholeOnALaterBlock) {
    SceneRig r;
    ChainSide a{.vals = {{"rev", 0.0f}}, .tabs = {{2, 1}}};
    ChainSide b{
        .vals = {{"rev", 1.0f}}, .order = {12, 0, 1, 2, 3, 4, 13, 5, 6, 7, 8, 9, 10}, .tabs = {{5, 2}}};
    *r.fields().chain_morph.write() = ChainMorph{.a = a, .b = b, .gen = 1};
    r.make_copies();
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
    r.make_copies();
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

TEST(SceneChains, SwitchingBackAndForthSwapsReadyCopiesWithoutAllocating) {
    SceneRig r;
    const std::vector<SectionCopy> live{{1, 1}}, two{{4, 3}}, edited{{6, 1}};
    *r.fields().section_copies.write() = live;
    *r.fields().section_copies_names.write() = {{4, 3, "a name longer than any short string", 0}};
    *r.fields().scene_chains.write() = {std::nullopt, std::nullopt, ChainSide{.tabs = two}};
    r.make_copies();
    // Compared in place: a copy of the list would allocate.
    const auto live_copies = [&](const std::vector<SectionCopy>& want) {
        return *r.fields().section_copies.read() == want;
    };

    {
        test::AllocationCounter allocations;
        ASSERT_TRUE(switch_scene_chain(r.layout(), 0, 2));
        EXPECT_TRUE(live_copies(two));
        ASSERT_TRUE(switch_scene_chain(r.layout(), 2, 0));  // no new copies made in between
        EXPECT_TRUE(live_copies(live));
        ASSERT_TRUE(switch_scene_chain(r.layout(), 0, 2));
        EXPECT_TRUE(live_copies(two));
        EXPECT_EQ(allocations.count() + allocations.frees(), 0u);
    }
    {
        const auto chains = r.fields().scene_chains.read();
        ASSERT_TRUE((*chains)[0]);
        EXPECT_EQ((*chains)[0]->tabs, live);
        ASSERT_EQ((*chains)[0]->names.size(), 1u);
        EXPECT_EQ(std::get<2>((*chains)[0]->names[0]), "a name longer than any short string");
        EXPECT_EQ((*chains)[2]->tabs, two);
    }

    // A layout the user changed while in scene 2 is stored when it is left; entering scene 1,
    // which holds no chain, keeps the live layout.
    *r.fields().section_copies.write() = edited;
    EXPECT_FALSE(switch_scene_chain(r.layout(), 2, 1)) << "the live layout has no copy yet";
    EXPECT_TRUE(r.handover.asked());
    r.serve_copies();
    ASSERT_TRUE(switch_scene_chain(r.layout(), 2, 1));
    EXPECT_TRUE(live_copies(edited));
    EXPECT_EQ((*r.fields().scene_chains.read())[2]->tabs, edited);
    r.make_copies();
    ASSERT_TRUE(switch_scene_chain(r.layout(), 1, 0));
    EXPECT_TRUE(live_copies(live));
    EXPECT_EQ((*r.fields().scene_chains.read())[1]->tabs, edited);
}

TEST(SceneChains, AStateSaveNeverPairsOneLayoutsOrderWithAnothersLists) {
    SceneRig r;
    const ChainSide x{.order = {DEFAULT_ORDER.begin(), DEFAULT_ORDER.end()}, .tabs = {{1, 1}}};
    const ChainSide y{.order = {12, 0, 1, 2, 3, 4, 13, 5, 6, 7, 8, 9, 10}, .tabs = {{4, 3}}};
    *r.fields().chain_order.write() = x.order;
    *r.fields().section_copies.write() = x.tabs;
    ReadyLayout other{.side = y, .state = ReadyLayout::State::Ready};
    std::atomic<bool> stop{false};
    std::atomic<int> switches{0};
    // An audio thread flipping between the two layouts as fast as it can.
    std::thread audio([&] {
        while (!stop.load()) {
            if (apply_chain_side(r.layout(), other)) {
                other.state = ReadyLayout::State::Ready;  // it now holds the other layout
                switches.fetch_add(1);
            }
        }
    });
    const std::vector<FieldTexts> saves = [&] {
        std::vector<FieldTexts> out;
        while (out.size() < 5000 && (out.size() < 40 || switches.load() < 200))
            out.push_back(serialize_persisted_fields(r.plugin->params()));
        return out;
    }();
    stop = true;
    audio.join();
    ASSERT_GE(switches.load(), 200) << "the layouts flipped while the saves ran";
    const auto pair_of = [&](const FieldTexts& t) {
        return std::pair(t.at("chain-order"), t.at("section-copies"));
    };
    FieldTexts fx, fy;
    for (const ChainSide* side : {&x, &y}) {
        *r.fields().chain_order.write() = side->order;
        *r.fields().section_copies.write() = side->tabs;
        (side == &x ? fx : fy) = serialize_persisted_fields(r.plugin->params());
    }
    for (const FieldTexts& t : saves) {
        const auto p = pair_of(t);
        EXPECT_TRUE(p == pair_of(fx) || p == pair_of(fy)) << p.first << " with " << p.second;
    }
}

}  // namespace
}  // namespace keld
