/*
 * Drives the reference match panel with simulated clicks and checks the editor state, the
 * parameters and the drawn vertices. Data reaches a match from two sides: a reference in the
 * instance fields and the user's own voice, either captured through published analysis values or
 * set directly in my_vocal. Once both are there, drawing a frame is enough to run the match. The
 * file chooser is replaced by a callback the test holds open, so the waiting state can be
 * observed.
 */
#include "keld/editor/frame/reference_match_panel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include <fmt/format.h>

#include "controls_fixture.h"
#include "keld/editor/assistant/reference_match_model.h"
#include "keld/editor/core/live_capture.h"
#include "keld/editor/core/palette.h"
#include "keld/stages/take/analysis_publication.h"
#include "keld/stages/take/take_recorder.h"

namespace keld::test_editor {
namespace {

constexpr ControlRect BODY{32, 138, 1208, 902};

// Builds a straight slope through zero at band 12: with tilt 1, band 0 gets (0 - 12) / 6 = -2, and
// with tilt -1 it gets +2. Voices of opposite tilt therefore differ in every band but the twelfth.
Profile voice(float tilt) {
    Profile p;
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i)
        p.bands[i] = tilt * (static_cast<float>(i) - 12.0f) / 6.0f;
    p.active_s = 20.0f;
    return p;
}

class ReferenceMatchPanel : public ControlsFixture, public ::testing::Test {
  protected:
    void idle(const Input& at, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ++state_->frame_count;
            frame(at, [&] { reference_match_panel(ui_, *setter_, *state_, BODY); });
        }
    }
    void click(float x, float y) {
        Input at{x, y};
        idle(at, 2);  // the first frame makes the window the pointer is over
        at.down = true;
        idle(at);
        at.down = false;
        idle(at);
    }
    [[nodiscard]] float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    // Worked out from the same BODY the panel is drawn in, so the click positions follow its rows.
    const ReferenceMatchLayout layout = reference_match_layout(BODY);
};

TEST_F(ReferenceMatchPanel, StepButtonsDriveTheTab) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The counter has two jobs: it counts the calls and, once raised to 100, lets the callback
    // return. It is shared by value so that it stays alive for as long as the callback does.
    state_->reference_job.dialog =
        [calls](std::string_view,
                std::stop_token stop) -> std::expected<std::optional<std::filesystem::path>, std::string> {
        ++*calls;
        // Held open until the test lets go, so OPENING... shows for every click.
        while (!stop.stop_requested() && calls->load() < 100)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // No path and no error is how a cancelled chooser reports back.
        return std::optional<std::filesystem::path>{};
    };
    const float row1 = layout.r1 + 14;
    click(BODY.x0 + 64, row1);  // OPEN WAV...
    click(BODY.x0 + 64, row1);  // OPENING...: ignored
    EXPECT_TRUE(state_->reference_opening);
    // The callback may not have started yet, so this waits for it, giving up after 500 rounds of 5
    // ms.
    for (int i = 0; i < 500 && calls->load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(calls->load(), 1);
    calls->store(100);  // the chooser is cancelled
    // Frames are drawn between the waits so that the panel can notice the chooser has ended.
    for (int i = 0; i < 500 && state_->reference_opening; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        idle({});
    }
    EXPECT_FALSE(state_->reference_opening);

    click(BODY.x0 + 136 + 75, row1);  // FROM SIDECHAIN
    EXPECT_EQ(state_->live_analysis, static_cast<std::uint8_t>(AnalysisMode::Sidechain));
    click(BODY.x0 + 64, layout.r3 + 14);  // LISTEN replaces it
    EXPECT_EQ(state_->live_analysis, static_cast<std::uint8_t>(AnalysisMode::ChainOutput));
    Profile heard = voice(1);
    heard.active_s = 10.0f;  // not enough to end by itself
    for (int k = 0; k < 2; ++k) publish_analysis_values(*state_->shared->take, profile_values(heard));
    click(BODY.x0 + 64, layout.r3 + 14);  // STOP with 10 s heard
    EXPECT_EQ(state_->live_analysis, 0);
    ASSERT_TRUE(state_->my_vocal.has_value());

    // Only the middle entry of match_parts flips; the other two parts stay in the match.
    click(BODY.x0 + 116 + 54, layout.r5 + 12);  // - Reverb
    EXPECT_EQ(state_->match_parts, (std::array{true, false, true}));

    *instance_fields(*state_).match_ref.write() = MatchRef{"Ref", voice(-1)};
    idle({});  // a reference other than the last matched: the match runs by itself
    EXPECT_EQ(state_->last_matched_ref, "Ref");
    EXPECT_EQ(plain("mt_on"), 1.0f);
    const std::size_t lines = state_->assist_log.size();
    // The reference is already the last matched one, so a further frame alone would not match
    // again; the button does, and adds one line to the log.
    click(BODY.x0 + 170, layout.r6 + 17);  // MATCH MY VOCAL again
    EXPECT_EQ(state_->assist_log.size(), lines + 1);
}

TEST_F(ReferenceMatchPanel, MatchEqControlsAndItsCurve) {
    *instance_fields(*state_).match_ref.write() = MatchRef{"Ref", voice(-1)};
    state_->my_vocal = voice(1);
    idle({}, 2);  // a new window draws from its second frame
    ASSERT_EQ(plain("mt_on"), 1.0f);
    const Rgba accent = current_palette()[ACCENT_1];
    // Counted with the curve visible, as a baseline: only a drop is tested later, so other items
    // drawn in the accent colour do no harm.
    const int with_curve = vertices_of(accent);

    const float a = layout.under_plot + 13;
    click(layout.plot.x0 + 65, a);  // MATCH EQ: OFF
    EXPECT_EQ(plain("mt_on"), 0.0f);
    idle({});  // the click came after this frame's plot
    EXPECT_LT(vertices_of(accent), with_curve);
    click(layout.plot.x0 + 65, a);
    EXPECT_EQ(plain("mt_on"), 1.0f);

    const std::size_t steps = undo_steps();
    click(layout.plot.x0 + 138 + 35, a);  // FLAT
    EXPECT_EQ(undo_steps(), steps + 1);
    // All twelve gains go back to zero within the single undo step counted above, and a flat curve
    // is not shown.
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(plain(fmt::format("mtg_{}", n)), 0.0f);
    EXPECT_FALSE(match_eq_curve_shown(*state_));
}

}  // namespace
}  // namespace keld::test_editor
