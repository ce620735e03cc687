/*
 * Drives the page that measures a raw vocal, turns the measurement into a sound setup and stores
 * it in a scene. The publish helper plays the engine's part by putting profile values in the take
 * recorder, then runs one page frame that picks them up. A completed run leaves its profile in
 * listen_result; the setup and its preview work from that alone, so several tests fill it directly
 * instead of listening. The undo history links the later steps: a repeated setup replaces its own
 * step, and a new step also makes the preview out of date.
 */
#include "keld/editor/assistant/listen_page_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assist_fixture.h"
#include "keld/editor/assistant/match_page_model.h"
#include "keld/editor/core/live_capture.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/stages/take/analysis_publication.h"
#include "keld/stages/take/take_recorder.h"

namespace keld::test_editor {
namespace {

// A measured voice in which only the seconds of singing vary. Several expected texts depend on the
// fixed values: 200 Hz is reported as G3, and the lowest note of 150 Hz as D3 with a low cut at
// 108 Hz. Changing them here means changing those texts too.
Profile flat_voice(float active_s) {
    Profile p;
    p.bands.fill(-20.0f);
    p.level_db = -20.0f;
    p.range_db = 12.0f;
    p.noise_db = -75.0f;
    p.active_s = active_s;
    p.pitch_hz = 200.0f;
    p.pitch_lo_hz = 150.0f;
    p.sung = 0.8f;
    p.onsets_ps = 3.0f;
    return p;
}

class ListenPage : public AssistFixture {
  protected:
    // One publication of the engine's live analysis, then the page's start of frame.
    void publish(const Profile& p) {
        // The values must be published before the frame runs, since the page reads them during
        // listen_page_frame.
        publish_analysis_values(*state_->shared->take, profile_values(p));
        ++state_->frame_count;
        listen_page_frame(*state_);
    }
    // LISTEN, two publications of `p` (the first may still describe the signal from before).
    void listen(const Profile& p) {
        // The toggle also stops a run, so this helper must be called while the page is idle.
        listen_page_toggle(*state_);
        publish(p);
        publish(p);
    }
    void press() {
        // Each press gets a frame number of its own, as a separate click in the editor would.
        ++state_->frame_count;
        listen_set_it_up(*state_, *setter_);
    }
    void undo() {
        ++state_->frame_count;
        // Takes back the newest step by its index. The history must not be empty, because the
        // unsigned size minus one would wrap round to a huge index.
        undo_redo(*state_, *setter_, state_->history.steps.size() - 1);
    }
    [[nodiscard]] std::optional<SceneSet> scenes() const {
        // Copies the set out, so the caller can compare it with a later one after the page has
        // changed the original. The result is empty if the field cannot be read.
        const auto read = state_->params->fields.scenes.read();
        return read ? std::optional(*read) : std::nullopt;
    }
};

TEST(ListenPageLayout, ChipsFlowWithinTheColumn) {
    EXPECT_EQ(style_chip_width("KEEP MY SOUND"), 109.0f);
    const std::vector<std::string_view> labels = listen_chip_labels();
    ASSERT_EQ(labels.size(), 19u);
    EXPECT_EQ(labels[2], "RAP");
    EXPECT_EQ(labels[18], "K-TRAP");
    // CLEAN START (95) and KEEP MY SOUND (109) share the first row; RAP (39) would pass 248.
    const ChipFlow flow = listen_chip_flow(100, 50, 100 + 248);
    // Rows begin 190 below the given top, here 50 + 190 = 240. Chips are 26 high with a gap of 6
    // across, so the second runs from 195 + 6 = 201 to 310. The third would end at 316 + 39 = 355,
    // past the right edge at 348, and moves down 30 to 270.
    EXPECT_EQ(flow.chips[0], (ControlRect{100, 240, 195, 266}));
    EXPECT_EQ(flow.chips[1], (ControlRect{201, 240, 310, 266}));
    EXPECT_EQ(flow.chips[2], (ControlRect{100, 270, 139, 296}));
    for (const ControlRect& c : flow.chips) EXPECT_LE(c.x1, 348.0f);
    EXPECT_EQ(flow.last_row_top, flow.chips.back().y0);
    // A chip wider than the column opens its own row, never an empty one.
    const ChipFlow narrow = listen_chip_flow(0, 0, 50);
    // The first chip is 95 wide in a column of 50, yet it stays on the first row at 190; the
    // second follows directly at 220.
    EXPECT_EQ(narrow.chips[0].y0, 190.0f);
    EXPECT_EQ(narrow.chips[1].y0, 220.0f);
}

TEST(ListenPageTexts, RoomAndMeasurement) {
    // -95 dB itself is still given as a number; only a quieter room is called silent.
    EXPECT_EQ(room_text(-95.5f), "silent");
    EXPECT_EQ(room_text(-95.0f), "-95 dB");
    Profile p = flat_voice(0.5f);
    // Half a second of voice is too little for a measurement line, while 0.6 s is enough.
    EXPECT_EQ(measurement_line(p), std::nullopt);
    p.active_s = 0.6f;
    // The helper sets no frequency for the S, so the 7.0 kHz rests on a default outside this test.
    EXPECT_EQ(measurement_line(p),
              "level -20 dB \u00b7 soft-to-loud 12 dB \u00b7 room -75 dB \u00b7 S at 7.0 kHz");
    EXPECT_EQ(
        listen_scene_hint(1),
        "Set up your Hook: bigger and wider: more doubles, wider, more reverb and echo, a bit more air. It "
        "goes into the Hook scene; the other scenes stay as they are.");
}

TEST_F(ListenPage, ChipsAndScenesChooseTheStartAndEmptyTheStatus) {
    EXPECT_TRUE(listen_chip_selected(*state_, 0));  // CLEAN START at first
    // A leftover text makes the clearing visible; the status would otherwise be empty before and
    // after the pick.
    state_->listen_status = "old";
    listen_pick_chip(*state_, 1);
    EXPECT_FALSE(state_->listen_style_set);
    EXPECT_TRUE(listen_chip_selected(*state_, 1));
    EXPECT_EQ(
        listen_start_description(*state_),
        "Keeps your current preset and only fixes what your voice needs (pressing again replaces the last "
        "setup).");
    EXPECT_EQ(state_->listen_status, "");
    // The first two chips are starts without a style, so chip 6 selects style 6 - 2 = 4.
    listen_pick_chip(*state_, 6);
    EXPECT_EQ(state_->listen_style, 4);
    EXPECT_EQ(listen_target_name(*state_), "R&B");
    EXPECT_EQ(listen_start_description(*state_),
              "R&B: effects from the style \u00b7 EQ, compressor, tune and timing from YOUR voice.");
    state_->listen_status = "old";
    listen_pick_scene(*state_, 2);
    EXPECT_EQ(state_->listen_scene, 2);
    EXPECT_EQ(state_->listen_status, "");
}

TEST_F(ListenPage, StopKeepsARunFromThreeSecondsAndTheRunEndsAtTen) {
    // Just under the limit of three seconds: STOP ends the capture but keeps no result and
    // explains why.
    listen(flat_voice(2.9f));
    EXPECT_TRUE(listen_page_listening(*state_));
    listen_page_toggle(*state_);  // STOP
    EXPECT_EQ(state_->listen_status,
              "ZT KELD needs at least 3 seconds of your voice. Sing a bit more and try again.");
    EXPECT_FALSE(state_->listen_result);
    EXPECT_EQ(state_->live_analysis, 0);

    // Exactly three seconds is enough, and the kept result also clears the earlier complaint from
    // the status.
    listen(flat_voice(3.0f));
    listen_page_toggle(*state_);
    ASSERT_TRUE(state_->listen_result);
    EXPECT_FLOAT_EQ(state_->listen_result->active_s, 3.0f);
    EXPECT_EQ(state_->listen_status, "");

    // Too little the next time: the last result stays.
    listen(flat_voice(1.0f));
    listen_page_toggle(*state_);
    EXPECT_FLOAT_EQ(state_->listen_result->active_s, 3.0f);

    // STOP before the second publication: the values may be from before, so nothing is kept.
    listen_page_toggle(*state_);
    // Eight seconds would easily be enough, so only the missing second publication can explain why
    // the old result of 3 s remains.
    publish(flat_voice(8.0f));
    listen_page_toggle(*state_);
    EXPECT_FLOAT_EQ(state_->listen_result->active_s, 3.0f);

    listen_page_toggle(*state_);
    EXPECT_TRUE(state_->listen_status.starts_with("Sing or play your raw vocal now"));
    // The second of these is the first that may count, and at 9.9 s it must leave the run going.
    publish(flat_voice(9.9f));
    publish(flat_voice(9.9f));
    EXPECT_TRUE(listen_page_listening(*state_));
    // Reaching ten seconds ends the run inside the frame, without a STOP, and stores the result
    // the same way.
    publish(flat_voice(10.0f));
    EXPECT_FALSE(listen_page_listening(*state_));
    EXPECT_EQ(state_->live_analysis, 0);
    EXPECT_FLOAT_EQ(state_->listen_result->active_s, 10.0f);
    EXPECT_EQ(state_->listen_status, "");
}

TEST_F(ListenPage, ACaptureOfAnotherTabShowsThePageIdleAndListenReplacesIt) {
    // The page treats only a capture of the raw input as its own, so this one leaves it idle. The
    // toggle that follows therefore means LISTEN, not STOP, and takes the capture over in one
    // press.
    start_capture(*state_, AnalysisMode::ChainOutput);
    EXPECT_FALSE(listen_page_listening(*state_));
    listen_page_toggle(*state_);
    EXPECT_EQ(state_->live_analysis, static_cast<std::uint8_t>(AnalysisMode::RawInput));
    EXPECT_EQ(state_->shared->take->analysis_source.load(),
              static_cast<std::uint8_t>(AnalysisMode::RawInput));
}

TEST_F(ListenPage, SetItUpFillsTheChosenSceneSwitchesToItAndReports) {
    state_->listen_result = flat_voice(10.0f);
    listen_pick_chip(*state_, 1);  // KEEP MY SOUND
    listen_pick_scene(*state_, 1);
    const std::optional<SceneSet> before = scenes();
    ASSERT_TRUE(before);
    const std::size_t steps = state_->history.steps.size();
    press();
    // Parameters, scene switch and stored scene together make one step, so a single UNDO covers
    // the whole setup.
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
    EXPECT_EQ(state_->history.names.back(), "Listen & Set (Hook)");
    EXPECT_EQ(state_->shared->scene_mark.load(), 2u);
    EXPECT_EQ(plain("scene"), 1.0f);
    const std::optional<SceneSet> after = scenes();
    ASSERT_TRUE(after);
    ASSERT_EQ(after->size(), 4u);
    // The set may have held fewer than four slots before. A slot that existed must be unchanged,
    // and one that did not must come out empty rather than filled with the new sound.
    for (std::size_t s : {0u, 2u, 3u})
        EXPECT_EQ((*after)[s], before->size() > s ? (*before)[s] : std::nullopt) << s;
    ASSERT_TRUE((*after)[1]);
    // The slot holds the set-up sound: the low cut under the lowest notes (108 Hz for 150 Hz).
    EXPECT_FLOAT_EQ(plain("hpf"), 108.0f);
    const auto hpf =
        std::ranges::find((*after)[1]->begin(), (*after)[1]->end(), std::string("hpf"), &ParamValue::id);
    ASSERT_NE(hpf, (*after)[1]->end());
    // Scenes store normalized values, while plain reads the parameter in its own unit, here 108
    // Hz. The slot is therefore compared with the normalized form.
    EXPECT_FLOAT_EQ(hpf->value, param("hpf").param->unmodulated_normalized());

    const std::string& message = state_->listen_status;
    EXPECT_TRUE(message.starts_with("and set up your Hook for your voice (bigger and wider"));
    EXPECT_NE(message.find("\nHeard: voice around G3 (200 Hz, higher (female) range)"), std::string::npos);
    EXPECT_NE(message.find("\u2022 Low cut at 108 Hz, just under your lowest notes (D3).\n\u2022 "),
              std::string::npos);
    // The same report goes to the assistant's log as a line of its own, not as something the user
    // typed.
    EXPECT_EQ(state_->assist_log.back().text, message);
    EXPECT_FALSE(state_->assist_log.back().from_user);
}

TEST_F(ListenPage, PressingAgainReplacesTheLastSetupAndOneUndoReturns) {
    state_->listen_result = flat_voice(10.0f);
    // A value chosen by the user gives the undo something to restore that a plain reset to
    // defaults could miss.
    set_plain("rev", 33.0f);
    const std::vector<float> original = current_param_values(*state_);
    listen_pick_chip(*state_, 6);  // R&B
    press();
    const std::size_t steps = state_->history.steps.size();
    const std::vector<float> rnb = current_param_values(*state_);
    listen_pick_chip(*state_, 7);  // POP
    press();
    EXPECT_EQ(state_->history.steps.size(), steps);  // the same step, replaced
    // The step count alone could also stay equal if the second press did nothing, so the values
    // must differ too.
    EXPECT_NE(current_param_values(*state_), rnb);
    EXPECT_TRUE(state_->listen_status.starts_with("Started from "));
    undo();
    // Since both presses share one step, going back once skips the R&B sound and lands on the
    // values from before the first press.
    EXPECT_EQ(current_param_values(*state_), original);

    // After another change with its own step, a press starts from the current sound.
    ++state_->frame_count;
    // The pushed step makes the last setup no longer the newest one. The next press may not
    // replace it, or the change to rev would be lost, so it has to add a step.
    push_undo_step(*state_);
    set_plain("rev", 20.0f);
    const std::size_t before = state_->history.steps.size();
    press();
    EXPECT_EQ(state_->history.steps.size(), before + 1);
}

TEST_F(ListenPage, ABrokenScenesLockStillSetsTheSoundAndSaysSo) {
    state_->listen_result = flat_voice(10.0f);
    listen_pick_scene(*state_, 2);
    // Only the storing of the scene depends on this lock. The parameters and the scene switch must
    // still go through, and the status has to name the scene that was not stored.
    state_->params->fields.scenes.lock().mark_broken();
    press();
    EXPECT_FLOAT_EQ(plain("hpf"), 108.0f);
    EXPECT_EQ(plain("scene"), 2.0f);
    EXPECT_NE(state_->listen_status.find("the Bridge scene was not stored"), std::string::npos);
}

TEST_F(ListenPage, WithoutAResultSetItUpDoesNothing) {
    const std::vector<float> values = current_param_values(*state_);
    // No result means no change at all: neither values, nor an undo step, nor a message.
    press();
    EXPECT_EQ(current_param_values(*state_), values);
    EXPECT_TRUE(state_->history.steps.empty());
    EXPECT_EQ(state_->listen_status, "");
}

TEST_F(ListenPage, ThePreviewIsRebuiltOnlyWhenItsKeyChanges) {
    EXPECT_FALSE(refresh_listen_preview(*state_));  // no result
    state_->listen_result = flat_voice(10.0f);
    int builds = 0;
    const auto frames = [&](int n) {
        // Counts the frames in which the preview was really rebuilt; asking again with nothing
        // changed must add nothing.
        for (int i = 0; i < n; ++i) builds += refresh_listen_preview(*state_) ? 1 : 0;
    };
    frames(5);
    EXPECT_EQ(builds, 1);
    ASSERT_TRUE(state_->listen_preview);
    const std::vector<std::string>& lines = *state_->listen_preview;
    EXPECT_EQ(lines.front(), "SET IT UP WILL make your Verse: Start from a clean chain (no effects).");
    EXPECT_TRUE(lines[1].starts_with("Heard: voice around G3"));
    EXPECT_EQ(lines.back(),
              "It goes into the Verse scene. Nothing has changed yet: press SET IT UP (UNDO takes it back).");
    // The scene's own advice comes last among the bullets, directly before the closing line.
    EXPECT_EQ(lines[lines.size() - 2],
              "\u2022 Verse: upfront and intimate: the clearest, most natural version");

    // From here four changes follow, each with three frames after it: the scene, the chip, the
    // measured seconds and an undo step. Each may cause one rebuild, so with the first the total
    // is 1 + 4 = 5.
    listen_pick_scene(*state_, 3);
    frames(3);
    listen_pick_chip(*state_, 2);  // RAP
    frames(3);
    EXPECT_TRUE(state_->listen_preview->front().starts_with("SET IT UP WILL make your Ad-Lib: Start from "));
    EXPECT_TRUE(state_->listen_preview->front().ends_with("(RAP)."));
    state_->listen_result->active_s = 11.0f;
    frames(3);
    ++state_->frame_count;
    // No parameter changes here; a new step in the history is enough to rebuild the preview.
    push_undo_step(*state_);
    frames(3);
    EXPECT_EQ(builds, 5);
}

TEST_F(ListenPage, ClickingTheOpenTabKeepsTheCaptureAnotherTabStopsIt) {
    state_->match_open = true;
    listen_page_toggle(*state_);
    // Tab 0 is already open, so selecting it must not be handled as leaving the page.
    match_select_tab(*state_, 0);
    EXPECT_TRUE(listen_page_listening(*state_));
    const std::uint64_t restarts = state_->shared->take->analysis_generation.load();
    match_select_tab(*state_, 2);
    EXPECT_EQ(state_->match_tab, 2);
    EXPECT_EQ(state_->live_analysis, 0);
    // Leaving the tab stops the capture once, which moves the generation on by exactly one.
    EXPECT_EQ(state_->shared->take->analysis_generation.load(), restarts + 1);
}

}  // namespace
}  // namespace keld::test_editor
