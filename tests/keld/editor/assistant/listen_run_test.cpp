#include "keld/editor/assistant/listen_run.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "assist_fixture.h"
#include "keld/assistant/listen_diagnosis.h"
#include "keld/editor/assistant/assist_changes.h"
#include "keld/engine/live_analysis.h"
#include "keld/stages/take/analysis_publication.h"
#include "keld/stages/take/take_recorder.h"

namespace keld::test_editor {
namespace {

// A voice 2 dB under the expected level, very dynamic, in a quiet room: fixes with "in" and
// "thr" as additions besides the settings.
Profile singer(float active_s) {
    Profile p;
    p.bands.fill(-20.0f);
    std::fill(p.bands.begin() + 17, p.bands.end(), -28.0f);
    p.level_db = -20.0f;
    p.range_db = 19.0f;
    p.noise_db = -75.0f;
    p.active_s = active_s;
    return p;
}

class ListenRun : public AssistFixture {
  protected:
    // One publication of the engine's live analysis, then one editor frame.
    void publish(const Profile& p) {
        const auto values = profile_values(p);
        publish_analysis_values(*state_->shared->take, values);
        ++state_->frame_count;
        finish_listen_diagnosis(*state_);
    }
    void listen_to(const Profile& p) {
        ask("listen");
        publish(p);
        publish(p);
    }
    [[nodiscard]] std::vector<float> watched() const {
        std::vector<float> out;
        for (std::string_view id : {"in", "thr", "rdmode", "hpf", "gate", "deess"}) out.push_back(plain(id));
        return out;
    }
};

TEST_F(ListenRun, EndsAtEightSecondsOfVoiceAfterTwoPublicationsWhilePageIsClosed) {
    state_->assist_open = false;
    ask("listen");
    const std::size_t lines = state_->assist_log.size();
    publish(singer(9.0f));  // one publication: the values may still be from before the start
    EXPECT_TRUE(state_->diagnose_running);
    EXPECT_EQ(listen_seconds(*state_), 0.0f);
    publish(singer(7.9f));
    EXPECT_TRUE(state_->diagnose_running);
    EXPECT_FLOAT_EQ(listen_seconds(*state_), 7.9f);
    EXPECT_EQ(state_->assist_log.size(), lines);

    state_->shared->lufs[2].store(-14.0f);
    publish(singer(8.0f));
    EXPECT_FALSE(state_->diagnose_running);
    EXPECT_EQ(state_->live_analysis, 0);
    EXPECT_EQ(state_->shared->take->analysis_source.load(), 0);
    EXPECT_EQ(listen_seconds(*state_), 0.0f);
    ASSERT_EQ(state_->assist_log.size(), lines + 1);
    const AssistLine& report = state_->assist_log.back();
    EXPECT_FALSE(report.from_user);
    EXPECT_EQ(report.text, diagnose(singer(8.0f), -14.0f).report);
    EXPECT_TRUE(report.text.starts_with("Here's what I heard (8 s of singing):"));
    EXPECT_EQ(state_->pending_fix_label, LISTEN_FIX_LABEL);
    EXPECT_EQ(state_->pending_fixes.front(), OwnedParamChange("in", ChangeKind::Add, 2.0f));
    EXPECT_FALSE(state_->assist_open);

    publish(singer(12.0f));  // nothing runs any more
    EXPECT_EQ(state_->assist_log.size(), lines + 1);
}

TEST_F(ListenRun, CancelKeepsThePendingFixesAndReportsNothing) {
    ask("why is it muddy?");
    const auto pending = state_->pending_fixes;
    ASSERT_FALSE(pending.empty());
    ask("listen");
    publish(singer(3.0f));
    cancel_listen_diagnosis(*state_);
    EXPECT_EQ(state_->assist_log.back().text, "Listening cancelled.");
    EXPECT_FALSE(state_->diagnose_running);
    EXPECT_EQ(state_->live_analysis, 0);
    EXPECT_EQ(state_->shared->take->analysis_source.load(), 0);
    EXPECT_EQ(state_->pending_fixes, pending);
    publish(singer(9.0f));
    publish(singer(9.0f));
    EXPECT_EQ(state_->assist_log.back().text, "Listening cancelled.");
}

// Listening again to the same voice and fixing again gives the values of one application, and
// one UNDO goes back to before the first.
TEST_F(ListenRun, FixingTwiceEqualsFixingOnceAndOneUndoTakesItBack) {
    const std::vector<float> before = watched();
    listen_to(singer(8.0f));
    ask("fix it");
    const std::vector<float> once = watched();
    EXPECT_NEAR(once[0], before[0] + 2.0f, 1e-3f);
    EXPECT_NEAR(once[1], before[1] - 4.0f, 1e-3f);
    EXPECT_EQ(once[4], -70.0f);
    EXPECT_TRUE(state_->pending_fixes.empty());

    listen_to(singer(8.5f));
    ask("fix it");
    EXPECT_EQ(watched(), once);
    EXPECT_EQ(ask("undo"), "Undone: back one step (HISTORY shows every step).");
    const std::vector<float> undone = watched();
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(undone[i], before[i], 1e-3f) << i;
}

// A run of silence never ends by itself, and values the analysis could not measure count as
// unmeasured: no NaN reaches the progress or the fixes.
TEST_F(ListenRun, UnmeasuredValuesNeverFinishARunNorReachTheFixes) {
    ask("listen");
    std::array<float, LIVE_ANALYSIS_VALUES> nan{};
    nan.fill(std::numeric_limits<float>::quiet_NaN());
    for (int k = 0; k < 4; ++k) {
        publish_analysis_values(*state_->shared->take, nan);
        finish_listen_diagnosis(*state_);
    }
    EXPECT_TRUE(state_->diagnose_running);
    EXPECT_EQ(listen_seconds(*state_), 0.0f);

    Profile p = singer(8.0f);
    p.level_db = std::numeric_limits<float>::quiet_NaN();
    p.sib_hz = std::numeric_limits<float>::infinity();
    publish(p);
    ASSERT_FALSE(state_->diagnose_running);
    for (const OwnedParamChange& c : state_->pending_fixes) EXPECT_TRUE(std::isfinite(c.value)) << c.id;
}

// The engine's side: a block of NaN input in a run leaves the published values finite.
TEST(LiveAnalysisInput, NanBlockPublishesFiniteValues) {
    constexpr float RATE = 48000.0f;
    const auto owned = std::make_unique<TakeRecorder>();
    TakeRecorder& take = *owned;
    take.analysis_source.store(analysis_source::INPUT);
    take.analysis_generation.store(1);
    LiveAnalysis live = live_analysis_new(RATE);
    const std::size_t block = 480;
    for (std::size_t b = 0; b < 200; ++b) {
        live_analysis_begin(live, &take);
        for (std::size_t i = 0; i < block; ++i) {
            const float t = static_cast<float>(b * block + i) / RATE;
            const float x =
                b % 20 == 5 ? std::numeric_limits<float>::quiet_NaN() : 0.3f * std::sin(1382.3f * t);
            live_analysis_feed(live, analysis_source::INPUT, x, x);
        }
        live_analysis_publish(live, take, block);
    }
    ASSERT_GT(take.analysis_updates.load(), 2u);
    std::array<float, LIVE_ANALYSIS_VALUES> values{};
    ASSERT_TRUE(read_analysis_values(take, values));
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_TRUE(std::isfinite(values[i])) << i;
    EXPECT_GT(values[live::ACTIVE], 1.0f);
}

}  // namespace
}  // namespace keld::test_editor
