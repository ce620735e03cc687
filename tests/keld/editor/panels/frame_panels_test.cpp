// The frame's panels: INPUT, OUTPUT with its meters, the SETTINGS rows, the VOCAL BUS and the A / B
// strip, by their texts and geometry and on headless frames.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "keld/editor/core/ab_slots.h"
#include "keld/editor/core/meter_levels.h"
#include "keld/editor/panels/ab_compare_panel.h"
#include "keld/editor/panels/input_panel.h"
#include "keld/editor/panels/output_meters.h"
#include "keld/editor/panels/output_panel.h"
#include "keld/editor/panels/settings_panel.h"
#include "keld/editor/panels/vocal_bus.h"
#include "keld/engine/frame_history.h"
#include "keld/plugin/shared_state.h"
#include "keld/stages/mic/mic_curves.h"
#include "keld/stages/take/take_recorder.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

// Stands for a broken meter value; the texts and bars below must turn it into a neutral result
// instead of printing it or passing it on.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Amplitude ratio, hence the division by 20: -6 dB gives about 0.501 and -50 dB about 0.0032.
float db_to_linear(float db) {
    return std::pow(10.0f, db / 20.0f);
}

// [SECTION] INPUT

TEST(InputPanel, MicLabelNamesTheTargetOnlyWhenOneIsChosen) {
    // While the modeler is off the other arguments do not matter. Once on, target numbers of 0 or
    // below count as no target and the source mic is named as fixed; a target of 0 and 5 counts as
    // chosen because one of the two is above 0.
    EXPECT_EQ(mic_button_label(false, 3, 4, 5, 6), "MIC MODELER");
    EXPECT_EQ(mic_button_label(true, 2, 0, 0, 0), fmt::format("MIC: {} fixed", mic_name(2, 0, false)));
    EXPECT_EQ(mic_button_label(true, 2, 0, -1, -3), fmt::format("MIC: {} fixed", mic_name(2, 0, false)));
    EXPECT_EQ(mic_button_label(true, 2, 0, 0, 5), fmt::format("MIC: {}", mic_name(0, 5, true)));
}

TEST(InputPanel, CaptureTargetSpansMinusTwelveToMinusSixOnTheMeter) {
    const ControlRect panel{14, 86, 132, 786};
    const ControlRect meter = input_meter_rect(panel), target = capture_target_rect(panel);
    // Screen y grows downwards, so a level is measured up from the meter's bottom edge. That is
    // why the louder limit, -6 dB, is the target's y0 and -12 dB its y1.
    const auto meter_y = [&](float db) {
        return meter.y1 - meter_fraction(db_to_linear(db)) * meter.height();
    };
    EXPECT_NEAR(target.y0, meter_y(-6.0f), 1e-3f);
    EXPECT_NEAR(target.y1, meter_y(-12.0f), 1e-3f);
}

// [SECTION] OUTPUT

