#include "keld/editor/toolkit/buttons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "controls_fixture.h"

namespace keld::test_editor {
namespace {

class Buttons : public ControlsFixture, public ::testing::Test {
  protected:
    // The first bool parameter, renamed so that it has no help text.
    ParamRef bool_param() {
        for (const EditorParam& e : state_->param_list.entries)
            if (e.ref.kind() == fw::ParamKind::Bool) return e.ref;
        ADD_FAILURE() << "no bool parameter";
        return {};
    }
    // Horizontal extent of this frame's panel vertices in `color`.
    std::pair<float, float> extent_of(Rgba color) {
        float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
        for (const ImDrawVert& v : ImGui::GetDrawData()->CmdLists[0]->VtxBuffer)
            if (v.col == im_color(color)) lo = std::min(lo, v.pos.x), hi = std::max(hi, v.pos.x);
        return {lo, hi};
    }
};

TEST_F(Buttons, PowerSwitchClickSendsTheOtherStateAndDrawsTheOldOneThisFrame) {
    const ParamRef p = bool_param();
    p.param->set_name("Zq Switch");
    p.param->set_normalized(1.0f);
    // The switch is the panel's first item: 26 x 26 at the window padding.
    bool drawn = false;
    const auto body = [&] { drawn = power_switch(ui_, *setter_, *state_, p); };
    const Rgba glow = with_alpha(current_palette()[ACCENT_1], 40);
    frame({.x = 21, .y = 21}, body);
    frame({.x = 21, .y = 21}, body);
    EXPECT_EQ(state_->hint, "Zq Switch — click to turn off");
    EXPECT_FALSE(state_->hover_help.has_value());
    frame({.x = 21, .y = 21, .down = true}, body);
    host_->gestures.clear();
    frame({.x = 21, .y = 21}, body);  // the release clicks
    EXPECT_TRUE(drawn);
    EXPECT_GT(vertices_of(glow), 0);
    EXPECT_EQ(host_->gestures,
              (std::vector<Gesture>{
                  {Gesture::Begin, p.index, 0}, {Gesture::Set, p.index, 0.0f}, {Gesture::End, p.index, 0}}));
    EXPECT_EQ(undo_steps(), 1u);
    frame({.x = 21, .y = 21}, body);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(vertices_of(glow), 0);
    EXPECT_EQ(state_->hint, "Zq Switch — click to turn on");
}

TEST_F(Buttons, ButtonAtKeysOnLeftTopAndHeight) {
    const ControlRect a{100, 100, 180, 124};
    ControlResponse first, second, taller, wider;
    frame({.x = 120, .y = 110}, [&] {
        first = button_at(ui_, a, "ONE", false, {});
        second = button_at(ui_, a, "TWO", false, {});
        taller = button_at(ui_, {100, 100, 180, 125}, "", false, {});
        wider = button_at(ui_, {100, 100, 200, 124}, "", false, {});
    });
    EXPECT_EQ(first.id, second.id);
    EXPECT_NE(first.id, taller.id);
    EXPECT_EQ(first.id, wider.id);  // the width is not part of the key
}

TEST_F(Buttons, ALongCaptionIsDrawnSmallerNeverWider) {
    const ControlRect r{100, 100, 220, 124};
    constexpr const char* text = "A RATHER LONG CAPTION HERE";
    const Rgba caption = with_alpha(current_palette()[TEXT],
                                    static_cast<std::uint8_t>(std::lround(current_palette()[TEXT].a * 0.9)));
    frame({.x = 0, .y = 0}, [&] {
        ASSERT_GT(ImGui::GetFont()->CalcTextSizeA(12.5f, FLT_MAX, 0.0f, text).x, r.width());
        themed_button(ui_, 7, r, text, false, {});
    });
    const auto [lo, hi] = extent_of(caption);
    ASSERT_LT(lo, hi);
    EXPECT_LE(hi - lo, r.width() - 8 + 0.5f);
    EXPECT_GE(lo, r.x0 + 3.5f);

    // A custom button: its colour at alpha 60 inside, the caption in full Text.
    const Rgba custom{200, 40, 40, 255};
    frame({.x = 0, .y = 0}, [&] { themed_button(ui_, 7, r, "OK", true, custom); });
    EXPECT_GT(vertices_of(with_alpha(custom, 60)), 0);
    EXPECT_GT(vertices_of(current_palette()[TEXT]), 0);
}

}  // namespace
}  // namespace keld::test_editor
