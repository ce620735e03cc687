#include "keld/editor/frame/match_page.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "controls_fixture.h"
#include "keld/editor/assistant/listen_page_model.h"
#include "keld/editor/core/live_capture.h"
#include "keld/stages/take/analysis_publication.h"
#include "keld/stages/take/take_recorder.h"
#include "page_area.h"

namespace keld::test_editor {
namespace {

class MatchPageFrames : public ControlsFixture, public ::testing::Test {
  protected:
    MatchPageFrames() { state_->match_open = true; }
    void idle(const Input& at, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            frame(at, [&] {
                ++state_->frame_count;
                match_page(ui_, *setter_, *state_, PAGE_AREA);
            });
    }
    void click(float x, float y) {
        Input at{x, y};
        idle(at, 2);  // the first frame makes the window the pointer is over
        at.down = true;
        idle(at);
        at.down = false;
        idle(at);
    }
    // The middle of tab i and of CLOSE.
    void click_tab(int i) { click(PAGE_AREA.x0 + 110 + 150.0f * i + 72, PAGE_AREA.y0 + 24); }
    void click_close() { click(PAGE_AREA.x1 - 57, PAGE_AREA.y0 + 24); }
    [[nodiscard]] std::uint64_t restarts() const { return state_->shared->take->analysis_generation.load(); }
};

TEST_F(MatchPageFrames, TabsStopTheCaptureOnlyWhenTheyChangeAndCloseStopsItAtOnce) {
    idle({}, 1);
    EXPECT_EQ(state_->repaint_within, std::chrono::milliseconds{0});  // repainted while shown
    start_capture(*state_, AnalysisMode::RawInput);
    click_tab(0);  // the tab already open
    EXPECT_EQ(state_->live_analysis, static_cast<std::uint8_t>(AnalysisMode::RawInput));

    std::uint64_t before = restarts();
    click_tab(2);
    EXPECT_EQ(state_->match_tab, 2);
    EXPECT_EQ(state_->live_analysis, 0);
    EXPECT_EQ(restarts(), before + 1);

    click_tab(1);  // REFERENCE MATCH
    EXPECT_EQ(state_->match_tab, 1);

    start_capture(*state_, AnalysisMode::Sidechain);
    before = restarts();
    click_close();
    EXPECT_FALSE(state_->match_open);
    EXPECT_EQ(state_->live_analysis, 0);
    EXPECT_EQ(state_->shared->take->analysis_source.load(), 0);
    EXPECT_EQ(restarts(), before + 1);
    EXPECT_EQ(state_->match_tab, 1);  // kept for the next opening
}

TEST_F(MatchPageFrames, BeatPocketSwitchIsOneGestureWithoutUndoStep) {
    state_->match_tab = 2;
    const ParamRef on = param("pk_on");
    const bool was_on = on.param->unmodulated_plain() >= 0.5f;
    host_->gestures.clear();
    // The switch: 150 x 30 at the body's top left, 28 points down.
    click(PAGE_AREA.x0 + 18 + 75, PAGE_AREA.y0 + 52 + 43);
    EXPECT_EQ(on.param->unmodulated_plain() >= 0.5f, !was_on);
    EXPECT_TRUE(state_->history.steps.empty());
    const auto index = static_cast<std::uint32_t>(*state_->param_list.position("pk_on"));
    const std::vector<Gesture> want{{Gesture::Begin, index, 0.0f},
                                    {Gesture::Set, index, was_on ? 0.0f : 1.0f},
                                    {Gesture::End, index, 0.0f}};
    EXPECT_EQ(host_->gestures, want);
}

TEST_F(MatchPageFrames, ListenAndSetRunsThroughThePage) {
    // LISTEN: 128 x 28 at the body's top left, 56 points down.
    const float bx = PAGE_AREA.x0 + 18 + 64, by = PAGE_AREA.y0 + 52 + 70;
    click(bx, by);
    ASSERT_TRUE(listen_page_listening(*state_));
    Profile p;
    p.bands.fill(-20.0f);
    p.level_db = -18.0f;
    p.active_s = 10.0f;
    p.pitch_hz = 200.0f;
    p.pitch_lo_hz = 150.0f;
    for (int i = 0; i < 2; ++i) publish_analysis_values(*state_->shared->take, profile_values(p));
    idle({}, 1);  // the run ends by itself at 10 s of voice
    EXPECT_FALSE(listen_page_listening(*state_));
    ASSERT_TRUE(state_->listen_result);
    ASSERT_TRUE(state_->listen_preview);  // shown in the text box

    // SET IT UP sits 52 points under the last chip row.
    const ControlRect body{PAGE_AREA.x0 + 18, PAGE_AREA.y0 + 52, PAGE_AREA.x1 - 18, PAGE_AREA.y1 - 18};
    const float row =
        listen_chip_flow(body.x0, body.y0, body.x0 + LISTEN_COLUMN_SHARE * body.width()).last_row_top;
    click(body.x0 + 170, row + 69);
    EXPECT_EQ(state_->history.names.back(), "Listen & Set (Verse)");
    EXPECT_TRUE(state_->listen_status.starts_with("Started clean (no effects added) and set up your Verse"));
}

}  // namespace
}  // namespace keld::test_editor