TEST(OutputPanel, PanMeterSettlesAndNamesItsPosition) {
    EXPECT_EQ(pan_target(1e-5f, 1e-5f), 0.0f) << "silence";
    EXPECT_NEAR(pan_target(0.5f, 0.0f), -1.0f, 1e-5f) << "hard left";
    // A NaN side counts as silent, so the other side alone decides the position.
    EXPECT_NEAR(pan_target(NaN, 0.5f), 1.0f, 1e-5f);
    float s = 0.0f;
    // Smoothing closes in on the target step by step; 200 rounds from 0 bring it near enough to -1
    // for the text to round to L100.
    for (int i = 0; i < 200; ++i) s = pan_smooth(s, pan_target(0.5f, 1e-7f));
    EXPECT_EQ(pan_position_text(s), "L100");
    struct Case {
        float s;
        const char* text;
    };
    // Small offsets are named center rather than R3, and NaN ends there too.
    for (const Case c :
         {Case{-0.35f, "L35"}, Case{0.35f, "R35"}, Case{0.029f, "center"}, Case{NaN, "center"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pan_position_text(c.s), c.text);
    }
}

// The bar is full at 12 dB and stays full beyond it, while the readout keeps counting to -30.0. A
// reduction that rounds to zero is written without a minus sign, and infinity reads as 0.0.
TEST(OutputPanel, GainReductionBarAndReadouts) {
    EXPECT_EQ(gr_bar_fraction(12.0f), 1.0f);
    EXPECT_EQ(gr_bar_fraction(30.0f), 1.0f);
    EXPECT_EQ(gr_bar_fraction(NaN), 0.0f);
    EXPECT_EQ(limit_value_text(0.04f), "0.0");
    EXPECT_EQ(limit_value_text(3.21f), "-3.2");
    EXPECT_EQ(limit_value_text(30.0f), "-30.0");
    EXPECT_EQ(limit_value_text(std::numeric_limits<float>::infinity()), "0.0");
}

// The hint and the arrow take signed values: positive means the left side and negative the right.
// The first hint has a lean of 0.1 dB and a correction of 0.05 dB, which is still called centered.
TEST(OutputPanel, AutoRowTexts) {
    const std::string tail = "moves slowly and at most 3 dB a side. ";
    const std::string exact = auto_center_hint(0.1f, 0.05f, true);
    EXPECT_TRUE(exact.ends_with(tail + "Your output is centered right now. Nothing to correct.")) << exact;
    EXPECT_FALSE(auto_center_status(0.05f, true).has_value()) << "no arrow at exactly 0.05 dB";
    // 1.25 is exact in binary and lies halfway between two texts, so formatting rounds it to the
    // even digit and gives 1.2.
    EXPECT_EQ(auto_center_status(1.25f, true), "L\u2192C 1.2 dB");
    EXPECT_EQ(auto_center_status(-2.0f, true), "R\u2192C 2.0 dB");
    EXPECT_TRUE(auto_center_hint(-1.5f, 0.0f, false)
                    .ends_with("Your output leans 1.5 dB to the right (averaged over a few seconds). Off."));
    EXPECT_TRUE(auto_loud_hint(2.0f, true).ends_with("Adding +2.0 dB right now."));
    EXPECT_EQ(auto_loud_status(-1.0f, true), "-1.0 dB");
    EXPECT_FALSE(auto_loud_status(NaN, true).has_value());
}

// Each colour is probed well inside its zone, not at the borders. The peak and LUFS meters write
// -inf at their floor, while the loudness readout shows two dashes already at -69.9 and for NaN.
TEST(OutputMeters, TextsAndColours) {
    const Theme theme = current_palette();
    EXPECT_EQ(peak_bar_color(theme, -0.5f), METER_RED);
    EXPECT_EQ(peak_bar_color(theme, -3.0f), theme[HIGHLIGHT]);
    EXPECT_EQ(peak_bar_color(theme, -10.0f), theme[ACCENT_1]);
    EXPECT_EQ(peak_value_text(-120.0f), "-inf");
    EXPECT_EQ(peak_value_text(-0.54f), "-0.5");
    EXPECT_EQ(lufs_meter_text(-70.0f), "-inf");
    EXPECT_EQ(loudness_value_text(-69.9f), "--");
    EXPECT_EQ(loudness_value_text(-14.24f), "-14.2");
    EXPECT_EQ(loudness_value_text(NaN), "--");
}

// Adds nothing to the fixture; it only gives the tests that draw frames a suite of their own.
class OutputFrames : public UiFixture, public ::testing::Test {};

// Values of a frame lie side by side and frames follow at a distance of HISTORY_FRAME_VALUES; 28
// picks the value within a frame and 8 limits how many frames are searched. No copy given means
// the main engine.
TEST_F(OutputFrames, MetersFollowTheShownCopyAndNeedSeventyPoints) {
    SharedState& shared = *state_->shared;
    EXPECT_EQ(history_max(shared, std::nullopt, 28, 8), 0.0f) << "nothing written yet";
    // Main engine: 3 dB of gain reduction in its newest frame; copy slot 1: 9 dB.
    shared.take->history[28].store(3.0f);
    // The frame counter has to be raised along with the values, as a history with no frames
    // counted reads as 0.
    shared.take->history_frames.store(1);
    PitchHistory& copy = *shared.pitch_histories[1];
    copy.frames[28].store(9.0f);
    // This lies in the second frame, so the copy's newest value is NaN and the 9 dB has to come
    // from the one before.
    copy.frames[HISTORY_FRAME_VALUES + 28].store(NaN);
    copy.frame_writes.store(2);
    EXPECT_EQ(history_max(shared, std::nullopt, 28, 8), 3.0f);
    EXPECT_EQ(history_max(shared, std::size_t{1}, 28, 8), 9.0f) << "a NaN frame is skipped";

    // The pointer stays outside at -1, so only the height decides: frame gives 0 at 69 and more
    // than 0 at 70.
    const auto meters = [&](float h) {
        return frame(-1, -1, false, [&] { output_meters(ui_, *state_, {20, 20, 200, 20 + h}); });
    };
    EXPECT_EQ(meters(69.0f), 0);
    EXPECT_GT(meters(70.0f), 0);
}

// The restart is asked for through the shared state and not through a parameter. One whole click,
// press and release together, must leave the request at exactly 1.
TEST_F(OutputFrames, LufsClickAsksForOneRestart) {
    const ControlRect box{20, 20, 180, 54};
    click(box.cx(), box.cy(), [&] { loudness_readout(ui_, *state_, box); });
    EXPECT_EQ(state_->shared->loudness_reset.load(), 1);
    EXPECT_TRUE(state_->hint.ends_with("Click to reset Integrated."));
}

// The mode is a real parameter and changes to 1, yet the history stays empty, so an undo never
// flips the monitoring.
TEST_F(OutputFrames, MonoButtonSetsMonitorWithoutUndoStep) {
    const ControlRect panel{0, 0, 182, 760};
    // MONO: the middle of row 1.
    click(panel.cx(), 408 + 30 + 13, [&] { output_panel(ui_, *setter_, *state_, panel); });
    EXPECT_FLOAT_EQ(param("omode").param->unmodulated_plain(), 1.0f);
    EXPECT_TRUE(state_->history.steps.empty());
}

// [SECTION] SETTINGS

TEST(SettingsPanel, LatencyLineAndTextSizes) {
    // 480 samples at 48000 Hz are 10 ms. The first argument picks the note, and a 7 falls back to
    // the last one used here, index 2.
    EXPECT_EQ(latency_line(1.0f, 480.0f, 48000.0f),
              fmt::format("{} \u00b7 current 10.0 ms", TUNER_LATENCY_NOTES[1]));
    // With the rate taken as 1, 3 samples last 3 seconds, hence 3000.0 ms.
    EXPECT_EQ(latency_line(7.0f, 3.0f, 0.0f),
              fmt::format("{} \u00b7 current 3000.0 ms", TUNER_LATENCY_NOTES[2]))
        << "a rate of 0 divides by 1";
    // The scale is a float, so a button counts as selected within a small tolerance: 0.005 off
    // still matches, while 1.02 lights no button.
    EXPECT_TRUE(text_size_selected(1.005f, 1.0f));
    for (const auto& size : TEXT_SIZES)
        EXPECT_FALSE(text_size_selected(1.02f, static_cast<float>(size.scale)));
}

// [SECTION] VOCAL BUS

TEST(VocalBus, ChipAndPopup) {
    // The second number is how many leads are playing. The question mark appears only on a backing
    // bus that has none to follow.
    EXPECT_EQ(bus_chip_label(2, 0), "BUS: BACK?");
    EXPECT_EQ(bus_chip_label(2, 3), "BUS: BACK");
    EXPECT_EQ(bus_chip_label(bus_role(7.0f), 0), "BUS: BACK?") << "roles clamp to BACKING";
    // NaN becomes role 0 before it can be used as a number for a label.
    EXPECT_EQ(bus_chip_label(bus_role(NaN), 0), "BUS: OFF");
    EXPECT_EQ(bus_chip_hint(2, 1, 0),
              "VOCAL BUS: BACKING, but no LEAD is playing yet. Set your lead vocal's ZT KELD to LEAD.");
    // The popup for BACKING is taller than the one for LEAD, 282 against 150.
    EXPECT_EQ(bus_popup_height(2), 282.0f);
    EXPECT_EQ(bus_popup_height(1), 150.0f);
    // 12 dB of ducking fills the bar, so 6 dB is half; negative amounts stop at 0.
    EXPECT_EQ(bus_duck_fraction(12.0f), 1.0f);
    EXPECT_EQ(bus_duck_fraction(-3.0f), 0.0f);
    EXPECT_EQ(bus_duck_fraction(6.0f), 0.5f);
}

TEST(VocalBus, LinkedListShowsEightOfNineAndDimsQuietSingers) {
    LinkSlots slots;
    for (std::size_t i = 0; i < 9; ++i) {
        ASSERT_EQ(link_registry_claim(slots), i);
        LinkPublish p;
        // Roles repeat as off, lead, back, which gives #1, #2 and #3 their texts below.
        p.role = static_cast<std::uint8_t>(i % 3);
        // Only slot 2, shown as #3, is quiet; the others sit at 0.5, about -6 dB.
        p.level = i == 2 ? db_to_linear(-50.0f) : 0.5f;
        link_registry_publish(slots, i, p, 1000);
    }
    // Published at 1000, read at 1500: 500 ms old and still live.
    const std::vector<LiveLink> live = link_registry_live_list(slots, 1500);
    ASSERT_EQ(live.size(), 9u);
    EXPECT_TRUE(link_registry_live_list(slots, 2500).empty()) << "1500 ms without a heartbeat";
    // The 2 is the user's own number, counted from 1, so it marks the entry at index 1.
    const std::vector<BusListEntry> shown = bus_list_entries(live, 2);
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[0].text, "#1 off");
    EXPECT_EQ(shown[1].text, "#2 lead");
    EXPECT_TRUE(shown[1].own);
    EXPECT_EQ(shown[2].text, "#3 back");
    EXPECT_TRUE(shown[2].dimmed) << "-50 dB counts as quiet";
    EXPECT_FALSE(shown[3].dimmed);
}

