#include "keld/editor/presets/preset_audition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls_fixture.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/presets/preset_audition_bar.h"
#include "keld/editor/presets/section_preset_actions.h"
#include "keld/editor/presets/step_preset.h"
#include "keld/presets/factory_preset.h"

namespace keld::test_editor {
namespace {

class Audition : public ControlsFixture, public ::testing::Test {
  protected:
    [[nodiscard]] std::vector<float> values() const {
        std::vector<float> out;
        for (const auto& entry : state_->param_list.entries)
            out.push_back(entry.ref.param->unmodulated_normalized());
        return out;
    }
    void set_current(std::string name) { *state_->params->fields.preset_name.write() = std::move(name); }
    [[nodiscard]] std::string current() const { return *state_->params->fields.preset_name.read(); }
    // A press and a release at (x, y) over the bar, with the hover frame before them.
    void click_bar(float x) {
        const auto body = [&] { preset_audition_bar(ui_, *setter_, *state_, BAR); };
        for (const bool down : {false, true, false}) frame({.x = x, .y = BAR.cy(), .down = down}, body);
    }
    static constexpr ControlRect BAR{20, 400, 900, 438};
};

TEST_F(Audition, BackToMineAfterThreeStepsRestoresTheSoundBeforeTheFirst) {
    set("dlyfb", 0.123f);
    set("rev", 0.77f);
    set_current("My own sound*");
    const std::vector<float> mine = values();
    for (int i = 0; i < 3; ++i) step_preset(*state_, *setter_, +1);
    ASSERT_TRUE(state_->audition);
    EXPECT_EQ(current(), factory_preset_list()[2]->name);
    EXPECT_NE(values(), mine);

    host_->gestures.clear();
    click_bar(BAR.x1 - 60);  // BACK TO MINE
    EXPECT_FALSE(state_->audition);
    EXPECT_EQ(values(), mine);
    EXPECT_EQ(current(), "My own sound*");
    // Every parameter in one gesture of its own, in parameter order.
    ASSERT_EQ(host_->gestures.size(), 3 * state_->param_list.size());
    for (std::size_t i = 0; i < state_->param_list.size(); ++i) {
        EXPECT_EQ(host_->gestures[3 * i].kind, Gesture::Begin);
        EXPECT_EQ(host_->gestures[3 * i].index, i);
        EXPECT_EQ(host_->gestures[3 * i + 2].kind, Gesture::End);
    }
}

TEST_F(Audition, KeepAndOtherLoadsEndTheTryingAndKeepTheSound) {
    step_preset(*state_, *setter_, +1);
    ASSERT_TRUE(state_->audition);
    const std::vector<float> tried = values();
    const std::string name = current();
    click_bar(BAR.x1 - 180);  // KEEP
    EXPECT_FALSE(state_->audition);
    EXPECT_EQ(values(), tried);
    EXPECT_EQ(current(), name);
    // Without a snapshot the bar draws nothing and BACK TO MINE is not there.
    click_bar(BAR.x1 - 60);
    EXPECT_EQ(values(), tried);

    // A new trying starts from the kept sound.
    step_preset(*state_, *setter_, +1);
    ASSERT_TRUE(state_->audition);
    EXPECT_EQ(state_->audition->preset_name, name);
    EXPECT_EQ(state_->audition->values, tried);
    // A section preset ends it, keeping the sound.
    apply_factory_section_preset(*setter_, *state_, "EQ", "INIT", {}, 0);
    EXPECT_FALSE(state_->audition);
}

TEST(AuditionText, CompareHintMovesWithTheNameBytes) {
    EXPECT_FLOAT_EQ(audition_compare_x(20.0f, ""), 20.0f + 14.0f + 9.0f * 9.0f * 0.82f);
    EXPECT_FLOAT_EQ(audition_compare_x(20.0f, "\u00e9a") - audition_compare_x(20.0f, ""), 3 * 9.0f * 0.82f);
}

}  // namespace
}  // namespace keld::test_editor
