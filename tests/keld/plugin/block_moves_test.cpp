// The instance moving its own parameters through whole blocks: a saved state with scenes, macros
// and a frozen copy is loaded into a new instance, processed, and every move reaches the host as
// a parameter-value event; steady blocks allocate nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "keld/plugin/editor_setup.h"
#include "keld/plugin/keld_plugin.h"
#include "support/alloc_counter.h"
#include "support/no_host.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;
// This is both the largest block announced to initialize and the length of every block processed,
// so the buffers need no more room than this.
constexpr std::uint32_t MOVES_BLOCK = 256;

// Takes the engine's place through set_engine_runner and leaves the audio as it is, so the tests
// see only what process does to the parameters around the engine call.
void skip_engine(ChainEngine&, std::span<float>, std::span<float>, std::optional<Sidechain>, const Settings&,
                 double, std::optional<double>) noexcept {}

// Members are built in the order they are declared: the list comes from the plugin and the right
// buffer is copied from the left, so plugin must stay ahead of list and left ahead of right.
struct EngineSkippedInstance {
    std::unique_ptr<KeldPlugin> plugin = keld_plugin_default();
    fw::ParamList list = plugin->param_list();
    fw::LatencyReport latency;
    test::NoHost host;
    fw::Transport transport;
    fw::OutputEvents out;
    std::vector<float> left = std::vector<float>(MOVES_BLOCK, 0.0f), right = left;

    // The lookup result is dereferenced without a check, so the id has to be one that the plugin's
    // list contains.
    fw::Param& param(std::string_view id) { return *list[*find_param_index(list, id)].param; }
    void set(std::string_view id, float plain) {
        param(id).set_normalized(static_cast<float>(param(id).plain_to_normalized(plain)));
    }
    float plain(std::string_view id) { return param(id).unmodulated_plain(); }
    // ASSERT_TRUE returns only from this function, so after a failed initialize the test body
    // carries on and the engine runner is not replaced.
    void activate() {
        fw::InitContext init{latency, host};
        ASSERT_TRUE(plugin->initialize(
            keld_audio_port_configs()[1],
            {.sample_rate = RATE, .max_block = MOVES_BLOCK, .process_mode = fw::ProcessMode::Realtime},
            init));
        plugin->set_engine_runner(&skip_engine);
    }
    void block() {
        std::array<float*, 2> channels{left.data(), right.data()};
        fw::ProcessContext context{transport, {}, out, latency};
        // Events are cleared before process rather than after it, so they stay readable by
        // reported() until the next block starts.
        out.clear();
        plugin->process({channels, MOVES_BLOCK}, {}, context);
    }
    // The value reported for `id` in the last block, or NaN.
    double reported(std::string_view id) {
        const auto at = *find_param_index(list, id);
        double v = NAN;
        // The last matching event wins, which is the value the host is left with. With no match
        // the NaN makes every EXPECT_NEAR on it fail, so a move that was never reported cannot
        // pass unnoticed.
        for (const fw::Event& e : out.events())
            if (e.kind == fw::EventKind::ParamValue && e.param_index == at) v = e.value;
        return v;
    }
};

TEST(OwnMoves, LoadedScenesMacrosAndFrozenCopiesMoveParametersAndTellTheHost) {
    std::vector<std::uint8_t> saved;
    {
        // The source instance is gone before the second one is built, so the saved bytes are all
        // that carries scenes, macros and the frozen copy across.
        EngineSkippedInstance source;
        auto& f = source.plugin->params().fields;
        *f.scenes.write() = {ParamSnapshot{{"rev", 0.1f}}, ParamSnapshot{{"rev", 0.7f}, {"dlydiv", 0.5f}}};
        *f.macros.write() = {MacroDef{.name = "Wet", .targets = {{"dly", 0, 40}}}};
        *f.copy_frozen.write() = {FrozenCopy{9, 1, {{"rsize", 0.25f}}}};
        source.set("scn_on", 1);
        // With no glide a scene change lands within one block, which lets the checks below compare
        // end values straight away.
        source.set("sglide", 0);
        source.set("scene", 0);
        source.set("mac1", 0);
        source.set("dly", 10);
        saved = source.plugin->save_state();
    }
    EngineSkippedInstance e;
    ASSERT_TRUE(e.plugin->load_state(saved));
    e.activate();
    e.block();  // records the controls' values
    EXPECT_NEAR(e.param("rsize").unmodulated_normalized(), 0.25f, 1e-6) << "the frozen value is held";

    // The live value is taken, not the 0.1 stored in the scene, because leaving scene 0 writes the
    // live value into its snapshot and that is what must come back later.
    const float rev_in_scene_0 = e.param("rev").unmodulated_normalized();
    e.set("scene", 1);  // host automation
    e.set("mac1", 50);
    // The frozen copy holds rsize at 0.25, so this host change has to be undone in the same block.
    // The host is also told 0.25, or its own control would stay at the value it sent.
    e.set("rsize", 90);
    e.block();
    EXPECT_NEAR(e.param("rev").unmodulated_normalized(), 0.7f, 1e-3);
    EXPECT_NEAR(e.reported("rev"), e.param("rev").unmodulated_normalized(), 1e-6);
    EXPECT_NEAR(e.plain("dly"), 30, 1e-3) << "10 + 0.5 x 40";
    EXPECT_NEAR(e.reported("dly"), e.param("dly").unmodulated_normalized(), 1e-6);
    EXPECT_NEAR(e.param("rsize").unmodulated_normalized(), 0.25f, 1e-6) << "back within the block";
    EXPECT_NEAR(e.reported("rsize"), 0.25, 1e-6);

    // Each scene left keeps what it sounded like; scene 0 comes back as it was left.
    e.set("rev", 55);
    // Rev is changed while scene 1 is still the current one for the plugin, so the block first
    // keeps 55 in scene 1's snapshot and then recalls scene 0.
    e.set("scene", 0);
    e.block();
    EXPECT_EQ(e.param("rev").unmodulated_normalized(), rev_in_scene_0);
    const auto scenes = e.plugin->params().fields.scenes.read();
    EXPECT_NEAR((*scenes)[1]->at(0).value, e.param("rev").plain_to_normalized(55), 1e-6);
}

