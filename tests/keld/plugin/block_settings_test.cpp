/*
 * Checks how the settings for one audio block are put together from parameters, editor cells and
 * values given by the host or a lead instance. block_settings builds the main chain's set from a
 * BlockContext, a snapshot source and a BlockShared. copy_settings then fills one optional set per
 * section copy and needs the finished main set, from which it takes the FX tempo.
 * block_shared_read turns the atomic cells into the plain BlockShared, and apply_solo_mask
 * switches sections off in a finished set. The fixture keeps one BlockShared and one copy's
 * parameters, which the tests change before building.
 */
#include "keld/plugin/block_settings.h"

#include <gtest/gtest.h>

#include <memory>

#include "keld/plugin/settings_snapshot.h"
#include "keld/plugin/shared_state.h"
#include "keld/plugin/synced_times.h"
#include "snapshot_fixture.h"
#include "support/alloc_counter.h"

namespace keld {
namespace {

using test_snapshot::SLOT_REL;
// A quarter note lasts 60000 ms divided by the tempo, so the host's 120 used below gives 500 ms
// and the three possible tempo sources can be told apart by the release time.
constexpr double QUARTER_MS_AT_90 = 60000.0 / 90.0;  // 666.67 ms
constexpr double QUARTER_MS_AT_100 = 600.0;

using CopySnapshots = std::array<std::optional<Settings>, COPY_COUNT>;

// The main set plus one section copy's own set (copy 2, index 0).
class BlockSettingsTest : public test_snapshot::SnapshotFixture {
  protected:
    // The copy gets a parameter set of its own, apart from the fixture's main one. ADD_FAILURE is
    // used because the ASSERT macros return from the function, which a constructor does not allow.
    BlockSettingsTest() : copy_params_(std::make_unique<KeldParams>(KeldParamsInit{})) {
        auto src = snapshot_source_of(*copy_params_);
        if (!src) ADD_FAILURE() << src.error();
        copy_src_ = std::make_unique<SnapshotSource>(std::move(*src));
        shared_.time_sync[SLOT_REL] = 14;  // "rel" follows the tempo at 1/4
        shared_.copy_time_sync[0][SLOT_REL] = 14;
    }

    // Only the first of the four copies has parameters; a null entry stands for a copy without
    // any, and copy_settings has to accept it.
    std::array<SnapshotSource*, COPY_COUNT> copies() { return {copy_src_.get(), nullptr, nullptr, nullptr}; }

    // Starts from empty slots on every call, so a value in the result was put there by this call
    // and is not left from an earlier block.
    CopySnapshots copies_of(const CopyFlags& flags, double host_tempo, LeadTempo lead, const Settings& main) {
        CopySnapshots out;
        copy_settings(out, flags, copies(), shared_, host_tempo, lead, main);
        return out;
    }

