/*
 * Checks when the sidechain counts as heard, how lift and cover values become bar fractions and
 * text, and that closing the match window ends a running capture. The fixture tests write the take
 * recorder's values directly, standing in for the engine, and then ask the editor's functions what
 * they see.
 */
#include "keld/editor/assistant/match_page_model.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "assist_fixture.h"
#include "keld/editor/core/live_capture.h"
#include "keld/stages/take/take_recorder.h"

namespace keld::test_editor {
namespace {

using MatchPage = AssistFixture;

TEST_F(MatchPage, BeatOnTheSidechainNeedsOneOfTheFirst2048EntriesAboveTheThreshold) {
    TakeRecorder& take = *state_->shared->take;
    take.sidechain_connected.store(1);
    // Samples of exactly 1e-4 in either sign still count as silence, while 0.00011 below is
    // enough.
    for (std::size_t i = 0; i < TAKE_SIDECHAIN_RING; ++i)
        take.sidechain_ring[i].store(i % 2 ? 1e-4f : -1e-4f);
    take.sidechain_ring[2048].store(0.5f);  // never looked at
    EXPECT_FALSE(sidechain_beat_heard(*state_->shared));
    // Index 2047 is the last entry inside the scanned range, and a single louder sample there
    // suffices.
    take.sidechain_ring[2047].store(0.00011f);
    EXPECT_TRUE(sidechain_beat_heard(*state_->shared));
    // The loud sample stays in the ring, so this result depends on the connection flag alone.
    take.sidechain_connected.store(0);
    EXPECT_FALSE(sidechain_beat_heard(*state_->shared));
}

TEST(BeatPocketBars, LiftAndCoverFractions) {
    EXPECT_FLOAT_EQ(pocket_lift_fraction(2.0f, 4.0f), 0.5f);
    EXPECT_FLOAT_EQ(pocket_lift_fraction(6.0f, 4.0f), 1.0f);
    EXPECT_FLOAT_EQ(pocket_lift_fraction(0.25f, 0.0f), 0.5f);  // Max Lift read as 0.5 dB
    EXPECT_FLOAT_EQ(pocket_cover_fraction(-60.0f), 0.0f);
    // The scale is not a straight line from -60 to 30, which would give 69/90, about 0.77, here.
    EXPECT_FLOAT_EQ(pocket_cover_fraction(9.0f), 0.5f);
    EXPECT_FLOAT_EQ(pocket_cover_fraction(30.0f), 1.0f);
    EXPECT_EQ(pocket_lift_text(0.1f), "+0.1 dB");
    EXPECT_FALSE(pocket_lift_accented(0.1f));
    EXPECT_TRUE(pocket_lift_accented(0.11f));
    // A negative lift is shown as zero and keeps the plus sign.
    EXPECT_EQ(pocket_lift_text(-1.0f), "+0.0 dB");
}

TEST_F(MatchPage, CloseDuringACaptureStopsItInTheSameFrame) {
    TakeRecorder& take = *state_->shared->take;
    state_->match_open = true;
    start_capture(*state_, AnalysisMode::Sidechain);
    // Read after the start, so that the final check counts only the one step made by closing.
    const std::uint64_t generation = take.analysis_generation.load();
    match_close(*state_);
    EXPECT_FALSE(state_->match_open);
    EXPECT_EQ(state_->live_analysis, 0);
    EXPECT_EQ(take.analysis_source.load(), 0);
    EXPECT_EQ(take.analysis_generation.load(), generation + 1);
}

}  // namespace
}  // namespace keld::test_editor