TEST(OwnMoves, PostedRecallGlidesAndAnEditorSceneChangeRecallsNothing) {
    EngineSkippedInstance e;
    *e.plugin->params().fields.scenes.write() = {ParamSnapshot{{"rev", 0.1f}}, ParamSnapshot{{"rev", 0.9f}}};
    e.activate();
    e.set("scn_on", 1);
    e.set("sglide", 100);  // 4800 samples
    // 0.5 matches neither scene, so a wrong write-back would show as 0.5 in scene 0's snapshot and
    // a wrong recall as rev drifting towards 0.9.
    e.param("rev").set_normalized(0.5f);
    e.block();

    // The editor switched the scene itself: no write-back, no recall from the audio thread.
    e.plugin->shared()->scene_mark.store(2);
    // The mark is stored before the block runs, so process finds the new scene already accounted
    // for. Here 2 goes with scene index 1.
    e.set("scene", 1);
    e.block();
    EXPECT_EQ(e.param("rev").unmodulated_normalized(), 0.5f);
    EXPECT_EQ((*e.plugin->params().fields.scenes.read())[0]->at(0).value, 0.1f);

    PendingRecall& slot = e.plugin->shared()->pending_recall;
    // Posting stays outside the counter because building the snapshot may allocate; only the block
    // that takes it must not.
    slot.post(ParamSnapshot{{"rev", 0.9f}});
    {
        test::AllocationCounter allocations;
        e.block();
        EXPECT_EQ(allocations.count() + allocations.frees(), 0u) << "taking a recall";
    }
    EXPECT_EQ(slot.held(), 1u) << "taken out of the slot";
    const float early = e.param("rev").unmodulated_normalized();
    // One block is 256 of 4800 samples, about 5 % of the glide, so rev must have left 0.5 without
    // reaching 0.9. The bounds do not tie the test to a curve.
    EXPECT_GT(early, 0.5f);
    EXPECT_LT(early, 0.9f);
    {
        test::AllocationCounter allocations;
        // 4800 samples are 18.75 blocks of 256. One has already run, so 20 more pass the end, and
        // rev must then equal the target exactly.
        for (int i = 0; i < 20; ++i) e.block();
        EXPECT_EQ(allocations.count(), 0u) << "a running glide";
    }
    EXPECT_EQ(e.param("rev").unmodulated_normalized(), 0.9f);

    // A second recall hands the first back to the poster: the audio thread frees nothing.
    slot.post(ParamSnapshot{{"rev", 0.2f}, {"dly", 0.3f}});
    // Without a glide the second recall is complete after a single block.
    e.set("sglide", 0);
    {
        test::AllocationCounter allocations;
        e.block();
        EXPECT_EQ(allocations.count() + allocations.frees(), 0u) << "taking the next recall";
    }
    EXPECT_NEAR(e.param("rev").unmodulated_normalized(), 0.2f, 1e-6);
    {
        // The first recall came back in its box and waits for the poster, who frees both.
        test::AllocationCounter allocations;
        // Only the frees are checked here, since the poster is allowed to allocate for the new
        // snapshot.
        slot.post(ParamSnapshot{{"rev", 0.4f}});
        EXPECT_EQ(allocations.frees(), 2u) << "freed by the poster";
    }
    e.block();
    EXPECT_NEAR(e.param("rev").unmodulated_normalized(), 0.4f, 1e-6);
}

