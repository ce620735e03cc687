// The MACROS block, the MACROS page and the linking bar on headless frames: padding writes
// nothing while an edit writes all eight, LINK A CONTROL and its second press, a grabbed knob
// joining the macro, a macro knob ignored while linking, Escape and CANCEL, EDIT, the macro
// knob's gestures.
#include "keld/editor/modulation/macro_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls_fixture.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/modulation/macro_linking_bar.h"
#include "keld/editor/panels/macros_header.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/params/default_macros.h"
#include "page_areas.h"

namespace keld::test_editor {
namespace {

using modulation_areas::AWAY_X;
using modulation_areas::AWAY_Y;
using modulation_areas::PAGE;
using modulation_areas::WINDOW;
constexpr ControlRect BLOCK{10, 200, 150, 458};  // the MACROS block as the INPUT panel places it
// Cell 0's contents start at (226, 60); LINK A CONTROL sits under the name field.
constexpr float CELL_W = (1040 - 66) / 4.0f;
constexpr float LINK_Y = 60 + 19 + 4 + 13;

class Macros : public ControlsFixture, public ::testing::Test {
  protected:
    Macros() {
        ImGuiIO& io = ImGui::GetIO();
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
        std::vector<MacroDef> five = default_macros();
        five.resize(5);
        *fields().macros.write() = five;
    }
    PersistedFields& fields() { return state_->params->fields; }
    std::vector<MacroDef> stored() { return *fields().macros.read(); }

    // One frame as the main frame draws it: the page when open, the block, a plain knob, the bar.
    void draw(const Input& input) {
        frame(input, [this] {
            state_->hint.clear();
            if (state_->macros_open) macro_editor(ui_, *state_, PAGE);
            ImGui::SetCursorScreenPos(ImVec2(1000, 760));
            knob(ui_, *setter_, *state_, param("rsize"), "SIZE", Rgba{255, 0, 0, 255}, 1.0f);
            macros_header(ui_, *setter_, *state_, BLOCK);
            macro_assign_overlay(ui_, *state_, WINDOW);
        });
    }
    void click(float x, float y) {
        draw({.x = x, .y = y});
        draw({.x = x, .y = y, .down = true});
        draw({.x = x, .y = y});
    }
    void key(ImGuiKey k) {
        ImGui::GetIO().KeysDown[k] = true;
        draw({.x = AWAY_X, .y = AWAY_Y});
        ImGui::GetIO().KeysDown[k] = false;
        draw({.x = AWAY_X, .y = AWAY_Y});
    }
    static float link_x(std::size_t i) { return 226 + static_cast<float>(i) * (CELL_W + 10) + 20; }
};

TEST_F(Macros, PaddingWritesNothingAnEditWritesAllEight) {
    state_->macros_open = true;
    const std::uint64_t generation = fields().macros.generation();
    draw({.x = AWAY_X, .y = AWAY_Y});
    draw({.x = AWAY_X, .y = AWAY_Y});
    EXPECT_EQ(fields().macros.generation(), generation);
    EXPECT_EQ(stored().size(), 5u);

    click(link_x(0), 68);  // into SPACE's name field
    ImGui::GetIO().AddInputCharacter('!');
    draw({.x = link_x(0), .y = 68});
    ASSERT_EQ(stored().size(), 8u);
    EXPECT_NE(stored()[0].name.find('!'), std::string::npos) << stored()[0].name;
    EXPECT_EQ(stored()[5].name, "MACRO 6");
    EXPECT_EQ(stored()[4].targets.size(), 3u) << "WIDTH keeps its targets";
}

TEST_F(Macros, LinkClosesThePageAGrabbedKnobJoinsAndTheSecondPressStops) {
    state_->macros_open = true;
    click(link_x(1), LINK_Y);
    EXPECT_EQ(state_->linking_macro, 1);
    EXPECT_FALSE(state_->macros_open);

    set("rsize", 0.2f);
    click(1040, 800);  // the plain knob
    EXPECT_FALSE(state_->linking_macro);
    EXPECT_TRUE(state_->macros_open);
    ASSERT_EQ(stored()[1].targets.size(), 5u);
    EXPECT_EQ(stored()[1].targets.back().id, "rsize");

    // Linking again, reopened with EDIT: its own LINKING button ends it and the page stays.
    state_->linking_macro = 2;
    draw({.x = AWAY_X, .y = AWAY_Y});
    click(link_x(2), LINK_Y);
    EXPECT_FALSE(state_->linking_macro);
    EXPECT_TRUE(state_->macros_open);
}

TEST_F(Macros, WhileLinkingAMacroKnobDoesNothingEscapeAndCancelEndIt) {
    state_->linking_macro = 0;
    click(BLOCK.x0 + 35, BLOCK.y0 + 18 + 20);  // MACRO 1's knob
    EXPECT_EQ(state_->linking_macro, 0);
    EXPECT_EQ(stored()[0].targets.size(), 4u);

    key(ImGuiKey_Escape);
    EXPECT_FALSE(state_->linking_macro);
    EXPECT_TRUE(state_->macros_open);

    state_->macros_open = false;
    state_->linking_macro = 3;
    click(WINDOW.x1 - 20 - 50, WINDOW.y1 - 27);  // CANCEL
    EXPECT_FALSE(state_->linking_macro);
    EXPECT_TRUE(state_->macros_open);
}

TEST_F(Macros, EditTogglesThePageAndTheKnobDragsAndResets) {
    state_->settings_open = true;
    click(BLOCK.x1 - 15, BLOCK.y0 + 7);
    EXPECT_TRUE(state_->macros_open);
    EXPECT_FALSE(state_->settings_open);
    click(BLOCK.x1 - 15, BLOCK.y0 + 7);
    EXPECT_FALSE(state_->macros_open);

    const float cx = BLOCK.x0 + 35, cy = BLOCK.y0 + 18 + 20;
    draw({.x = cx, .y = cy});
    draw({.x = cx, .y = cy, .down = true});
    for (int k = 1; k <= 10; ++k) draw({.x = cx, .y = cy - 5.0f * static_cast<float>(k), .down = true});
    draw({.x = cx, .y = cy - 50, .down = false});
    EXPECT_NEAR(param("mac1").param->unmodulated_normalized(), 0.3f, 0.02f);
    ASSERT_FALSE(host_->gestures.empty());
    EXPECT_EQ(host_->gestures.front().kind, Gesture::Begin);
    EXPECT_EQ(host_->gestures.back().kind, Gesture::End);
    EXPECT_EQ(undo_steps(), 0u) << "macro knobs record no undo step";
}

}  // namespace
}  // namespace keld::test_editor
