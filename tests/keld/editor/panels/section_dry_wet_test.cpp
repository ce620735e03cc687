#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "keld/editor/panels/section_dry_wet.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

// The control at (100, 100); its bar runs from x 172 to 256 around y 116.
class DryWet : public UiFixture, public ::testing::Test {
  protected:
    DryWet() {
        set("cmix", 0.3f);
        frame(-1, -1, false, body_);
        host_->gestures.clear();
    }
    // Idle frames after a click: the next press is no double click with it.
    void pause() {
        for (int i = 0; i < 30; ++i) frame(-1, -1, false, body_);
    }
    float value() const { return param("cmix").param->unmodulated_normalized(); }
    std::size_t steps() const { return state_->history.steps.size(); }

    static constexpr ControlRect RECT{100, 100, 100 + DRY_WET_WIDTH, 100 + DRY_WET_HEIGHT};
    static constexpr float BAR_L = 172, BAR_R = 256, CY = 116;
    std::function<void()> body_ = [this] {
        ++state_->frame_count;
        section_dry_wet(ui_, *setter_, *state_, param("cmix"), RECT);
    };
};

TEST_F(DryWet, FullDragIsOneUndoStepAndOneGesture) {
    const std::size_t before = steps();
    frame(BAR_L, CY, true, body_);
    for (float x = BAR_L; x <= BAR_R + 20; x += 10) frame(x, CY, true, body_);
    frame(BAR_R + 20, CY, false, body_);
    EXPECT_EQ(value(), 1.0f);
    EXPECT_EQ(steps(), before + 1);
    const std::uint32_t index = param("cmix").index;
    ASSERT_GE(host_->gestures.size(), 3u);
    EXPECT_EQ(host_->gestures.front(), (Gesture{Gesture::Begin, index, 0.0f}));
    EXPECT_EQ(host_->gestures.back(), (Gesture{Gesture::End, index, 0.0f}));
    EXPECT_EQ(std::ranges::count(host_->gestures, Gesture::Begin, &Gesture::kind), 1);
}

TEST_F(DryWet, ClickSetsThePointAndDoubleClickTheDefault) {
    const std::size_t before = steps();
    click((BAR_L + BAR_R) / 2, CY, body_);
    EXPECT_FLOAT_EQ(value(), 0.5f);
    EXPECT_EQ(steps(), before);
    const std::uint32_t index = param("cmix").index;
    EXPECT_EQ(host_->gestures,
              (std::vector<Gesture>{
                  {Gesture::Begin, index, 0.0f}, {Gesture::Set, index, 0.5f}, {Gesture::End, index, 0.0f}}));
    pause();
    click(BAR_L + 10, CY, body_);
    click(BAR_L + 10, CY, body_);  // the second press is a double click: back to 100 %
    EXPECT_EQ(value(), 1.0f);
    EXPECT_EQ(steps(), before);
}

TEST_F(DryWet, DoubleClickOnTheNumberTypes) {
    const float x = RECT.x1 - 10;
    frame(x, CY, false, body_);
    EXPECT_EQ(state_->hint, "Cleanup Mix: double-click to type a value (d = 100%)");
    click(x, CY, body_);
    click(x, CY, body_);
    EXPECT_TRUE(state_->value_entry.text.has_value());
    EXPECT_FLOAT_EQ(value(), 0.3f);  // the bar did not take the clicks
}

}  // namespace
}  // namespace keld::test_editor
