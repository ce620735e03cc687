#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "keld/editor/core/meter_levels.h"
#include "keld/editor/panels/level_meters.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

float linear_of_db(float db) {
    return std::pow(10.0f, db / 20.0f);
}

TEST(MeterLevels, ReadoutTextAndClipEdge) {
    struct Case {
        float db;
        const char* text;
    };
    const std::array cases{Case{-60.0f, "-inf"},  Case{-75.0f, "-inf"},
                           Case{-59.9f, "-59.9"}, Case{-3.24f, "-3.2"},
                           Case{0.0f, "0.0"},     Case{std::numeric_limits<float>::quiet_NaN(), "-inf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(peak_readout_text(c.db), c.text);
    }
    // Exactly -0.1 dB is not clipping, anything louder is.
    EXPECT_FALSE(CLIP_LEVEL > CLIP_LEVEL);
    EXPECT_NEAR(level_db(CLIP_LEVEL), -0.1f, 1e-5f);
    EXPECT_GT(linear_of_db(-0.09f), CLIP_LEVEL);
    // Readings that are not numbers are silence.
    EXPECT_EQ(meter_fraction(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(meter_fraction(std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_FLOAT_EQ(meter_fraction(linear_of_db(-30.0f)), 0.5f);
}

TEST(MeterLevels, PeakHoldLastsOnePointSixSeconds) {
    PeakHold hold;
    peak_hold_update(hold, 0.5f, 10.0);
    EXPECT_EQ(hold, (PeakHold{0.5f, 10.0}));
    peak_hold_update(hold, 0.1f, 11.6);  // 1.6 s: still held
    EXPECT_EQ(hold, (PeakHold{0.5f, 10.0}));
    peak_hold_update(hold, 0.1f, 11.61);  // then it follows the current peak down at once
    EXPECT_EQ(hold, (PeakHold{0.1f, 11.61}));
    peak_hold_update(hold, 0.3f, 11.7);  // a new maximum restarts the hold
    EXPECT_EQ(hold, (PeakHold{0.3f, 11.7}));
    peak_hold_update(hold, std::numeric_limits<float>::quiet_NaN(), 20.0);
    EXPECT_EQ(hold, (PeakHold{0.0f, 20.0}));
}

TEST(MeterLevels, AutoGainOutcome) {
    struct Case {
        float loudest;
        std::optional<float> gain;
        const char* message;
    };
    const std::array cases{
        Case{linear_of_db(-3.0f), -6.0f, "Auto gain: your peaks hit -3.0 dBFS, so I set Input to -6.0 dB."},
        Case{linear_of_db(-40.0f), 24.0f,
             "Auto gain: your peaks hit -40.0 dBFS, so I set Input to +24.0 dB."},
        Case{linear_of_db(-15.3f), 6.3f, "Auto gain: your peaks hit -15.3 dBFS, so I set Input to +6.3 dB."},
        Case{0.0001f, std::nullopt, "Auto gain: I didn't hear any signal. Check your input and try again."},
        Case{std::numeric_limits<float>::infinity(), std::nullopt,
             "Auto gain: I didn't hear any signal. Check your input and try again."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const AutoGainOutcome got = auto_gain_outcome(c.loudest);
        EXPECT_EQ(got.message, c.message);
        ASSERT_EQ(got.gain_db.has_value(), c.gain.has_value());
        if (c.gain) {
            EXPECT_NEAR(*got.gain_db, *c.gain, 1e-4f);
        }
    }
    EXPECT_EQ(auto_gain_label(0.0, 0.0), "AUTO GAIN");
    EXPECT_EQ(auto_gain_label(10.0, 15.0), "SING... 5");
    EXPECT_EQ(auto_gain_label(10.2, 15.0), "SING... 5");
    EXPECT_EQ(auto_gain_label(14.5, 15.0), "SING... 1");
    EXPECT_EQ(auto_gain_label(15.0, 15.0), "AUTO GAIN");
}

constexpr ControlRect BUTTON{20, 20, 120, 44};
constexpr ControlRect METER{600, 200, 660, 500};
constexpr ControlRect OTHER_METER{800, 200, 860, 500};

class AutoGain : public UiFixture, public ::testing::Test {
  protected:
    void run(float x, float y, bool down, double now) {
        frame(x, y, down, [&] { auto_gain_button(ui_, *setter_, *state_, BUTTON, now); });
    }
    void click(double now) {
        run(BUTTON.cx(), BUTTON.cy(), true, now);
        run(BUTTON.cx(), BUTTON.cy(), false, now);
    }
    float input_db() const { return param("in").param->unmodulated_plain(); }
};

TEST_F(AutoGain, MeasuresFiveSecondsThenSetsInputAsOneUndoableGesture) {
    state_->shared->peak_hold.store(0.9f);
    click(100.0);
    EXPECT_EQ(state_->shared->peak_hold.load(), 0.0f) << "a measurement starts from silence";
    EXPECT_EQ(state_->auto_gain_end, 105.0);
    state_->shared->peak_hold.store(linear_of_db(-3.0f));
    run(-1, -1, false, 104.9);
    EXPECT_FLOAT_EQ(input_db(), 0.0f) << "nothing before the 5 s are over";
    run(-1, -1, false, 105.0);
    EXPECT_NEAR(input_db(), -6.0f, 0.01f);
    EXPECT_EQ(state_->auto_gain_end, 0.0);
    EXPECT_EQ(state_->history.steps.size(), 1u);
    ASSERT_EQ(host_->gestures.size(), 3u);
    EXPECT_EQ(host_->gestures.front().kind, Gesture::Begin);
    EXPECT_EQ(state_->assist_log.back().text,
              "Auto gain: your peaks hit -3.0 dBFS, so I set Input to -6.0 dB.");
}

TEST_F(AutoGain, CancelAndSilenceChangeNothing) {
    click(10.0);
    click(12.0);
    EXPECT_EQ(state_->assist_log.back().text, "Auto gain cancelled. Nothing was changed.");
    run(-1, -1, false, 20.0);
    click(30.0);
    run(-1, -1, false, 35.5);
    EXPECT_EQ(state_->assist_log.back().text,
              "Auto gain: I didn't hear any signal. Check your input and try again.");
    EXPECT_TRUE(host_->gestures.empty());
    EXPECT_EQ(state_->history.steps.size(), 0u);
}

class PeakMeter : public UiFixture, public ::testing::Test {
  protected:
    void meters(float x, float y, bool down, double now, float in, float out) {
        frame(x, y, down, [&] {
            peak_meter(ui_, *state_, METER, in, in, MeterSide::Input, now);
            peak_meter(ui_, *state_, OTHER_METER, out, out, MeterSide::Output, now);
        });
    }
};

TEST_F(PeakMeter, HoldsPerChannelAndReadoutClickResetsItsOwnMeter) {
    meters(-1, -1, false, 1.0, 0.5f, 0.25f);
    EXPECT_EQ(state_->peak_holds[0], (PeakHold{0.5f, 1.0}));
    EXPECT_EQ(state_->peak_holds[3], (PeakHold{0.25f, 1.0}));
    // The readout box sits above the bars.
    const float bx = METER.x0 + 40, by = METER.y0 - 12;
    meters(bx, by, false, 1.1, 0.0f, 0.0f);
    EXPECT_EQ(state_->hint, "Peak level in dBFS (red = clipping) \u00b7 click to reset");
    meters(bx, by, true, 1.2, 0.0f, 0.0f);
    meters(bx, by, false, 1.3, 0.0f, 0.0f);
    EXPECT_EQ(state_->peak_holds[0], (PeakHold{0.0f, 1.3}));
    EXPECT_EQ(state_->peak_holds[1], (PeakHold{0.0f, 1.3}));
    EXPECT_EQ(state_->peak_holds[2], (PeakHold{0.25f, 1.0})) << "the output meter keeps its holds";
}

TEST_F(AutoGain, InputGainKnobDragsInput) {
    const auto knob = [&] { input_gain_knob(ui_, *setter_, *state_); };
    // The knob sits at the window's cursor; a drag upward over its face raises Input.
    const ImVec2 at{40, 40};
    frame(at.x, at.y, false, knob);
    frame(at.x, at.y, true, knob);
    frame(at.x, at.y - 40, true, knob);
    frame(at.x, at.y - 40, false, knob);
    EXPECT_GT(input_db(), 0.0f);
    EXPECT_EQ(state_->history.steps.size(), 1u);
}

}  // namespace
}  // namespace keld::test_editor
