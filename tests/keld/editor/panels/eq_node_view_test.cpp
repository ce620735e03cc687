#include <gtest/gtest.h>

#include "keld/editor/core/eq_view_math.h"
#include "keld/editor/panels/eq_node_view.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

constexpr ControlRect PLOT_AREA{20, 20, 1220, 520};

class EqNodeView : public UiFixture, public ::testing::Test {
  protected:
    EqNodeView() { state_->shared->take->sample_rate.store(48000.0f); }
    void plain(std::string_view id, float v) {
        set(id, static_cast<float>(param(id).param->plain_to_normalized(v)));
    }
    float value(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    void view(float x, float y, bool down) {
        frame(x, y, down, [&] { eq_node_view(ui_, *setter_, *state_, PLOT_AREA); });
    }
    // Press on (x0, y0), move to (x1, y1) and let go there.
    void drag(float x0, float y0, float x1, float y1) {
        view(x0, y0, false);
        view(x0, y0, true);
        view((x0 + x1) / 2, (y0 + y1) / 2, true);
        view(x1, y1, true);
        view(x1, y1, false);
    }
    std::string preset_name() {
        auto name = state_->params->fields.preset_name.read();
        return name ? std::string(*name) : std::string{};
    }
    const EqPlot plot_ = eq_plot(PLOT_AREA.x0, PLOT_AREA.y0, PLOT_AREA.x1, PLOT_AREA.y1);
};

TEST_F(EqNodeView, DraggingABellSetsFrequencyAndGainAndMarksThePresetOnce) {
    *state_->params->fields.preset_name.write() = "";
    plain("on_3", 1);
    plain("t_3", 0);
    plain("f_3", 1000);
    plain("g_3", 0);
    const float x = eq_freq_to_x(plot_, 1000), y = plot_.mid();
    drag(x, y, eq_freq_to_x(plot_, 2000), eq_gain_to_y(plot_, 6));
    EXPECT_NEAR(value("f_3"), 2000.0f, 20.0f);
    EXPECT_NEAR(value("g_3"), 6.0f, 0.1f);
    EXPECT_EQ(state_->eq_selected_band, 2);
    EXPECT_EQ(state_->history.steps.size(), 1u);
    EXPECT_EQ(preset_name(), "*") << "an empty name becomes *";
    // Above and left of the plot: +18 dB and 20 Hz.
    drag(eq_freq_to_x(plot_, 2000), eq_gain_to_y(plot_, 6), plot_.left - 50, plot_.top - 80);
    EXPECT_NEAR(value("f_3"), 20.0f, 0.01f);
    EXPECT_NEAR(value("g_3"), 18.0f, 0.01f);
    EXPECT_EQ(preset_name(), "*") << "one * only";
}

TEST_F(EqNodeView, LowCutDragsOnlyItsFrequencyAndAnOffBandSwitchesOn) {
    plain("on_1", 0);
    plain("t_1", 3);
    plain("f_1", 100);
    plain("g_1", 0);
    host_->gestures.clear();
    drag(eq_freq_to_x(plot_, 100), plot_.mid(), eq_freq_to_x(plot_, 200), plot_.top + 10);
    EXPECT_NEAR(value("f_1"), 200.0f, 2.0f);
    EXPECT_EQ(value("g_1"), 0.0f);
    EXPECT_EQ(value("on_1"), 1.0f);
    const auto on_index = param("on_1").index;
    int on_sets = 0;
    for (const auto& g : host_->gestures) on_sets += g.kind == Gesture::Set && g.index == on_index;
    EXPECT_EQ(on_sets, 1) << "switched on once, at the drag start";
}

TEST_F(EqNodeView, ClickedMarkerTamesTheResonanceWithTheFirstFreeBand) {
    plain("dyn_2", 1);
    plain("g_3", 0);
    state_->show_resonances = true;
    // The view smooths once more before it searches: silence pulls each bin 12 % of the way to
    // -140 dB, so the stored values are set to land on a 12 dB peak over a -50 dB floor.
    const auto before = [](float target) { return (target + 0.12f * 140.0f) / 0.88f; };
    // Prominence is measured against a mean that includes the peak: solve for 12 dB.
    const std::size_t h = 2 * 16;  // 0.12 x 134 = 16.08
    const float peak = -50.0f + 12.0f * static_cast<float>(2 * h + 1) / static_cast<float>(2 * h);
    // Held in place frame after frame, as a steady resonance of the voice would be.
    const auto resonant = [&] {
        state_->eq_spectrum_db.fill(before(-50.0f));
        state_->eq_spectrum_db[134] = before(peak);
    };
    const float x = eq_freq_to_x(plot_, 3140.625f);
    resonant();
    view(x, plot_.top + 12, false);
    EXPECT_EQ(
        state_->hint,
        "Resonance at 3141 Hz (+12 dB above its surroundings) \u00b7 click to tame it with a dynamic band");
    resonant();
    view(x, plot_.top + 12, true);
    resonant();
    view(x, plot_.top + 12, false);
    EXPECT_EQ(value("on_3"), 1.0f);
    EXPECT_EQ(value("t_3"), 0.0f);
    EXPECT_NEAR(value("f_3"), 3140.625f, 1.0f);
    EXPECT_NEAR(value("q_3"), 4.0f, 0.01f);
    EXPECT_EQ(value("dyn_3"), 1.0f);
    EXPECT_NEAR(value("drng_3"), -7.2f, 0.05f);
    EXPECT_EQ(state_->eq_selected_band, 2);
    EXPECT_EQ(state_->assist_log.back().text, "Tamed the 3141 Hz resonance with dynamic band 3.");
}

}  // namespace
}  // namespace keld::test_editor
