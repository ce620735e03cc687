#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "keld/editor/panels/imager_panel.h"
#include "keld/editor/panels/listening_aids.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

TEST(ImagerCaptions, CrossoversWrittenInHertzOrKilohertz) {
    struct Case {
        float lo, hi;
        std::array<std::string, 3> want;
    };
    const std::array cases{Case{250, 4000, {"below 250 Hz", "250 - 4.0k Hz", "above 4.0k Hz"}},
                           Case{180, 2500, {"below 180 Hz", "180 - 2.5k Hz", "above 2.5k Hz"}},
                           Case{1000, 12000, {"below 1.0k Hz", "1.0k - 12.0k Hz", "above 12.0k Hz"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want[1]);
        EXPECT_EQ(imager_band_captions(c.lo, c.hi), c.want);
    }
}

constexpr ControlRect SOLOS{100, 100, 370, 118};  // three buttons of 87.33 points, 4 apart
constexpr ControlRect HOLD{400, 100, 508, 118};

class ListeningAids : public UiFixture, public ::testing::Test {
  protected:
    void aids(float x, float y, bool down, bool draw_hold = true) {
        frame(x, y, down, [&] {
            release_undrawn_holds(*state_);
            band_solo_buttons(ui_, *state_, state_->shared->img_solo, SOLOS, "imager");
            if (draw_hold) hold_to_bypass_button(ui_, *state_, IMAGER_HOLD_BIT, HOLD, "imager");
        });
    }
    void click(float x, float y) {
        aids(x, y, true);
        aids(x, y, false);
    }
    std::uint8_t solo() const { return state_->shared->img_solo.load(); }
    std::uint8_t mask() const { return state_->shared->compare_mask.load(); }
};

TEST_F(ListeningAids, OneBandSoloedAtATime) {
    const float low = 140, mid = 235;
    click(mid, 110);
    EXPECT_EQ(solo(), 2);
    click(mid, 110);
    EXPECT_EQ(solo(), 0) << "MID clicked twice solos nothing";
    click(mid, 110);
    click(low, 110);
    EXPECT_EQ(solo(), 1) << "LOW moves the solo";
    aids(330, 110, false);
    EXPECT_EQ(state_->hint,
              "Solo the high band of the imager: hear only that part of the sound, to judge what this band "
              "is doing. "
              "Click again to hear every band. For listening only: it is not saved and does not print.");
    EXPECT_TRUE(state_->history.steps.empty());
    EXPECT_TRUE(host_->gestures.empty());
}

TEST_F(ListeningAids, HoldLastsUntilReleaseEvenOffTheButton) {
    aids(450, 110, false);
    aids(450, 110, true);
    EXPECT_EQ(mask(), IMAGER_HOLD_BIT);
    aids(700, 300, true);
    EXPECT_EQ(mask(), IMAGER_HOLD_BIT) << "dragged off, still held";
    aids(700, 300, false);
    EXPECT_EQ(mask(), 0);
}

TEST_F(ListeningAids, HoldBitReleasedWhenItsButtonIsNotDrawnAndWhenTheWindowOpens) {
    state_->shared->compare_mask.store(MULTIBAND_HOLD_BIT);  // the MULTIBAND button is not drawn
    aids(450, 110, false);
    aids(450, 110, true);
    EXPECT_EQ(mask(), IMAGER_HOLD_BIT) << "a hold whose button is not drawn is released";
    aids(450, 110, true, false);  // the tab was left while the button was held
    aids(450, 110, true, false);
    EXPECT_EQ(mask(), 0);
    state_->shared->img_solo.store(2);
    state_->shared->mb_solo.store(3);
    state_->shared->compare_mask.store(3);
    clear_listening_aids(*state_);
    EXPECT_EQ(state_->shared->img_solo.load() | state_->shared->mb_solo.load() | mask(), 0);
}

TEST_F(ListeningAids, ImagerBodyDrawsItsKnobsAndButtons) {
    const int painted = frame(-1, -1, false, [&] {
        imager_width_panel(ui_, *setter_, *state_, {20, 40, 900, 400});
    });
    EXPECT_GT(painted, 0);
    EXPECT_EQ(state_->holds_drawn, IMAGER_HOLD_BIT);
    // Every cell holds what it lays out (a width knob's bar and range caption, Pan Rate's pill):
    // Dear ImGui measures a child's content at the frame after it was drawn.
    frame(-1, -1, false, [&] { imager_width_panel(ui_, *setter_, *state_, {20, 40, 900, 400}); });
    int cells = 0;
    for (const ImGuiWindow* w : GImGui->Windows) {
        if (!(w->Flags & ImGuiWindowFlags_ChildWindow)) continue;
        ++cells;
        SCOPED_TRACE(w->Name);
        EXPECT_LE(w->ContentSize.y, w->Size.y + 0.5f);
    }
    EXPECT_EQ(cells, 12);
}

TEST_F(ListeningAids, PanRateSwitchesToTempoSyncUnderItsKnob) {
    const ControlRect area{20, 40, 900, 400};
    const auto body = [&](float x, float y, bool down) {
        state_->hint.clear();
        ++state_->frame_count;
        frame(x, y, down, [&] { imager_width_panel(ui_, *setter_, *state_, area); });
    };
    // The Pan Rate cell is the last sixth of the second row; its pill sits under the knob.
    const float x = area.x1 - (area.x1 - area.x0) / 12;
    float pill_y = -100;
    for (float y = area.y0 + 150; y < area.y0 + 270 && pill_y < 0; y += 2) {
        body(x, y, false);
        if (state_->hint.starts_with("Pan Rate: free rate")) pill_y = y;
    }
    ASSERT_GT(pill_y, 0) << "no Hz / SYNC pill under Pan Rate";
    pill_y += 14;  // low on the pill, where a row of 102 points would cut it off
    body(x, pill_y, true);
    body(x, pill_y, false);
    EXPECT_EQ(param("apsync").param->unmodulated_plain(), 1.0f);
    EXPECT_EQ(state_->history.steps.size(), 1u);
    body(x, pill_y, false);
    EXPECT_TRUE(state_->hint.starts_with("Pan Rate: synced to tempo")) << state_->hint;
}

}  // namespace
}  // namespace keld::test_editor