// [SECTION] A / B strip

TEST(AbCompare, DragAndBarAmounts) {
    // A full width of drag covers the range from 0.5 to 1: 0.5 + 20 / 40 x 0.5 = 0.75. Longer
    // drags stop at either end, so a blend never falls below an even mix.
    EXPECT_FLOAT_EQ(ab_drag_amount(0.5f, 20.0f, 40.0f), 0.75f);
    EXPECT_EQ(ab_drag_amount(0.9f, 100.0f, 40.0f), 1.0f);
    EXPECT_EQ(ab_drag_amount(0.6f, -100.0f, 40.0f), 0.5f);
    // The bar runs the other way round: its left edge is the full amount and its right edge, or
    // anything beyond, is 0.5.
    EXPECT_EQ(ab_bar_amount(10.0f, 10.0f, 110.0f), 1.0f);
    EXPECT_EQ(ab_bar_amount(200.0f, 10.0f, 110.0f), 0.5f);
    EXPECT_EQ(ab_amount_label(AB_BLEND_A, 0.75f), "A75");
    EXPECT_EQ(ab_amount_label(AB_BLEND_B, 0.5f), "B50");
}

class AbStrip : public UiFixture, public ::testing::Test {
  protected:
    static constexpr ControlRect STRIP{400, 25, 566, 63};
    // Advances the frame count by hand after each frame, so successive calls look like successive
    // frames of the editor.
    void strip(float x, float y, bool down) {
        frame(x, y, down, [&] { ab_compare_panel(ui_, *setter_, *state_, STRIP); });
        ++state_->frame_count;
    }
    // Column i's centre: four columns of (166 - 12) / 4 = 38.5 with 4 between.
    static float column_x(int i) { return STRIP.x0 + static_cast<float>(i) * 42.5f + 19.0f; }
    // Gives a copy, so a result taken before a click does not change with it.
    AbState slots() const { return *state_->params->fields.ab_slots.read(); }
};

