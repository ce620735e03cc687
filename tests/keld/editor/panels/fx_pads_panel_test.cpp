#include "keld/editor/panels/fx_pads_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/panels/perform_page.h"
#include "keld/editor/perform/pad_board.h"
#include "keld/editor/perform/pad_playing.h"
#include "keld/editor/perform/pad_sets.h"
#include "keld/editor/perform/perform_layout.h"
#include "keld/params/persisted_fields.h"
#include "keld/stages/rack/perform_pads.h"
#include "panel_areas.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

// The EDIT PADS board as the PERFORM page draws it, driven by the pointer.
class PadBoardPanel : public UiFixture, public ::testing::Test {
  protected:
    PadBoardPanel() { state_->pad_edit_open = true; }
    void at(float x, float y, bool down) {
        frame(x, y, down, [&] { perform_page(ui_, *setter_, *state_, PERFORM_PAGE); });
    }
    void click_at(float x, float y) {
        at(x, y, false);
        at(x, y, true);
        at(x, y, false);
    }
    // The board's left, its inner width and the top of its title row.
    float x0() const { return perform_layout(PERFORM_PAGE, true).xf; }
    float inner() const { return perform_layout(PERFORM_PAGE, true).xr - x0() - 20; }
    float top() const { return perform_layout(PERFORM_PAGE, true).area_bottom + 20; }
    std::vector<PadConfig> pads() const { return current_pads(*state_); }
    // The middle of knob n of the knob row when it shows `count` knobs.
    float knob_x(std::size_t n, std::size_t count) const {
        const float k = static_cast<float>(count - 1);
        const float w = (inner() - 6 * k) / (k + 1);
        return x0() + 10 + (w + 6) * static_cast<float>(n) + w / 2;
    }
    // Picks entry `i` of the PAD EFFECT chooser.
    void choose_effect(std::size_t i) {
        click_at(x0() + 70, top() + 12);
        ASSERT_EQ(state_->pad_board_popup, PAD_EFFECT_POPUP);
        const float left = std::max(x0() + 62 - 200, 4.0f);  // the test window is wide enough
        const float box_top = std::max(top() - 348, 4.0f);
        click_at(left + 8 + 154 * static_cast<float>(i % 4) + 75,
                 box_top + 28 + 28 * static_cast<float>(i / 4) + 12);
    }
    void drag(float x, float y, float dx) {
        at(x, y, false);
        at(x, y, true);
        at(x + dx / 2, y, true);
        at(x + dx, y, true);
        at(x + dx, y, false);
    }
};

TEST_F(PadBoardPanel, TheChooserSetsTheEffectWithItsDefaultsAndKeepsNameAndColour) {
    set_pad_name(*state_, 0, "Mine");
    choose_effect(9);
    EXPECT_EQ(pads()[0], (PadConfig{9, 0.5f, 0.5f, 0.5f, 1.0f, "Mine", 0}));
    EXPECT_EQ(state_->pad_board_popup, NO_PAD_POPUP);

    // STUTTER: Length, Decay and Mix share the row in thirds; the middle third is Decay.
    choose_effect(PAD_STUTTER);
    const float y = top() + 82;
    drag(knob_x(1, 3), y, 0.25f * (inner() - 12) / 3);
    EXPECT_NEAR(pads()[0].b, 0.15f + 0.25f, 0.02f);
    EXPECT_FLOAT_EQ(pads()[0].a, 7.0f / 18.0f);
    // Dragging up raises too; the last third is Mix.
    at(knob_x(2, 3), y, false);
    at(knob_x(2, 3), y, true);
    at(knob_x(2, 3), y + 20, true);
    at(knob_x(2, 3), y + 20, false);
    EXPECT_LT(pads()[0].mix, 1.0f);
}

TEST_F(PadBoardPanel, OnePopupAtATimeAndResetGivesThePositionsPad) {
    click_at(x0() + 70, top() + 12);  // PAD EFFECT
    ASSERT_EQ(state_->pad_board_popup, PAD_EFFECT_POPUP);
    const float sets = top() + 124, load = x0() + 50 + (inner() - 220) + 6 + 84 + 6 + 40;
    click_at(load, sets);
    EXPECT_EQ(state_->pad_board_popup, LOAD_SET_POPUP);
    // The list holds the nine factory kits; the last one is "Lo-Fi Kit".
    const float list_top = std::max(top() + 112 - (28 * 9 + 12) - 6, 4.0f);
    click_at(load, list_top + 6 + 28 * 8 + 12);
    EXPECT_EQ(state_->pad_board_popup, NO_PAD_POPUP);
    EXPECT_EQ(state_->pad_set_name, "Lo-Fi Kit");
    EXPECT_EQ(pads()[0].effect, PAD_PHONE);

    state_->edited_pad = 5;
    click_at(x0() + 330, top() + 41);  // RESET
    EXPECT_EQ(pads()[5], (PadConfig{PAD_PHONE, 0.62f, 0.35f, 0.5f, 1.0f, "", 1}));
    click_at(x0() + 10 + 22 * 6 + 9, top() + 41);  // colour dot 6
    EXPECT_EQ(pads()[5].color, 6);
}

TEST_F(PadBoardPanel, HoldToHearPlaysTheEditedPadForTheWholePress) {
    state_->edited_pad = 2;
    const std::uint32_t pad3 = param("pad3").index;
    const float x = x0() + 240, y = top() + 41;
    at(x, y, false);
    at(x, y, true);
    at(x + 3, y, true);
    EXPECT_TRUE(pad_on(*state_, 2));
    at(x + 3, y, false);
    EXPECT_FALSE(pad_on(*state_, 2));
    const auto of_pad3 = [&](Gesture::Kind kind) {
        return std::ranges::count_if(host_->gestures,
                                     [&](const Gesture& g) { return g.kind == kind && g.index == pad3; });
    };
    EXPECT_EQ(of_pad3(Gesture::Begin), 1);
    EXPECT_EQ(of_pad3(Gesture::End), 1);

    // Still pressed when the board closes: the pad lets go.
    at(x, y, true);
    EXPECT_TRUE(pad_on(*state_, 2));
    state_->pad_edit_open = false;
    at(x, y, true);
    EXPECT_FALSE(pad_on(*state_, 2));
    EXPECT_EQ(of_pad3(Gesture::End), 2);
}

TEST_F(PadBoardPanel, SaveSetWritesTheBoardAsShown) {
    const float save = x0() + 50 + (inner() - 220) + 6 + 40;
    click_at(save, top() + 124);
    const std::vector<PadSet> sets = load_pad_sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].name, "My Pads 1");
    EXPECT_EQ(sets[0].pads, pads());
    EXPECT_EQ(state_->assist_log.back().text, "Pad set \"My Pads 1\" saved.");
}

}  // namespace
}  // namespace keld::test_editor
