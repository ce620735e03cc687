/*
 * Drives the reference match tab one frame at a time, without drawing it, and checks which
 * reference, vocal, status text and match come out. A reference arrives from a picked WAV file,
 * from the sidechain or straight from a test; the vocal comes from a listening capture or is set
 * directly. Job results and finished captures are picked up by a later frame, so tests wait or
 * publish first and then run another frame. The last tests check plain layout, axis and label
 * functions that need no editor state.
 */
#include "keld/editor/assistant/reference_match_model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "assist_fixture.h"
#include "keld/editor/assistant/reference_match.h"
#include "keld/editor/core/live_capture.h"
#include "keld/editor/core/undo_history.h"
#include "keld/stages/take/analysis_publication.h"
#include "keld/stages/take/take_recorder.h"
#include "wav_file.h"

namespace keld::test_editor {
namespace {

using Answer = std::expected<std::optional<std::filesystem::path>, std::string>;

// The tilt pivots on band 12, which it leaves alone. With a tilt of 6, band 0 drops by 6 and band
// 6 by 3, while bands above 12 rise, so two profiles with different tilts differ in tone and in
// nothing else but active_s.
Profile tilted_voice(float active_s, float tilt = 0.0f) {
    Profile p;
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i)
        p.bands[i] = 2.0f * std::sin(static_cast<float>(i)) + tilt * (static_cast<float>(i) - 12.0f) / 12.0f;
    p.range_db = 12.0f;
    p.tail_db = -40.0f;
    p.side_db = -20.0f;
    p.active_s = active_s;
    return p;
}

// What the user clicks in one frame of the tab.
struct Clicks {
    bool open_wav = false, sidechain = false, listen = false, match = false;
};

class ReferenceTab : public AssistFixture {
  protected:
    // One editor frame of the tab: its start, the clicks of the frame, then the match decision.
    ReferenceFrameStart frame(Clicks clicks = {}) {
        ++state_->frame_count;
        // The reference is read here, before the clicks, and the decision at the end uses this
        // copy. A reference that a click stores during the frame is therefore seen by the match
        // one frame later.
        ReferenceFrameStart start = reference_match_frame_start(*state_);
        if (clicks.open_wav) open_reference_wav(*state_);
        if (clicks.sidechain) sidechain_capture_button(*state_);
        // Combined with |= because the frame start may already have asked for a match when a vocal
        // capture finished by itself; a plain assignment would lose that request.
        if (clicks.listen) start.asked |= vocal_capture_button(*state_, start.reference.has_value());
        decide_reference_match(*setter_, *state_, start.reference, clicks.match, start.asked);
        return start;
    }
    // One publication of the engine's live analysis.
    void publish(const Profile& p) { publish_analysis_values(*state_->shared->take, profile_values(p)); }
    // Writes the slot directly and so skips the file job, the capture and their checks. That lets
    // a test plant a reference with values no capture would deliver.
    void store(std::string name, const Profile& p) {
        *instance_fields(*state_).match_ref.write() = MatchRef{std::move(name), p};
    }
    [[nodiscard]] std::optional<MatchRef> reference() const {
        return *instance_fields(*state_).match_ref.read();
    }
    // Frames until the job has handed something over (at most a few seconds).
    void wait_for_job() {
        // 500 rounds of 10 ms give the job about 5 s. The outcome is left in the slot, so the test
        // still has to run a frame to have it collected.
        for (int i = 0; i < 500; ++i) {
            {
                // The lock ends with this inner block, before the sleep. Holding it while sleeping
                // would keep the job from storing its outcome.
                const std::lock_guard lock(state_->reference_job_slot->mutex);
                if (state_->reference_job_slot->outcome) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // FAIL returns from this helper only; the calling test carries on and its own expectations
        // then fail as well.
        FAIL() << "the job never answered";
    }
};

TEST_F(ReferenceTab, OpenWavTwiceStartsOneJobAndACancelClearsOnlyOpening) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The dialog stays open until the second click has come: a dialog already answered and
    // collected would rightly let that click open another.
    auto closed = std::make_shared<std::atomic<bool>>(false);
    state_->reference_job.dialog = [calls, closed](std::string_view, std::stop_token stop) -> Answer {
        ++*calls;
        // A stop request ends the loop too, so the job can finish even if the test never gets as
        // far as setting closed.
        while (!closed->load() && !stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A value holding an empty optional means the user cancelled. It differs from the error
        // string of Answer, which would stand for a dialog that failed.
        return std::optional<std::filesystem::path>{};
    };
    // A marker text: finding it unchanged at the end shows that a cancel writes no status of its
    // own.
    state_->match_status = "before";
    frame({.open_wav = true});
    EXPECT_TRUE(state_->reference_opening);
    frame({.open_wav = true});
    closed->store(true);
    wait_for_job();
    frame();
    EXPECT_FALSE(state_->reference_opening);
    EXPECT_EQ(calls->load(), 1);
    EXPECT_EQ(state_->match_status, "before");
    EXPECT_FALSE(reference().has_value());
}

TEST_F(ReferenceTab, APickedWavBecomesTheReferenceNamedAfterItsFile) {
    const auto file = folders_.root() / "my take.wav";
    {
        // Five seconds of a steady 220 Hz tone at 48 kHz. It has no pauses, so the whole length
        // counts as voice and the messages below say 5 s.
        std::vector<float> sung(48000 * 5);
        for (std::size_t i = 0; i < sung.size(); ++i)
            sung[i] = 0.3f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 220.0 * i / 48000.0));
        const auto bytes = test_wav::pcm16(sung, 48000);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the job opens the file.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    state_->reference_job.dialog = [file](std::string_view, std::stop_token) -> Answer { return file; };
    frame({.open_wav = true});
    wait_for_job();
    frame();
    EXPECT_FALSE(state_->reference_opening);
    const auto ref = reference();
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(std::get<0>(*ref), "my take");
    EXPECT_EQ(state_->match_status,
              "Reference \"my take\" is ready (5 s of voice). Now step 2: play your vocal.");
    EXPECT_EQ(reference_line(*ref), "my take \u00b7 5 s of voice");
}

// The dialog itself succeeds here and the failure comes from opening the path. The text in
// brackets is the system's message for a missing file.
TEST_F(ReferenceTab, AFailedPickSaysWhyAndKeepsTheReference) {
    store("Old", tilted_voice(20));
    state_->reference_job.dialog = [](std::string_view, std::stop_token) -> Answer {
        return std::filesystem::path("/nonexistent/ref.wav");
    };
    frame({.open_wav = true});
    wait_for_job();
    frame();
    EXPECT_EQ(state_->match_status, "Couldn't open that file (No such file or directory).");
    EXPECT_EQ(std::get<0>(*reference()), "Old");
}

TEST_F(ReferenceTab, AJobThatCannotStartClearsOpeningAndSaysSo) {
    // With a stack of one byte the thread cannot be created. The click's own frame reports this,
    // so the test neither waits for a job nor runs a second frame.
    state_->reference_job.stack_bytes = 1;
    frame({.open_wav = true});
    EXPECT_FALSE(state_->reference_opening);
    EXPECT_EQ(state_->match_status,
              "Couldn't open the file chooser (no background thread could be started). Please try again.");
}

TEST_F(ReferenceTab, GoingWhileTheChooserIsOpenReturnsAtOnce) {
    auto shown = std::make_shared<std::atomic<bool>>(false);
    state_->reference_job.dialog = [shown](std::string_view, std::stop_token stop) -> Answer {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        shown->store(true);
        // The predicate stays false and nobody notifies, so a stop request is the one thing that
        // ends this wait. A request that comes before the wait begins is seen as well, because the
        // token is checked first.
        wake.wait(lock, stop, [] { return false; });  // never answers
        return std::optional<std::filesystem::path>{};
    };
    frame({.open_wav = true});
    while (!shown->load()) std::this_thread::yield();
    // The clock starts after the dialog has reported itself shown. Without that wait the state
    // could be destroyed before the job had entered the dialog, and the test would prove nothing.
    const auto start = std::chrono::steady_clock::now();
    state_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(ReferenceTab, SidechainCaptureNeedsThreeSecondsAndEndsItselfAtThirty) {
    frame({.sidechain = true});
    EXPECT_EQ(state_->live_analysis, static_cast<std::uint8_t>(AnalysisMode::Sidechain));
    publish(tilted_voice(20));  // one publication: not ready yet, however loud
    // This second click stops the capture. Its 20 s are refused because a capture needs two
    // publications after its start before its values count.
    frame({.sidechain = true});
    EXPECT_EQ(state_->match_status,
              "Not enough voice reached the sidechain yet (ZT KELD needs at least 3 seconds).");
    EXPECT_EQ(state_->live_analysis, 0);
    EXPECT_FALSE(reference().has_value());

    frame({.sidechain = true});
    EXPECT_EQ(state_->match_status,
              "Play the reference acapella into ZT KELD's sidechain now (about 30 seconds of voice).");
    // 45 s would come; the capture ends as soon as 30 are reported.
    for (float s : {10.0f, 29.9f, 30.0f, 45.0f}) {
        // After 10.0 there is one publication, too few to be ready. After 29.9 the capture is
        // ready but short of 30, and 30.0 ends and stores it. By 45.0 no capture is running, so
        // the stored length stays 30.
        publish(tilted_voice(s));
        frame();
    }
    EXPECT_EQ(state_->live_analysis, 0);
    const auto ref = reference();
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(std::get<0>(*ref), "Sidechain capture");
    EXPECT_EQ(std::get<1>(*ref).active_s, 30.0f);
    EXPECT_EQ(state_->match_status,
              "Reference captured from the sidechain (30 s of voice). Now step 2: play your vocal.");
}

// The 8 s heard so far would be enough to keep the vocal had its own button stopped it. Switching
// to the sidechain drops it instead, and the status shows just the sidechain prompt.
TEST_F(ReferenceTab, FromSidechainDuringTheVocalCaptureSwitchesSilently) {
    frame({.listen = true});
    publish(tilted_voice(8));
    publish(tilted_voice(8));
    frame({.sidechain = true});
    EXPECT_EQ(state_->live_analysis, static_cast<std::uint8_t>(AnalysisMode::Sidechain));
    EXPECT_FALSE(state_->my_vocal.has_value());
    EXPECT_EQ(state_->match_status,
              "Play the reference acapella into ZT KELD's sidechain now (about 30 seconds of voice).");
}

TEST_F(ReferenceTab, StoppingTheVocalKeepsItFromThreeSeconds) {
    frame({.listen = true});
    publish(tilted_voice(2.9f));
    publish(tilted_voice(2.9f));
    frame({.listen = true});
    EXPECT_EQ(state_->match_status,
              "ZT KELD needs at least 3 seconds of your voice. Play a bit more and try again.");
    EXPECT_FALSE(state_->my_vocal.has_value());
    // A new capture starts counting again, so the two short publications above do not help it.
    // Exactly 3 s is then accepted: the limit is inclusive.
    frame({.listen = true});
    publish(tilted_voice(3));
    publish(tilted_voice(3));
    frame({.listen = true});
    EXPECT_EQ(state_->live_analysis, 0);
    ASSERT_TRUE(state_->my_vocal.has_value());
    EXPECT_EQ(state_->match_status,
              "Got your vocal. Now pick a reference in step 1: ZT KELD matches as soon as it has one.");
}

TEST_F(ReferenceTab, AFinishedVocalMatchesInTheSameFrameWhenAReferenceIsThere) {
    store("Ref", tilted_voice(20, 6));
    frame({.listen = true});
    publish(tilted_voice(15));
    publish(tilted_voice(15));
    // No click is needed: 15 s of voice ends the capture, and since the frame start already read a
    // reference, the match follows in the same call.
    frame();
    EXPECT_EQ(state_->live_analysis, 0);
    EXPECT_EQ(state_->last_matched_ref, "Ref");
    EXPECT_TRUE(state_->match_status.starts_with("Matched to \"Ref\". Tone: ")) << state_->match_status;
    EXPECT_EQ(state_->assist_log.back().text, state_->match_status);
    EXPECT_FALSE(state_->assist_log.back().from_user);
    EXPECT_EQ(plain("mt_on"), 1.0f);
}

TEST_F(ReferenceTab, WithoutAReferenceTheMatchWaitsForOneAndASecondSidechainCaptureDoesNotRematch) {
    frame({.listen = true});
    publish(tilted_voice(15));
    publish(tilted_voice(15));
    frame();
    EXPECT_FALSE(state_->last_matched_ref.has_value());
    EXPECT_EQ(plain("mt_on"), 0.0f);

    const auto capture_sidechain = [&] {
        frame({.sidechain = true});
        publish(tilted_voice(30, 6));
        publish(tilted_voice(30, 6));
        frame();  // the capture ends; the reference is read in the next frame
        frame();
    };
    capture_sidechain();
    EXPECT_EQ(state_->last_matched_ref, "Sidechain capture");
    // Both the log length and the switch are watched, because a match adds a line and turns mt_on
    // on. Setting mt_on to 0 first makes an unwanted second match visible.
    const std::size_t lines = state_->assist_log.size();
    set("mt_on", 0.0f);
    capture_sidechain();
    EXPECT_EQ(state_->assist_log.size(), lines);
    EXPECT_EQ(plain("mt_on"), 0.0f);
    // An explicit click matches again even though the reference's name and the vocal are the same
    // as before.
    frame({.match = true});
    EXPECT_EQ(state_->assist_log.size(), lines + 1);
    EXPECT_EQ(plain("mt_on"), 1.0f);
}

TEST_F(ReferenceTab, MatchWithoutBothVoicesDoesNothing) {
    store("Ref", tilted_voice(20, 6));
    const std::size_t lines = state_->assist_log.size();
    frame({.match = true});
    EXPECT_EQ(state_->assist_log.size(), lines);
    EXPECT_FALSE(state_->last_matched_ref.has_value());
}

TEST_F(ReferenceTab, ABrokenReferenceLockNeverFailsTheFrame) {
    instance_fields(*state_).match_ref.lock().mark_broken();
    frame({.sidechain = true});
    publish(tilted_voice(30));
    publish(tilted_voice(30));
    // The broken slot reads as no reference instead of throwing. In this same frame the finished
    // 30 s capture cannot be stored, which leads to the status below.
    EXPECT_FALSE(frame().reference.has_value());
    EXPECT_EQ(state_->match_status,
              "Couldn't keep that reference: the plug-in's reference store is locked. Please try again.");
}

// Each bad field is replaced by itself when the reference is read: infinity in a band becomes 0,
// NaN in the tail -60, and a finite but absurd range 0. The 20 s beside them is kept.
TEST_F(ReferenceTab, DamagedStoredValuesReadAsDefaults) {
    Profile p = tilted_voice(20);
    p.bands[2] = std::numeric_limits<float>::infinity();
    p.tail_db = std::numeric_limits<float>::quiet_NaN();
    p.range_db = 1e30f;
    store("Edited", p);
    const auto ref = stored_reference(*state_);
    ASSERT_TRUE(ref.has_value());
    const Profile& read = std::get<1>(*ref);
    EXPECT_EQ(read.bands[2], 0.0f);
    EXPECT_EQ(read.tail_db, -60.0f);
    EXPECT_EQ(read.range_db, 0.0f);
    EXPECT_EQ(read.active_s, 20.0f);
}

TEST_F(ReferenceTab, MatchEqSwitchFlatAndAmountDecideTheCurve) {
    store("Ref", tilted_voice(20, 6));
    state_->my_vocal = tilted_voice(20);
    // A frame without clicks matches here, since both voices are present and nothing has been
    // matched yet.
    frame();
    ASSERT_TRUE(match_eq_curve_shown(*state_));
    const auto gains = match_eq_heard_gains(*state_);

    const std::size_t steps = state_->history.steps.size();
    const std::size_t gestures = host_->gestures.size();
    toggle_match_eq(*setter_, *state_);
    EXPECT_EQ(state_->history.steps.size(), steps);  // no undo step
    const std::uint32_t on = param("mt_on").index;
    // Compares just the gestures made since the count was taken. The host must see one complete
    // begin, set, end group for the switch, although the editor's history gets no step.
    EXPECT_EQ(
        std::vector(host_->gestures.begin() + static_cast<std::ptrdiff_t>(gestures), host_->gestures.end()),
        (std::vector<Gesture>{{Gesture::Begin, on, 0}, {Gesture::Set, on, 0}, {Gesture::End, on, 0}}));
    EXPECT_FALSE(match_eq_curve_shown(*state_));
    toggle_match_eq(*setter_, *state_);
    EXPECT_TRUE(match_eq_curve_shown(*state_));

    // The curve needs more than the switch: at amount 0 nothing is heard, so it is hidden. At -100
    // each gain changes sign, which mirrors the earlier curve around 0 dB.
    set_plain("mtamt", 0.0f);
    EXPECT_FALSE(match_eq_curve_shown(*state_));
    set_plain("mtamt", -100.0f);
    EXPECT_TRUE(match_eq_curve_shown(*state_));
    const auto mirrored = match_eq_curve_points(match_eq_heard_gains(*state_));
    const auto shown = match_eq_curve_points(gains);
    for (std::size_t j = 0; j < CURVE_POINTS; ++j) EXPECT_NEAR(mirrored[j], -shown[j], 1e-4f);

    ++state_->frame_count;
    flatten_match_eq(*setter_, *state_);
    // One step in total since the count was taken, so the two toggles and the amount changes added
    // none and the undo below takes back the flattening.
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
    EXPECT_FALSE(match_eq_curve_shown(*state_));
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(plain(fmt::format("mtg_{}", n)), 0.0f);
    EXPECT_EQ(ask("undo"), "Undone: back one step (HISTORY shows every step).");
    EXPECT_TRUE(match_eq_curve_shown(*state_));
}

TEST(ReferenceMatchLayout, RowsAndPlotFollowTheBody) {
    const ReferenceMatchLayout l = reference_match_layout(ControlRect{100, 200, 1100, 800});
    struct Case {
        const char* name;
        float got, want;
    };
    // Values are absolute, so the body's origin of 100, 200 is part of them: badge 1 lies 36 below
    // the top and the status 304 below. The fader width fits 616 / 12 - 8 = 43.33.
    const std::array cases{
        Case{"badge 1", l.badge1, 236},
        Case{"row 1", l.r1, 256},
        Case{"row 2", l.r2, 292},
        Case{"badge 2", l.badge2, 322},
        Case{"row 3", l.r3, 342},
        Case{"row 4", l.r4, 378},
        Case{"badge 3", l.badge3, 408},
        Case{"row 5", l.r5, 428},
        Case{"row 6", l.r6, 460},
        Case{"status", l.status_top, 504},
        Case{"plot left", l.plot.x0, 484},
        Case{"plot top", l.plot.y0, 224},
        Case{"plot right", l.plot.x1, 1100},
        Case{"plot bottom", l.plot.y1, 512},
        Case{"under", l.under_plot, 522},
        Case{"fader column", l.fader_width, 43.3333f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.got, c.want, 1e-3f);
    }
    // A short body keeps the plot 160 points tall.
    EXPECT_NEAR(reference_match_layout(ControlRect{0, 0, 900, 300}).plot.height(), 160.0f, 1e-3f);
}

TEST(ReferenceMatchLayout, PlotPositionsAndLabels) {
    const ControlRect plot{484, 224, 1100, 512};  // 616 wide, centre 368, half height 144
    struct Case {
        float value, want;
    };
    // The axis is logarithmic and inset by 10 points on the right and 34 on the left, leaving 572
    // points for 50 to 16000 Hz. 800 Hz is 4 of about 8.32 octaves up, which gives about 793.
    for (const Case& c :
         std::array{Case{50, 518}, Case{16000, 1090}, Case{800, 518 + 572 * 4.0f / std::log2(320.0f)}}) {
        SCOPED_TRACE(fmt::format("{} Hz", c.value));
        EXPECT_NEAR(plot_x(plot, c.value), c.want, 0.01f);
    }
    // 15 dB lies 126 points from the centre, or 8.4 points per dB, so -7.5 dB is 63 below it at
    // 431. 40 dB is held at the 15 dB position.
    for (const Case& c :
         std::array{Case{0, 368}, Case{15, 242}, Case{-15, 494}, Case{40, 242}, Case{-7.5f, 431}}) {
        SCOPED_TRACE(fmt::format("{} dB", c.value));
        EXPECT_NEAR(plot_y(plot, c.value), c.want, 0.01f);
    }
    std::vector<std::string> labels;
    for (std::size_t n = 0; n < MATCH_EQ_BANDS; ++n) labels.push_back(match_band_label(n));
    EXPECT_EQ(labels, (std::vector<std::string>{"100", "160", "250", "400", "630", "1k", "1.6k", "2.5k", "4k",
                                                "6.3k", "10k", "14k"}));
    EXPECT_EQ(match_part_caption(MATCH_PART_COMPRESSION, true), "+ Compression");
    EXPECT_EQ(match_part_caption(MATCH_PART_REVERB, false), "- Reverb");
}

}  // namespace
}  // namespace keld::test_editor
