/*
 * Checks how starting and stopping a live capture changes the recorder's source, generation and
 * readiness, first by direct calls and then through the assistant's listen command.
 */
#include "keld/editor/core/live_capture.h"

#include <gtest/gtest.h>

#include "assist_fixture.h"
#include "keld/stages/take/take_recorder.h"

namespace keld::test_editor {
namespace {

using LiveCapture = AssistFixture;

TEST_F(LiveCapture, ReadyAfterTwoFreshPublicationsAndAStopRestarts) {
    TakeRecorder& take = *state_->shared->take;
    take.analysis_updates.store(7);
    start_capture(*state_, AnalysisMode::Sidechain);
    EXPECT_EQ(take.analysis_source.load(), 2);
    EXPECT_EQ(take.analysis_generation.load(), 1u);
    EXPECT_FALSE(capture_ready(*state_));
    // start_capture ran with the counter at 7, so 8 is one publication short and 9 is the first
    // value that counts as ready.
    take.analysis_updates.fetch_add(1);
    EXPECT_FALSE(capture_ready(*state_));
    take.analysis_updates.fetch_add(1);
    EXPECT_TRUE(capture_ready(*state_));

    stop_capture(*state_);
    EXPECT_EQ(take.analysis_source.load(), 0);
    EXPECT_EQ(take.analysis_generation.load(), 2u);
    EXPECT_EQ(state_->live_analysis, 0);
    // Five more publications must not count, because after the stop no capture is running.
    take.analysis_updates.fetch_add(5);
    EXPECT_FALSE(capture_ready(*state_));
}

TEST_F(LiveCapture, ListenStartsARawInputRun) {
    const std::string reply = ask("listen");
    EXPECT_TRUE(reply.starts_with("Listening\u2026 sing normally for about 8 seconds")) << reply;
    EXPECT_EQ(state_->shared->take->analysis_source.load(), 1);
    EXPECT_EQ(state_->live_analysis, 1);
    EXPECT_TRUE(state_->diagnose_running);
}

}  // namespace
}  // namespace keld::test_editor
