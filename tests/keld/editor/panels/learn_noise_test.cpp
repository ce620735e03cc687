#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "editor_fixture.h"
#include "keld/editor/panels/learn_noise.h"

namespace keld::test_editor {
namespace {

class LearnNoise : public EditorFixture, public ::testing::Test {
  protected:
    // A click at `start`, then a frame every 1/60 s with the input at `level` until `end`.
    void capture(double start, double end, float level) {
        learn_noise_step(*setter_, *state_, start, true);
        state_->shared->input_level.store(level);
        for (double t = start + 1.0 / 60; t < end; t += 1.0 / 60) {
            ++state_->frame_count;
            learn_noise_step(*setter_, *state_, t, false);
        }
    }
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    std::string last_line() const { return state_->assist_log.back().text; }
};

TEST_F(LearnNoise, SetsTheGateEightDbAboveTheRoomWithinItsRange) {
    struct Case {
        float room_db, gate_db;
    };
    const std::array cases{Case{-70, -62}, Case{-95, -79}, Case{-10, -20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room_db);
        set("c_on", 0.0f);
        capture(10.0, 14.0, std::pow(10.0f, c.room_db / 20.0f));
        EXPECT_NEAR(plain("gate"), c.gate_db, 0.01f);
        EXPECT_EQ(plain("c_on"), 1.0f);
        EXPECT_EQ(last_line(),
                  fmt::format("Noise learned: room noise is about {:.0f} dBFS, so I set the gate to "
                              "{:.0f} dB.",
                              c.room_db, c.gate_db));
        EXPECT_EQ(state_->learn_noise_until, 0.0);
    }
}

TEST_F(LearnNoise, CountsDownAndFinishesLateWithTheFramesItHas) {
    learn_noise_step(*setter_, *state_, 100.0, true);
    EXPECT_EQ(learn_noise_label(*state_, 100.0), "QUIET... 3");
    EXPECT_EQ(learn_noise_label(*state_, 102.5), "QUIET... 1");
    state_->shared->input_level.store(std::pow(10.0f, -60.0f / 20.0f));
    learn_noise_step(*setter_, *state_, 100.5, false);  // one frame, then the tab is left
    learn_noise_step(*setter_, *state_, 160.0, false);  // back a minute later
    EXPECT_NEAR(plain("gate"), -52.0f, 0.01f);
    EXPECT_EQ(learn_noise_label(*state_, 160.0), "LEARN NOISE");
}

TEST_F(LearnNoise, CancelAndSilenceChangeNothing) {
    const float gate = plain("gate");
    const std::size_t steps = state_->history.steps.size();
    learn_noise_step(*setter_, *state_, 1.0, true);
    learn_noise_step(*setter_, *state_, 2.0, true);
    EXPECT_EQ(last_line(), "Learn Noise cancelled. Nothing was changed.");
    learn_noise_step(*setter_, *state_, 5.0, false);
    EXPECT_EQ(last_line(), "Learn Noise cancelled. Nothing was changed.");

    capture(10.0, 14.0, 0.0f);
    EXPECT_EQ(last_line(),
              "Learn Noise: no audio came through. Make sure the DAW is sending audio (record-arm the track "
              "or play "
              "the silent part) and try again.");
    learn_noise_step(*setter_, *state_, 20.0, true);  // over before a single frame was summed
    learn_noise_step(*setter_, *state_, 24.0, false);
    EXPECT_EQ(last_line().rfind("Learn Noise: no audio", 0), 0u);
    EXPECT_EQ(plain("gate"), gate);
    EXPECT_EQ(state_->history.steps.size(), steps);
}

}  // namespace
}  // namespace keld::test_editor
