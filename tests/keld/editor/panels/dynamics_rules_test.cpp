#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "editor_fixture.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/panels/dynamics_rules.h"

namespace keld::test_editor {
namespace {

class DynamicsRules : public EditorFixture, public ::testing::Test {
  protected:
    // One frame of the tab body: the frame counter moves on, then the rule runs.
    void frame(bool interacting) {
        ++state_->frame_count;
        dynamics_switch_on_rule(*setter_, *state_, interacting);
    }
    void set_plain(std::string_view id, float plain) {
        set(id, static_cast<float>(param(id).param->plain_to_normalized(plain)));
    }
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    std::size_t lines() const { return state_->assist_log.size(); }
};

TEST_F(DynamicsRules, EditingAnOffSubSectionWhileActingSwitchesItOn) {
    set("c2_on", 0.0f);
    frame(true);
    set_plain("thr2", -30.0f);  // a drag moved the knob
    frame(true);
    EXPECT_EQ(plain("c2_on"), 1.0f);
    EXPECT_EQ(state_->assist_log.back().text, "COMP 2 was off: switched it on so you hear the change.");

    // With COMP 2 on, the same drag logs nothing.
    const std::size_t before = lines();
    set_plain("thr2", -35.0f);
    frame(true);
    EXPECT_EQ(lines(), before);
}

TEST_F(DynamicsRules, NoSwitchOnWithoutTheUserOrOnTheFirstFrameBack) {
    set("mb_on", 0.0f);
    set("sm_on", 0.0f);
    frame(true);
    set_plain("mbt1", -10.0f);
    frame(false);  // a wheel step or automation while no button is down
    EXPECT_EQ(plain("mb_on"), 0.0f);

    state_->frame_count += 5;  // the tab was away
    set_plain("sm_amt", 80.0f);
    frame(true);  // back with the button held
    EXPECT_EQ(plain("sm_on"), 0.0f);

    // The rider counts as on in Read: editing its Target leaves the mode alone.
    set_plain("rdmode", 2.0f);
    frame(true);
    set_plain("rdtgt", param("rdtgt").param->unmodulated_plain() + 1.0f);
    frame(true);
    EXPECT_EQ(plain("rdmode"), 2.0f);
    // From Off, it goes to Auto / Write.
    set_plain("rdmode", 0.0f);
    frame(true);
    set_plain("rdrng", param("rdrng").param->unmodulated_plain() + 1.0f);
    frame(true);
    EXPECT_EQ(plain("rdmode"), 1.0f);
    EXPECT_EQ(state_->assist_log.back().text, "VOCAL RIDER was off: switched it on so you hear the change.");
}

TEST_F(DynamicsRules, MeterTexts) {
    EXPECT_EQ(comp_pairing_text(6, 9), "Peak into Upward =\nthe top peaks, then\nlifting quiet words");
    EXPECT_EQ(comp_pairing_text(-4, 40), "VCA into Upward =\nfirm control, then\nlifting quiet words");

    struct Case {
        float db;
        std::string_view text;
        float fill;
    };
    constexpr std::array cases{Case{0.04f, "0.0", 0.002f}, Case{0.05f, "-0.1", 0.0025f},
                               Case{25.0f, "-25.0", 1.0f}, Case{-3.0f, "0.0", 0.0f}, Case{NAN, "0.0", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db);
        EXPECT_EQ(gain_reduction_text(c.db), c.text);
        EXPECT_FLOAT_EQ(gain_reduction_fill(c.db), c.fill);
    }
}

TEST_F(DynamicsRules, MultibandBarsGrowFromTheCentre) {
    const BandGainBar low = band_gain_bar(3.0f);
    EXPECT_FLOAT_EQ(low.from, -23.75f);
    EXPECT_FLOAT_EQ(low.to, 0.0f);
    EXPECT_FALSE(low.lift);
    EXPECT_EQ(low.text, "-3.0 dB");
    const BandGainBar lift = band_gain_bar(-15.0f);
    EXPECT_FLOAT_EQ(lift.from, 0.0f);
    EXPECT_FLOAT_EQ(lift.to, 95.0f);
    EXPECT_TRUE(lift.lift);
    EXPECT_EQ(lift.text, "+15.0 dB");
    const BandGainBar quiet = band_gain_bar(0.04f);
    EXPECT_TRUE(quiet.quiet);
    EXPECT_EQ(quiet.text, "0.0 dB");
}

TEST_F(DynamicsRules, SmoothLabelsAndSummary) {
    EXPECT_EQ(smooth_freq_label(250.0f), "250");
    EXPECT_EQ(smooth_freq_label(4500.0f), "4.5k");
    const std::array<float, 3> hz{250.0f, 4500.0f, 9000.0f};
    const std::array<float, 3> pulls{1.0f, 4.0f, 4.0f};
    const LargestCut largest = largest_cut(hz, pulls);
    EXPECT_EQ(largest.hz, 4500.0f) << "the lower of two equal pulls";
    EXPECT_EQ(smooth_summary(largest), "-4.0 dB at 4.5 kHz");
    EXPECT_EQ(smooth_summary(largest_cut(hz, std::array{0.5f, 0.2f, 0.0f})), std::nullopt);
    EXPECT_EQ(smooth_summary({3.0f, 250.0f}), "-3.0 dB at 250 Hz");
    EXPECT_EQ(deesser_view_hint({0.4f, 6000.0f}),
              "SMART de-esser: each bar is one band; it hangs down while that band is being cut");
}

TEST_F(DynamicsRules, SmoothModeButtonsSwitchSmoothOn) {
    set("sm_on", 0.0f);
    const std::size_t steps = state_->history.steps.size();
    smooth_mode_clicked(*setter_, *state_, 1);
    EXPECT_EQ(plain("sm_mode"), 1.0f);
    EXPECT_EQ(plain("sm_on"), 1.0f);
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
    host_->gestures.clear();
    smooth_mode_clicked(*setter_, *state_, 1);
    EXPECT_TRUE(host_->gestures.empty()) << "the current mode changes nothing";
}

TEST_F(DynamicsRules, RiderWritesOnlyOutsideOffAndReadAndEndsItsGesture) {
    const std::uint32_t gain = param("rdgain").index;
    set_plain("rdmode", 2.0f);
    state_->shared->rider_gain = -3.0f;
    host_->gestures.clear();
    const std::size_t steps = state_->history.steps.size();
    rider_write_clicked(*setter_, *state_);
    rider_page_writes(*setter_, *state_);
    ASSERT_EQ(host_->gestures.size(), 1u);
    EXPECT_EQ(host_->gestures[0], (Gesture{Gesture::Begin, gain, 0.0f}));

    set_plain("rdmode", 1.0f);
    host_->gestures.clear();
    rider_page_writes(*setter_, *state_);
    ASSERT_EQ(host_->gestures.size(), 1u);
    EXPECT_EQ(host_->gestures[0].kind, Gesture::Set);
    EXPECT_NEAR(plain("rdgain"), -3.0f, 0.01f);

    rider_write_clicked(*setter_, *state_);
    EXPECT_EQ(host_->gestures.back(), (Gesture{Gesture::End, gain, 0.0f}));
    EXPECT_FALSE(state_->rider_writing);
    EXPECT_EQ(state_->history.steps.size(), steps) << "no undo step either time";

    // Closing the window ends an open gesture once.
    rider_write_clicked(*setter_, *state_);
    host_->gestures.clear();
    end_rider_writing(*setter_, *state_);
    end_rider_writing(*setter_, *state_);
    ASSERT_EQ(host_->gestures.size(), 1u);
    EXPECT_EQ(host_->gestures[0], (Gesture{Gesture::End, gain, 0.0f}));
    EXPECT_FALSE(state_->rider_writing);
}

}  // namespace
}  // namespace keld::test_editor