// Clicks on A and B are undo steps with a name, whereas choosing a blend or changing its amount is
// not. The test goes back to A first, so that the drag starts on a blend that is not playing.
TEST_F(AbStrip, ClickOnBSwitchesAndADragOnAnInactiveBlendSelectsItWithoutAStep) {
    strip(column_x(1), STRIP.cy(), true);
    strip(column_x(1), STRIP.cy(), false);
    EXPECT_EQ(slots().active, AB_SLOT_B);
    EXPECT_EQ(state_->history.names.back(), "Switched to B");
    strip(column_x(0), STRIP.cy(), true);
    strip(column_x(0), STRIP.cy(), false);
    EXPECT_EQ(slots().active, AB_SLOT_A);
    // Counted after both switches, so the later comparison concerns the drag alone.
    const std::size_t steps = state_->history.steps.size();

    // Drag right over the A blend: its amount rises, the blend plays, no undo step.
    const float x = column_x(2);
    strip(x, STRIP.cy(), true);
    strip(x + 12, STRIP.cy(), true);
    // The pointer is now at 528, which is over the fourth column (from 527.5). The drag still
    // belongs to the A blend, where it was pressed.
    strip(x + 24, STRIP.cy(), true);
    strip(x + 24, STRIP.cy(), false);
    EXPECT_EQ(slots().active, AB_BLEND_A);
    EXPECT_GT(state_->ab_blend_amounts[0], 0.5f);
    EXPECT_FLOAT_EQ(slots().share, state_->ab_blend_amounts[0]);
    EXPECT_EQ(state_->history.steps.size(), steps);
    // Letting go after a drag is not a click, otherwise the blend that has just become active
    // would open its popup.
    EXPECT_FALSE(state_->ab_merge_open);

    // A click on the blend playing opens the merge popup; SAVE AS B keeps it and closes it.
    strip(x, STRIP.cy(), true);
    strip(x, STRIP.cy(), false);
    EXPECT_TRUE(state_->ab_merge_open);
    // The popup hangs 8 points below the strip with their right edges in line; the button is aimed
    // at from its bottom edge.
    const ControlRect popup{STRIP.x1 - AB_MERGE_W, STRIP.y1 + 8, STRIP.x1, STRIP.y1 + 8 + AB_MERGE_H};
    strip(popup.x0 + 200, popup.y1 - 16, false);
    strip(popup.x0 + 200, popup.y1 - 16, true);
    strip(popup.x0 + 200, popup.y1 - 16, false);
    EXPECT_FALSE(state_->ab_merge_open);
    // Saving also makes B the slot in use, where the blend was playing before.
    EXPECT_EQ(slots().active, AB_SLOT_B);
}

// B has never been filled here, so there is nothing to blend. The message must come on each click
// and not only on the first, and the strip stays on A.
TEST_F(AbStrip, BlendWithAnEmptySlotLogsOnEveryClick) {
    const std::size_t lines = state_->assist_log.size();
    for (int i = 0; i < 2; ++i) {
        strip(column_x(3), STRIP.cy(), true);
        strip(column_x(3), STRIP.cy(), false);
    }
    EXPECT_EQ(state_->assist_log.size(), lines + 2);
    EXPECT_EQ(slots().active, AB_SLOT_A);
}

}  // namespace
}  // namespace keld::test_editor
