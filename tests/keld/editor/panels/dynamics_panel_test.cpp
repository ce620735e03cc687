#include <gtest/gtest.h>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/panels/dynamics_panel.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

class DynamicsPanel : public UiFixture, public ::testing::Test {
  protected:
    // One frame of the tab body with the pointer at (x, y); returns the hovered control.
    ImGuiID draw(float x, float y, bool down) {
        ++state_->frame_count;
        ImGuiID hovered = 0;
        frame(x, y, down, [&] {
            compressors_panel(ui_, *setter_, *state_);
            hovered = ImGui::GetHoveredID();
        });
        return hovered;
    }
};

// A control's id follows its rectangle: a page whose layout moves from frame to frame under a
// still pointer would drop every drag. Each page holds still wherever the pointer rests.
TEST_F(DynamicsPanel, EveryPageHoldsStillUnderThePointer) {
    for (std::uint8_t page = 0; page < 4; ++page) {
        state_->dynamics_page = page;
        for (int i = 0; i < 3; ++i) draw(-1, -1, false);
        for (float y = 20; y < 320; y += 30)
            for (float x = 20; x < 760; x += 30) {
                SCOPED_TRACE(fmt::format("page {} at {}, {}", page, x, y));
                draw(x, y, false);
                const ImGuiID first = draw(x, y, false);
                EXPECT_EQ(draw(x, y, false), first);
            }
    }
}

TEST_F(DynamicsPanel, ADragOnAKnobMovesIt) {
    const float before = param("thr").param->unmodulated_normalized();
    for (int i = 0; i < 3; ++i) draw(150, 40, false);
    draw(150, 40, true);
    for (int k = 1; k < 6; ++k) draw(150, 40 - 8.0f * k, true);
    draw(150, 0, false);
    EXPECT_GT(param("thr").param->unmodulated_normalized(), before + 0.1f);
}

}  // namespace
}  // namespace keld::test_editor
