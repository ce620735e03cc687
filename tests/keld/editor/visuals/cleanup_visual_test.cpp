#include "keld/editor/visuals/cleanup_visual_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "controls_fixture.h"
#include "keld/editor/visuals/history_series.h"
#include "keld/editor/visuals/visual_panel.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::NaN;

TEST(RestoreStatus, TextsAndTheLatencyEachModeCosts) {
    struct Case {
        RestoreReading reading;
        std::string_view want;
    };
    const std::array cases{
        Case{{}, "off \u00b7 no latency"},
        Case{{.noise = true, .fast = true}, "on \u00b7 +10.7 ms latency"},
        Case{{.room = true, .fast = false}, "on \u00b7 +21.3 ms latency"},
        Case{{.noise = true, .fast = true, .latency_ms = 5.33f}, "on \u00b7 +5.3 ms latency"},
        Case{{.noise = true, .tracking = true, .latency_ms = 21.3f}, "paused in TRACKING \u00b7 0 ms"},
        Case{{.tracking = true}, "off \u00b7 no latency"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(restore_status_text(c.reading), c.want);
    }
    EXPECT_EQ(restore_advice({.noise = true, .tracking = true}),
              "Restore pauses while TRACKING so you hear yourself with no delay. It comes back for mixing.");
}

TEST(RestoreMeter, FallsAtOnceAndReleasesByEightPercent) {
    const RestoreReading working{.noise = true, .gain = 0.1f};  // -20 dB removed
    EXPECT_FLOAT_EQ(restore_meter_step(0.0f, working), -20.0f);
    // Tracking pauses the removers: the meter heads back to 0 by 8 % of the gap per frame.
    RestoreReading paused = working;
    paused.tracking = true;
    EXPECT_FLOAT_EQ(restore_meter_step(-20.0f, paused), -18.4f);
    // Nothing removed (gain 1) is 0 dB; both removers off likewise.
    EXPECT_FLOAT_EQ(restore_meter_step(-10.0f, {.noise = true, .gain = 1.0f}), -9.2f);
    EXPECT_FLOAT_EQ(restore_meter_step(-10.0f, {.gain = 0.1f}), -9.2f);
    // A silent gain reads the -80 dB floor, never -inf.
    EXPECT_FLOAT_EQ(restore_meter_step(0.0f, {.room = true, .gain = 0.0f}), 0.0f);
    EXPECT_FLOAT_EQ(restore_meter_step(0.0f, {.room = true, .gain = 1e-9f}), -80.0f);
    EXPECT_EQ(restore_removing_text(-0.04f), "removing 0.0 dB");
    EXPECT_EQ(restore_removing_text(-4.25f), "removing -4.2 dB");
    EXPECT_EQ(restore_removing_text(NaN), "removing 0.0 dB");
}

class CleanupView : public test_editor::ControlsFixture, public ::testing::Test {
  protected:
    CleanupView() { state_->selected_tab = 0; }
    static constexpr ControlRect PANEL{20, 300, 1180, 580};
    void panel(const ControlRect& rect = PANEL, const test_editor::Input& in = {}) {
        frame(in, [&] { visual_panel(ui_, *setter_, *state_, rect); });
    }
    void click(float x, float y) {
        panel(PANEL, {.x = x, .y = y});
        panel(PANEL, {.x = x, .y = y, .down = true});
        panel(PANEL, {.x = x, .y = y});
        panel(PANEL, {.x = x, .y = y});
    }
    // One history frame: gate gain, breath dB, click activity; levels at -20 dB.
    void push(float gate, float breath, float click, float leveler = 0.0f) {
        TakeRecorder& take = *state_->shared->take;
        const std::uint64_t f = take.history_frames.load();
        const std::size_t at = (f % HISTORY_FRAMES) * HISTORY_FRAME_VALUES;
        for (std::size_t c = 0; c < HISTORY_FRAME_VALUES; ++c) take.history[at + c].store(0.0f);
        take.history[at + 1].store(0.1f);
        take.history[at + 2].store(0.1f);
        take.history[at + 3].store(gate);
        take.history[at + 4].store(breath);
        take.history[at + 5].store(click);
        take.history[at + 33].store(leveler);
        take.history_frames.store(f + 1);
    }
    [[nodiscard]] CleanupCounts counts() const { return cleanup_counts(history_source(*state_)); }
};

TEST_F(CleanupView, CountsRisesOnceAndGateClosedShare) {
    EXPECT_EQ(counts().breaths, 0u);
    EXPECT_FLOAT_EQ(counts().gate_closed_pct, 0.0f);
    // A breath held above 1.5 dB for 50 frames is one breath; a second one after a dip is another.
    for (int i = 0; i < 50; ++i) push(1.0f, 3.0f, 0.0f);
    push(1.0f, 1.0f, 0.0f);
    for (int i = 0; i < 10; ++i) push(1.0f, 2.0f, 0.5f);
    // The gate closed (below half open, a missing value too) for 39 of 100 frames.
    for (int i = 0; i < 38; ++i) push(0.2f, 0.0f, 0.0f);
    push(NaN, 0.0f, 0.0f, -2.5f);
    const CleanupCounts c = counts();
    EXPECT_EQ(c.breaths, 2u);
    EXPECT_EQ(c.clicks, 1u);
    EXPECT_NEAR(c.gate_closed_pct, 39.0f, 1e-4f);
    EXPECT_FLOAT_EQ(c.leveler_db, -2.5f);
    // Older frames than the last 1024 no longer count: the first frame held a breath above 1.5 dB.
    for (int i = 0; i < 1100; ++i) push(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(counts().breaths, 0u);
    // A panel 508 points wide leaves the plot no width: one point, drawn without fault.
    panel({PANEL.x0, PANEL.y0, PANEL.x0 + 508, PANEL.y1});
}

TEST_F(CleanupView, RemoverAndModeButtonsAreSingleGesturesWithoutUndo) {
    set("rfast", 1.0f);
    host_->gestures.clear();
    panel();
    // FAST is already chosen: a click sends nothing.
    const float w = (300.0f - 40.0f) / 3.0f;
    click(PANEL.x0 + 10 + (w + 10) + w / 2, PANEL.y0 + 180);
    EXPECT_TRUE(host_->gestures.empty());
    // BEST: one gesture to 0.
    click(PANEL.x0 + 10 + w / 2, PANEL.y0 + 180);
    const auto fast = param("rfast");
    EXPECT_EQ(host_->gestures,
              (std::vector<test_editor::Gesture>{{test_editor::Gesture::Begin, fast.index, 0.0f},
                                                 {test_editor::Gesture::Set, fast.index, 0.0f},
                                                 {test_editor::Gesture::End, fast.index, 0.0f}}));
    host_->gestures.clear();
    // NOISE REMOVER on: one gesture to 1; no undo step for any of them.
    click(PANEL.x0 + 10 + 67, PANEL.y0 + 37);
    const auto noise = param("rnoise");
    EXPECT_EQ(host_->gestures,
              (std::vector<test_editor::Gesture>{{test_editor::Gesture::Begin, noise.index, 0.0f},
                                                 {test_editor::Gesture::Set, noise.index, 1.0f},
                                                 {test_editor::Gesture::End, noise.index, 0.0f}}));
    EXPECT_EQ(undo_steps(), 0u);
}

}  // namespace
}  // namespace keld