    BlockShared shared_;
    std::unique_ptr<KeldParams> copy_params_;
    // Declared after the parameters it was made from, so it is destroyed before them.
    std::unique_ptr<SnapshotSource> copy_src_;
};

TEST_F(BlockSettingsTest, OwnTempoDrivesTheMainChainButNotTheCopies) {
    set("tmpown", 1);
    set("tmpbpm", 90);
    BlockContext ctx;
    ctx.host_tempo = 120;
    const Settings main = block_settings(ctx, src(), shared_);
    EXPECT_NEAR(main.comp_release, QUARTER_MS_AT_90, 0.01);
    EXPECT_NEAR(main.fx_tempo, 90.0, 1e-3);

    CopyFlags flags{};
    flags[0][1] = true;  // dynamics
    // The copies are given the host tempo and the lead's, not the own tempo. That is why the
    // release is 500 ms here while the main chain, at 90, has 666.67 ms.
    const auto copies_out = copies_of(flags, ctx.host_tempo, ctx.lead_tempo, main);
    ASSERT_TRUE(copies_out[0].has_value());
    EXPECT_FLOAT_EQ(copies_out[0]->comp_release, 500.0f) << "copies follow the host tempo";
    EXPECT_NEAR(copies_out[0]->fx_tempo, 90.0, 1e-3) << "the FX tempo comes from the main snapshot";
    for (std::size_t k = 1; k < COPY_COUNT; ++k) EXPECT_FALSE(copies_out[k].has_value());
}

TEST_F(BlockSettingsTest, LeadTempoDrivesBothAndHostTempoLeavesTheFxTempoAtZero) {
    BlockContext ctx;
    ctx.host_tempo = 120;
    Settings main = block_settings(ctx, src(), shared_);
    EXPECT_FLOAT_EQ(main.comp_release, 500.0f);
    EXPECT_EQ(main.fx_tempo, 0.0) << "following the host";

    set("tmpown", 1);  // the lead's tempo wins over the own tempo
    // All three sources now disagree: host 120, own 90 and lead 100. A release of 600 ms therefore
    // proves that the lead was chosen, for the main chain and the copy alike.
    ctx.lead_tempo = LeadTempo{.active = true, .bpm = 100};
    main = block_settings(ctx, src(), shared_);
    EXPECT_NEAR(main.comp_release, QUARTER_MS_AT_100, 0.01);
    EXPECT_EQ(main.fx_tempo, 100.0);
    CopyFlags flags{};
    flags[0][1] = true;
    const auto out = copies_of(flags, ctx.host_tempo, ctx.lead_tempo, main);
    EXPECT_NEAR(out[0]->comp_release, QUARTER_MS_AT_100, 0.01);
}

TEST_F(BlockSettingsTest, ReverbOnlyCopyRunsTheSpaceSectionsWithoutTheDelay) {
    const Settings main = block_settings(BlockContext{}, src(), shared_);
    CopyFlags flags{};
    flags[0][6] = true;  // reverb
    const auto out = copies_of(flags, 120, {}, main);
    ASSERT_TRUE(out[0].has_value());
    const Settings& c = *out[0];
    // Built directly from the copy's source, so the reverb check follows whatever that parameter
    // holds instead of assuming a default.
    const Settings own = build_settings(*copy_src_);
    EXPECT_TRUE(c.space_on);
    EXPECT_FALSE(c.dly_on);
    EXPECT_EQ(c.rev_on, own.rev_on) << "as the copy's own parameter says";
    EXPECT_FALSE(c.eq_on);
    EXPECT_FALSE(c.dyn_on);
    EXPECT_FALSE(c.tune.enabled);
    EXPECT_FALSE(c.arp.on);
    EXPECT_FALSE(c.lim_on);
    // A copy puts out its processed signal alone, so the mix is full whatever the parameter says,
    // and loudness matching and the stage options stay at their empty values.
    EXPECT_EQ(c.mix, 1.0f);
    EXPECT_FALSE(c.auto_loud.has_value());
    for (const CopyOpt& o : c.stage_opts) EXPECT_EQ(o, CopyOpt{});
}

TEST_F(BlockSettingsTest, CopiesWithoutFlagsOrParametersDoNotRun) {
    const Settings main = block_settings(BlockContext{}, src(), shared_);
    CopyFlags flags{};
    // Every copy ran the block before: the snapshots are written over in place.
    CopySnapshots out;
    // Filled slots make a missing reset visible. Index 0 has parameters but no flags, index 1 has
    // a flag but no parameters, and the last two have neither; all four must end up empty.
    out.fill(main);
    flags[1][0] = true;  // copy 3 flagged, but it has no parameter set here
    copy_settings(out, flags, copies(), shared_, 120, {}, main);
    for (const auto& c : out) EXPECT_FALSE(c.has_value());
}

TEST_F(BlockSettingsTest, LevelMatchReferenceOnlyWhileLiveAndOn) {
    set("lmatch", 1);
    // The reference reaches cmp_ref only with lmatch on and offline false. Either condition
    // failing gives 0, and the stored -3.5 is left in place throughout to show that it is being
    // ignored.
    shared_.level_match = -3.5f;
    EXPECT_EQ(block_settings(BlockContext{}, src(), shared_).cmp_ref, -3.5f);
    shared_.offline = true;
    EXPECT_EQ(block_settings(BlockContext{}, src(), shared_).cmp_ref, 0.0f);
    shared_.offline = false;
    set("lmatch", 0);
    EXPECT_EQ(block_settings(BlockContext{}, src(), shared_).cmp_ref, 0.0f);
}

TEST_F(BlockSettingsTest, BlockValuesAndTheLeadsBusValues) {
    set("buskey", 1);
    set("busduck", 6);
    BlockContext ctx;
    ctx.lead_found = true;
    // The two readings differ so that a swap would show: the first becomes bus_lead, the second
    // bus_lead_pres.
    ctx.lead_readings = {0.25f, 0.5f};
    ctx.lead_key = 7;
    ctx.lead_note_map = NoteMap{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    ctx.render_best = true;
    // A NoteSet has one bit per note. The live and arp sets hold different notes, 60 and 64,
    // because one goes to the tuner and the other to the arp.
    ctx.live_notes = NoteSet{1} << 60;
    ctx.arp_notes = NoteSet{1} << 64;
    ctx.played = {60, 64};
    ctx.played_n = 2;
    ctx.capture = true;
    ctx.probe = true;
    shared_.mb_solo = 2;
    // 2 sets only the second bit, so img_compare must come on while mb_compare stays off.
    shared_.compare_mask = 2;
    shared_.arp_stopped = true;
    set("arp_on", 1);
    const Settings s = block_settings(ctx, src(), shared_);
    EXPECT_NEAR(s.bus_duck_db, 6.0f, 1e-4);
    EXPECT_FLOAT_EQ(s.bus_carve, 0.5f);
    EXPECT_EQ(s.bus_lead, 0.25f);
    EXPECT_EQ(s.bus_lead_pres, 0.5f);
    EXPECT_EQ(s.tune.key, 7u);
    EXPECT_EQ(s.tune.mask, ctx.lead_note_map);
    EXPECT_TRUE(s.oversample);
    EXPECT_EQ(s.tune.held, ctx.live_notes);
    EXPECT_EQ(s.arp.held, ctx.arp_notes);
    EXPECT_EQ(s.arp.played_n, 2);
    EXPECT_FALSE(s.arp.on) << "the editor's arp STOP";
    EXPECT_TRUE(s.capture_on);
    EXPECT_TRUE(s.cpu_probe);
    EXPECT_EQ(s.mb_solo, 2);
    EXPECT_FALSE(s.mb_compare);
    EXPECT_TRUE(s.img_compare);

    // The lead's readings, key and note map are still in the context. Without a found lead they
    // must be ignored, and the key falls back to the instance's own parameter.
    ctx.lead_found = false;
    const Settings alone = block_settings(ctx, src(), shared_);
    EXPECT_EQ(alone.bus_duck_db, 0.0f);
    EXPECT_EQ(alone.tune.key, build_settings(src()).tune.key);
}

// The source cells are atomics that the editor can write at any time; the result is a plain copy,
// so a block works with one set of values from start to end.
TEST(BlockShared, ReadsTheEditorsCellsAndTheSyncSlots) {
    const auto shared = shared_state_new(take_recorder_new(), build_pitch_histories());
    shared->solo_mask.store(1u << section::REVERB);
    shared->compare_mask.store(3);
    shared->offline.store(1);
    const ChainOrder order{3, 0, 1, 2, 12, 4, 13, 5, 6, 7, 8, 9, 10};
    for (std::size_t i = 0; i < order.size(); ++i) shared->chain_order[i].store(order[i]);
    shared->tempo_sync.rows[SLOT_REL].store(9);
    // Uses the last copy with the first slot, so mixing up the row and slot indices would not go
    // unnoticed.
    shared->tempo_sync.copy_rows[3][0].store(20);
    const BlockShared b = block_shared_read(*shared);
    EXPECT_EQ(b.solo_mask, 1u << section::REVERB);
    EXPECT_EQ(b.compare_mask, 3);
    EXPECT_TRUE(b.offline);
    EXPECT_EQ(b.chain_order, order);
    EXPECT_EQ(b.time_sync[SLOT_REL], 9);
    EXPECT_EQ(b.copy_time_sync[3][0], 20);
}

TEST(SoloMask, SectionsOffUnlessSoloed) {
    // Everything starts switched on or away from its rest value, so whatever is off afterwards was
    // turned off by the mask.
    Settings all;
    all.clean_on = all.eq_on = all.dyn_on = all.ds_on = all.tone_on = all.fx_on = all.rack_on = true;
    all.dbl_on = all.dly_on = all.rev_on = all.img_on = all.arp.on = all.pitch_edit_on = true;
    all.tune.enabled = true;
    all.tune.amount = 0.8f;
    all.tune.shift = 2.0f;
    all.rider_mode = 2;
    all.athrow_mode = 3;
    all.ms_side_lc = 150.0f;
    for (HarmVoice& v : all.tune.harm) v.on = true;

    // Harmony soloed alone: the tuner tracks pitch only, everything else off.
    Settings s = all;
    // The mask works on the set in place, which is why each case begins with a new copy of all.
    // Harmony needs the detected pitch, so the tuner stays enabled, but amount and shift drop to 0
    // and the main voice is not corrected.
    apply_solo_mask(s, 1u << section::HARMONY);
    EXPECT_FALSE(s.clean_on || s.eq_on || s.dyn_on || s.ds_on || s.tone_on || s.fx_on || s.rack_on);
    EXPECT_FALSE(s.dbl_on || s.dly_on || s.rev_on || s.img_on || s.arp.on);
    EXPECT_EQ(s.rider_mode, 0u);
    EXPECT_EQ(s.athrow_mode, 0);
    EXPECT_EQ(s.ms_side_lc, 20.0f);
    EXPECT_TRUE(s.tune.enabled);
    EXPECT_EQ(s.tune.amount, 0.0f);
    EXPECT_EQ(s.tune.shift, 0.0f);
    EXPECT_TRUE(s.tune.harm[3].on);
    EXPECT_FALSE(s.pitch_edit_on);

    // Tune, harmony and pitch edit all clear.
    s = all;
    apply_solo_mask(s, 1u << section::EQ);
    EXPECT_TRUE(s.eq_on);
    EXPECT_FALSE(s.tune.enabled);
    EXPECT_FALSE(s.tune.harm[0].on);
    EXPECT_FALSE(s.pitch_edit_on);

    // The tune bit leaves pitch edit as it was, even with its own bit clear.
    s = all;
    apply_solo_mask(s, 1u << section::TUNE);
    EXPECT_TRUE(s.tune.enabled);
    EXPECT_EQ(s.tune.amount, 0.8f);
    EXPECT_FALSE(s.tune.harm[0].on);
    EXPECT_TRUE(s.pitch_edit_on);
}

TEST_F(BlockSettingsTest, AllSnapshotsOfABlockAllocateNothing) {
    CopyFlags flags{};
    // Two flags on a copy that has parameters make sure that copy_settings does real work while
    // the counter runs.
    flags[0][0] = flags[0][6] = true;
    BlockContext ctx;
    CopySnapshots out;
    test::AllocationCounter counter;
    const Settings main = block_settings(ctx, src(), shared_);
    copy_settings(out, flags, copies(), shared_, ctx.host_tempo, ctx.lead_tempo, main);
    EXPECT_EQ(counter.count(), 0u);
    // Shows that a copy was really built, since a call that did nothing would also count zero
    // allocations.
    EXPECT_TRUE(out[0].has_value());
}

}  // namespace
}  // namespace keld
