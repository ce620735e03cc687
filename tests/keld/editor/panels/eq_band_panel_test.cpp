/*
 * Drives the EQ band panel on headless frames with a simulated pointer and checks what its rows do
 * to the parameters, the undo history and the recorded host gestures. Rows are found by the hint
 * they show under the pointer rather than by fixed heights, and presses are then aimed at those
 * heights. Results are read back from the parameters and from the shared editor state. The last
 * test goes through the whole node view instead, because the finder's button and its markers meet
 * there.
 */
#include <gtest/gtest.h>

#include "keld/editor/core/eq_view_math.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/panels/eq_band_panel.h"
#include "keld/editor/panels/eq_node_view.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

constexpr ControlRect PANEL{900, 20, 1186, 520};
// The panel spans x 900 to 1186 with its centre at 1043, so these two columns fall on either side
// of it and reach rows that are split in two.
constexpr float LEFT_HALF = 960, RIGHT_HALF = 1120;
constexpr std::string_view RESONANCE_HINT =
    "Resonance finder: marks harsh/ringy peaks in your vocal. Click a marker to tame it with a dynamic "
    "band.";
constexpr std::string_view COPY_HINT =
    "EQ copies always run in normal (zero-latency) mode; LINEAR PHASE is on the main EQ";

class EqBandPanel : public UiFixture, public ::testing::Test {
  protected:
    // Goes through the normalized value, so a value read back can differ slightly; the tests
    // compare such values with a tolerance.
    void plain(std::string_view id, float v) {
        set(id, static_cast<float>(param(id).param->plain_to_normalized(v)));
    }
    float value(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    void panel(float x, float y, bool down) {
        frame(x, y, down, [&] { eq_band_panel(ui_, *setter_, *state_, 3, PANEL); });
    }
    // Hover, press and release are separate frames, so the panel sees the button go down and come
    // up with the pointer already on the row.
    void click_at(float x, float y) {
        panel(x, y, false);
        panel(x, y, true);
        panel(x, y, false);
    }
    // The first height in the panel at which hovering `x` shows the hint `text`.
    float find_row(float x, std::string_view text) {
        // Steps of 3 can land up to 3 points below a row's real top, so offsets added to the
        // result need that much slack.
        for (float y = PANEL.y0; y < PANEL.y1; y += 3) {
            panel(x, y, false);
            if (state_->hint.starts_with(text)) return y;
        }
        // The failure does not stop the test; the -100 returned sends later clicks above the
        // panel, where they hit nothing.
        ADD_FAILURE() << "nothing shows " << text;
        return -100;
    }
};

TEST_F(EqBandPanel, FlattenResetsEveryGainAndNothingElseInOneUndoStep) {
    plain("g_4", 6);
    plain("f_4", 700);
    plain("q_4", 2.5f);
    plain("g_9", -3);
    plain("t_9", 1);
    // 30 points below the first hit on FIND RESONANCES lies in the FLATTEN row under it.
    const float flatten = find_row(LEFT_HALF, RESONANCE_HINT) + 30;
    click_at(LEFT_HALF, flatten);
    for (const std::string_view id : {"g_4", "g_9", "g_1", "g_12"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(value(id), param(id).param->unmodulated_plain()) << "set";
        // g_1 and g_12 were never moved, so the check covers untouched gains as well as the two
        // changed ones.
        EXPECT_FLOAT_EQ(param(id).param->unmodulated_normalized(), param(id).param->default_normalized());
    }
    EXPECT_NEAR(value("f_4"), 700, 1);
    EXPECT_NEAR(value("q_4"), 2.5f, 0.01f);
    EXPECT_EQ(value("t_9"), 1);
    // Two gains changed but one step is recorded, so a single undo has to bring back both 6 and
    // -3.
    ASSERT_EQ(state_->history.steps.size(), 1u);
    undo_redo(*state_, *setter_, 0);
    EXPECT_NEAR(value("g_4"), 6, 0.01f);
    EXPECT_NEAR(value("g_9"), -3, 0.01f);
}

TEST_F(EqBandPanel, RowsStandFourPointsApart) {
    // Point by point down the left half: the dynamic band's knobs (with their values), a gap,
    // FIND RESONANCES, a gap, FLATTEN ALL BANDS.
    float knobs_end = -1, find_top = -1, find_end = -1;
    for (float y = PANEL.y0; y < PANEL.y1 && (find_top < 0 || find_end < 0); ++y) {
        // Without this the last hint would survive into the gaps, and the gaps could not be
        // measured.
        state_->hint.clear();  // as the main frame does first
        panel(LEFT_HALF, y, false);
        const bool find = state_->hint == RESONANCE_HINT;
        if (find && find_top < 0) find_top = y;
        if (!find && find_top >= 0) find_end = y;
        if (!find && find_top < 0 && !state_->hint.empty()) knobs_end = y;
    }
    ASSERT_GT(knobs_end, 0.0f);
    ASSERT_GT(find_end, find_top);
    // knobs_end is the last point with a knob hint and find_top the first with the finder's, so a
    // last hit at 100 needs the next at 104 or later.
    EXPECT_GE(find_top - knobs_end, 4.0f);
    plain("g_4", 6);
    // find_end is the first point off the button, so 2 further is still inside a gap of 4 and 6
    // further is past it.
    click_at(LEFT_HALF, find_end + 2);
    EXPECT_NEAR(value("g_4"), 6, 0.01f) << "the gap under FIND RESONANCES is no button";
    click_at(LEFT_HALF, find_end + 6);
    EXPECT_FLOAT_EQ(param("g_4").param->unmodulated_normalized(), param("g_4").param->default_normalized());
}

TEST_F(EqBandPanel, LinearPhaseIsOneUndoStepAndCopiesShowTheNotice) {
    plain("eqlin", 1);
    const float row = find_row(RIGHT_HALF, "LINEAR PHASE:");
    click_at(RIGHT_HALF, row);
    EXPECT_EQ(value("eqlin"), 0);
    EXPECT_EQ(state_->history.steps.size(), 1u);
    undo_redo(*state_, *setter_, 0);
    EXPECT_EQ(value("eqlin"), 1) << "the undo step restores it";

    state_->drawing_copy = 0;
    // The click and undo above may have left gestures behind; clearing them makes the emptiness
    // check count only the click on the notice.
    host_->gestures.clear();
    click_at(RIGHT_HALF, row);
    EXPECT_EQ(state_->hint, COPY_HINT);
    EXPECT_TRUE(host_->gestures.empty()) << "the notice cannot be clicked";
}

TEST_F(EqBandPanel, FindResonancesShowsTheMarkersFromTheNextFrame) {
    constexpr ControlRect AREA{20, 20, 1220, 520};
    const EqPlot plot = eq_plot(AREA.x0, AREA.y0, AREA.x1, AREA.y1);
    // At 48000 Hz the peak's bin 134 stands for 3140.625 Hz, which is 23.4375 Hz a bin; another
    // rate would move the marker.
    state_->shared->take->sample_rate.store(48000.0f);
    // A steady 12 dB peak in bin 134 (3140.625 Hz) over a -50 dB floor, held in place against
    // the view's smoothing towards silence.
    const auto view = [&](float x, float y, bool down) {
        // Undoes one smoothing step in advance: -33.2 / 0.88 is about -37.73, and 0.88 of that
        // plus 0.12 of -140 gives -50 again. The peak is treated alike and lands on -37.6.
        state_->eq_spectrum_db.fill((-50.0f + 0.12f * 140.0f) / 0.88f);
        state_->eq_spectrum_db[134] = (-37.6f + 0.12f * 140.0f) / 0.88f;
        frame(x, y, down, [&] { eq_node_view(ui_, *setter_, *state_, AREA); });
    };
    const float marker_x = eq_freq_to_x(plot, 3140.625f);
    view(marker_x, plot.top + 12, false);
    EXPECT_FALSE(state_->hint.starts_with("Resonance at")) << "no marker while the finder is off";

    float find_y = -100;
    // The band panel stands right of the plot, so the scan runs there. It ends on a hover frame at
    // find_y, which lets the press follow directly.
    for (float y = AREA.y0; y < AREA.y1 && find_y < 0; y += 3) {
        view(plot.right + 40, y, false);
        if (state_->hint == RESONANCE_HINT) find_y = y;
    }
    view(plot.right + 40, find_y, true);
    view(plot.right + 40, find_y, false);
    EXPECT_TRUE(state_->show_resonances);
    EXPECT_TRUE(state_->history.steps.empty()) << "the finder is no undo step";
    // The markers are looked for in a fresh frame after the release; 3140.625 Hz is shown rounded
    // to 3141.
    view(marker_x, plot.top + 12, false);
    EXPECT_TRUE(state_->hint.starts_with("Resonance at 3141 Hz")) << state_->hint;
}

}  // namespace
}  // namespace keld::test_editor