TEST(OwnMoves, ScenesCarryTheirChainsThroughBlocksWithoutAllocating) {
    EngineSkippedInstance e;
    const std::vector<std::uint8_t> moved{12, 0, 1, 2, 3, 4, 13, 5, 6, 7, 8, 9, 10};
    // Scene 0 starts without a chain of its own, yet the loop expects the first order on returning
    // to it, so that order has to be kept when scene 0 is left.
    auto& f = e.plugin->params().fields;
    *f.scenes.write() = {ParamSnapshot{{"rev", 0.1f}}, ParamSnapshot{{"rev", 0.7f}}};
    *f.scene_chains.write() = {std::nullopt, ChainSide{.order = moved, .tabs = {{4, 3}}}};
    e.set("scn_on", 1);
    e.set("scnchain", 1);
    e.set("sglide", 0);
    e.set("scene", 0);
    e.activate();
    e.block();
    e.block();
    EXPECT_FALSE(e.latency.take_main_thread()) << "the copies made at activation stay current";
    // Returns a copy of the order, so the one kept in first is not altered by later blocks. The
    // copy allocates, which is why the comparison sits outside the counter.
    const auto live_order = [&] { return *f.chain_order.read(); };
    const std::vector<std::uint8_t> first = live_order();
    const float rev_in_scene_0 = e.param("rev").unmodulated_normalized();  // kept when scene 0 is left

    // The third step goes to scene 1 again, which works without allocating only if the copies used
    // up earlier were replaced in between.
    for (const int scene : {1, 0, 1}) {
        SCOPED_TRACE(scene);
        e.set("scene", static_cast<float>(scene));
        {
            test::AllocationCounter allocations;
            e.block();
            EXPECT_EQ(allocations.count() + allocations.frees(), 0u);
        }
        EXPECT_EQ(live_order(), scene == 1 ? moved : first);
        EXPECT_NEAR(e.param("rev").unmodulated_normalized(), scene == 1 ? 0.7f : rev_in_scene_0, 1e-6);
        // The used copies are replaced on the main thread when the host calls back.
        EXPECT_TRUE(e.latency.take_main_thread());
        // Plays the host's part after every switch, so that the next pass finds fresh copies
        // ready.
        e.plugin->on_main_thread();
    }
}

TEST(OwnMoves, ABackingInstanceFollowsTheLeadOfTheSameProcess) {
    EngineSkippedInstance lead, backing;
    lead.activate();
    backing.activate();
    lead.set("busrole", 1);
    lead.param("rev").set_normalized(0.3f);
    backing.set("busrole", 2);
    backing.set("busfollow", 50);
    backing.param("rev").set_normalized(0.5f);
    // The lead runs first in each round so that the backing instance meets its current values and
    // role.
    lead.block();
    backing.block();  // the follow records its start
    EXPECT_EQ(backing.plugin->shared()->followed_lead.load(), lead.plugin->shared()->link_number.load());
    // Zero is what followed_lead holds when there is no lead, so a real link number must differ
    // from it.
    EXPECT_NE(lead.plugin->shared()->link_number.load(), 0u);

    // The follow is relative to the recorded starts: the lead goes from 0.3 to 0.5, and half of
    // that is added to the backing's 0.5. Copying the lead's value would leave 0.5 and fail.
    lead.param("rev").set_normalized(0.5f);
    lead.block();
    backing.block();
    EXPECT_NEAR(backing.param("rev").unmodulated_normalized(), 0.6f, 1e-3) << "+0.2 at 50 % is +0.1";
    EXPECT_NEAR(backing.reported("rev"), backing.param("rev").unmodulated_normalized(), 1e-6);

    lead.set("busrole", 0);
    lead.block();
    backing.block();
    EXPECT_EQ(backing.plugin->shared()->followed_lead.load(), 0u) << "no lead left";
}

TEST(OwnMoves, SteadyBlocksWithTheMorphPadOnAllocateNothing) {
    EngineSkippedInstance e;
    *e.plugin->params().fields.scenes.write() = {ParamSnapshot{{"rev", 0.0f}}, ParamSnapshot{{"rev", 1.0f}}};
    *e.plugin->params().fields.copy_frozen.write() = {FrozenCopy{9, 1, {{"rsize", 0.25f}}}};
    e.activate();
    e.set("mphon", 1);
    e.set("mphx", 0.5f);
    e.block();
    EXPECT_NEAR(e.param("rev").unmodulated_normalized(), 0.5f, 1e-3);
    // A further block runs before counting starts, so that work done only on the first blocks is
    // not taken for steady cost.
    e.block();
    test::AllocationCounter allocations;
    for (int i = 0; i < 4; ++i) e.block();
    EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace
}  // namespace keld
