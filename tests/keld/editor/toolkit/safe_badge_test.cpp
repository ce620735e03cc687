/*
 * Checks two controls that change shared state directly: a button that flips an atomic bypass flag
 * and logs a line, and a badge that shows how far the level match shifts the loudness. The badge
 * lives on three things together: the "lmatch" parameter, a positive reference level and a start
 * time. It ends the compensation itself when the time runs out, on a click, or when the parameter
 * goes off. Time is passed in as an offset from a stored start, so no test has to wait.
 */
#include <gtest/gtest.h>

#include "keld/editor/toolkit/loudness_badge.h"
#include "keld/editor/toolkit/safe_button.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

using namespace std::chrono_literals;

constexpr ControlRect SAFE_RECT{10, 10, 70, 38};
constexpr ControlRect BADGE_RECT{100, 100, 260, 124};

class SafeButton : public UiFixture, public ::testing::Test {};

TEST_F(SafeButton, TwoClicksRestoreTheFlagWithoutGestureOrUndoStep) {
    const auto safe = [&] { safe_button(ui_, *state_, state_->shared->section_opts_off, SAFE_RECT); };
    // Log lengths are compared with this count, so lines already in the log do not matter.
    const std::size_t log_before = state_->assist_log.size();

    frame(30, 20, false, safe);
    EXPECT_NE(state_->hint.find("SAFE (panic)"), std::string::npos);

    click(30, 20, safe);
    EXPECT_EQ(state_->shared->section_opts_off.load(), 1);
    ASSERT_EQ(state_->assist_log.size(), log_before + 1);
    EXPECT_EQ(state_->assist_log.back(),
              (AssistLine{false, "SAFE on: copies, parallel stages and section options are bypassed."}));
    // While on it pulses: the next frame is asked for at once.
    state_->hint.clear();
    frame(30, 20, false, safe);
    // Zero asks for the next frame straight away, which keeps the pulse moving without any mouse
    // input.
    EXPECT_EQ(state_->repaint_within, 0ms);
    EXPECT_NE(state_->hint.find("SAFE is ON"), std::string::npos);

    click(30, 20, safe);
    EXPECT_EQ(state_->shared->section_opts_off.load(), 0);
    EXPECT_EQ(state_->assist_log.back(), (AssistLine{false, "SAFE off: copies and options are back."}));
    EXPECT_EQ(state_->assist_log.size(), log_before + 2);
    // The flag is no parameter, so the host sees no gesture and undo has nothing to take back.
    EXPECT_TRUE(host_->gestures.empty());
    EXPECT_TRUE(state_->history.steps.empty());
}

TEST(LoudnessBadgeText, OffsetSignAndWording) {
    struct Case {
        float gain;
        const char* badge;
        const char* wording;
    };
    // The offset is 20 times the base-10 logarithm of the gain: 1.3335 gives 2.5 dB. Zero has no
    // finite logarithm and NaN no usable one, so both land on the floor of -80 dB. An offset of
    // exactly 0 takes the "louder" wording; only negative ones read "quieter".
    const std::array cases{Case{0.0f, "SAME LOUDNESS -80.0 dB", "quieter than it really is"},
                           Case{std::nanf(""), "SAME LOUDNESS -80.0 dB", "quieter than it really is"},
                           Case{1.0f, "SAME LOUDNESS +0.0 dB", "louder than it really is"},
                           Case{1.3335f, "SAME LOUDNESS +2.5 dB", "louder than it really is"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.badge);
        const float offset = level_match_offset_db(c.gain);
        EXPECT_EQ(level_match_badge_text(offset), c.badge);
        // Seconds are passed as a fraction but shown whole: 12.4 reads as 12 s.
        const std::string hint = level_match_hint(offset, 12.4);
        EXPECT_NE(hint.find(c.wording), std::string::npos);
        EXPECT_NE(hint.find("(it comes back by itself in 12 s)"), std::string::npos);
    }
    EXPECT_EQ(
        level_match_hint(-3.0f, 7.0),
        "SAME-LOUDNESS COMPARE: you're hearing this -3.0 dB quieter than it really is so you judge the "
        "sound, not the volume. Meters and renders show the real level. Click to hear the real level now "
        "(it comes back by itself in 7 s). Turn it off with LEVEL MATCH in Settings.");
}

