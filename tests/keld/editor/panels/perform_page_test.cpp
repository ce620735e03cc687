#include "keld/editor/panels/perform_page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/perform/pad_playing.h"
#include "keld/editor/perform/perform_layout.h"
#include "panel_areas.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

class PerformPage : public UiFixture, public ::testing::Test {
  protected:
    void draw() { perform_page(ui_, *setter_, *state_, PERFORM_PAGE); }
    void at(float x, float y, bool down) {
        frame(x, y, down, [&] { draw(); });
    }
    float plain(std::string_view id) { return param(id).param->unmodulated_plain(); }
    PerformLayout layout() const { return perform_layout(PERFORM_PAGE, state_->pad_edit_open); }
};

TEST_F(PerformPage, AClickOnThePadWithMorphOffStoresTheSceneAndPutsTheDotThereInOneFrame) {
    set("scene", static_cast<float>(param("scene").param->plain_to_normalized(2)));
    const ControlRect pad = layout().pad;
    const float x = pad.x0 + 10 + 0.75f * (pad.width() - 20), y = pad.y0 + 10 + 0.8f * (pad.height() - 20);
    at(x, y, false);
    at(x, y, true);
    EXPECT_EQ(plain("mphon"), 1.0f);
    EXPECT_NEAR(plain("mphx"), 0.75f, 3e-3);  // the pointer lands on whole points
    EXPECT_NEAR(plain("mphy"), 0.8f, 3e-3);
    EXPECT_TRUE(stored_scenes(*state_)[2]);
    EXPECT_EQ(state_->history.steps.size(), 1u);
    at(x, y, false);
    // One gesture per axis, open from press to release.
    const auto count = [&](std::string_view id, Gesture::Kind kind) {
        return std::ranges::count_if(
            host_->gestures, [&](const Gesture& g) { return g.kind == kind && g.index == param(id).index; });
    };
    EXPECT_EQ(count("mphx", Gesture::Begin), 1);
    EXPECT_EQ(count("mphx", Gesture::End), 1);
    EXPECT_EQ(count("mphy", Gesture::End), 1);
}

TEST_F(PerformPage, HoldPlaysAPadWhilePressedAndLatchSwitchesItPerClick) {
    const ControlRect pad3 = fx_pad_rect(layout(), 2);
    at(pad3.cx(), pad3.cy(), false);
    at(pad3.cx(), pad3.cy(), true);
    at(pad3.cx(), pad3.cy(), true);
    EXPECT_TRUE(pad_on(*state_, 2));
    at(pad3.cx(), pad3.cy(), false);
    EXPECT_FALSE(pad_on(*state_, 2));

    state_->pad_latch = true;
    for (const bool want : {true, false}) {
        at(pad3.cx(), pad3.cy(), true);
        at(pad3.cx(), pad3.cy(), false);
        EXPECT_EQ(pad_on(*state_, 2), want);
    }
}

}  // namespace
}  // namespace keld::test_editor