class LoudnessBadge : public UiFixture, public ::testing::Test {
  protected:
    // Sets up everything a running compensation needs. The gain of 0 makes the shown offset the
    // -80 dB floor, a text the hint test can look for.
    LoudnessBadge() {
        set("lmatch", 1.0f);
        state_->shared->level_match.reference.store(0.25f);
        state_->shared->level_match.gain.store(0.0f);
        state_->level_match_time = start_;
    }
    // Draws one frame with the badge's clock set to the given time after the start. The result is
    // 0 when the badge has drawn nothing.
    int badge(float x, float y, bool down, EditorState::Clock::duration after) {
        return frame(x, y, down, [&] {
            compare_loudness_badge(ui_, *state_, state_->shared->level_match, BADGE_RECT, start_ + after);
        });
    }
    // Both halves are needed: a reference without a start time, or a start time without a
    // reference, does not count as running.
    bool compensating() const {
        return state_->shared->level_match.reference.load() > 0.0f && state_->level_match_time.has_value();
    }
    // Members are initialised before the constructor's body runs, so the body can already store
    // this value as the start time.
    const EditorState::Clock::time_point start_ = EditorState::Clock::now();
};

TEST_F(LoudnessBadge, ShowsOffsetAndCountsDownWithinTwoHundredMilliseconds) {
    EXPECT_GT(badge(180, 112, false, 10s), 0);
    EXPECT_NE(state_->hint.find("-80.0 dB quieter than it really is"), std::string::npos);
    // Ten of the thirty seconds have passed, so 20 are left.
    EXPECT_NE(state_->hint.find("in 20 s"), std::string::npos);
    ASSERT_TRUE(state_->repaint_within.has_value());
    // The countdown needs new frames even when the mouse rests, hence the upper limit on the wait.
    EXPECT_LE(*state_->repaint_within, 200ms);
    EXPECT_TRUE(compensating());
    EXPECT_GT(badge(0, 0, false, 30s), 0);  // still shown at exactly 30 s
}

TEST_F(LoudnessBadge, EndsThirtySecondsAfterTheStartWithoutAClick) {
    // One millisecond past the limit is enough. The pointer lies on the badge, yet no hint may
    // appear, because the expiry is handled before anything is shown.
    EXPECT_EQ(badge(180, 112, false, 30s + 1ms), 0);
    EXPECT_EQ(state_->shared->level_match.reference.load(), 0.0f);
    EXPECT_FALSE(state_->level_match_time.has_value());
    EXPECT_TRUE(state_->hint.empty());
}

TEST_F(LoudnessBadge, ClickEndsTheCompensation) {
    badge(180, 112, true, 1s);
    badge(180, 112, false, 2s);
    EXPECT_EQ(state_->shared->level_match.reference.load(), 0.0f);
    EXPECT_FALSE(state_->level_match_time.has_value());
    // Three seconds are far from the limit, so only the click can have ended it.
    EXPECT_EQ(badge(180, 112, false, 3s), 0);
}

TEST_F(LoudnessBadge, LevelMatchSwitchedOffHidesItOnTheNextFrame) {
    EXPECT_GT(badge(0, 0, false, 1s), 0);
    set("lmatch", 0.0f);
    EXPECT_EQ(badge(0, 0, false, 2s), 0);
    EXPECT_FALSE(compensating());
    // A reference without a start time (or the reverse) is no badge either, and is ended.
    state_->shared->level_match.reference.store(0.5f);
    EXPECT_EQ(badge(0, 0, false, 2s), 0);
    EXPECT_EQ(state_->shared->level_match.reference.load(), 0.0f);
}

}  // namespace
}  // namespace keld::test_editor
