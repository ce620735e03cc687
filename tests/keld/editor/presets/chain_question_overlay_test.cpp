#include "keld/editor/presets/chain_question_overlay.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "controls_fixture.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/presets/preset_row.h"
#include "keld/presets/chain_on_preset.h"

namespace keld::test_editor {
namespace {

constexpr float X = 300, Y = 200;

class ChainQuestionOverlay : public ControlsFixture, public ::testing::Test {
  protected:
    ChainQuestionOverlay() {
        ChainOrder order = DEFAULT_ORDER;
        std::swap(order[0], order[1]);
        set_chain_order(*state_, order);
        state_->chain_question = ChainQuestion{"Airy", "your own section order"};
    }
    void draw() { keep_chain_question(ui_, *state_, X, Y); }
    void click(float x, float y) {
        for (const bool down : {false, true, false}) frame({.x = x, .y = y, .down = down}, [&] { draw(); });
    }
    // Where the panel's parts lie after a first frame has laid it out.
    float buttons_y() {
        frame({}, [&] { draw(); });
        float height = 0;
        bool never = false;
        frame({}, [&] { keep_chain_dialog(ui_, X, Y, *state_->chain_question, never, height); });
        return Y + height - 16 - 15;
    }
};

TEST_F(ChainQuestionOverlay, StandardChainResetsAndTheTickStoresTheAnswer) {
    const float by = buttons_y();
    click(X + 20, by - 8 - 20 - 2);  // the tick row, just above the buttons
    EXPECT_TRUE(state_->chain_question_never);
    click(X + 440 - 40, by);
    EXPECT_FALSE(state_->chain_question);
    EXPECT_EQ(current_chain_order(*state_), DEFAULT_ORDER);
    EXPECT_EQ(read_chain_on_preset(), ChainOnPreset::standard);
    EXPECT_EQ(state_->assist_log.back().text,
              "\"Airy\" on the standard chain: standard order, no copies. (I won't ask again; change it in "
              "CHAIN PRESETS.)");
}

TEST_F(ChainQuestionOverlay, EscapeKeepsTheChain) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Escape] = 27;
    frame({}, [&] { draw(); });
    io.KeysDown[27] = true;
    frame({}, [&] { draw(); });
    io.KeysDown[27] = false;
    EXPECT_FALSE(state_->chain_question);
    EXPECT_NE(current_chain_order(*state_), DEFAULT_ORDER);
    EXPECT_EQ(read_chain_on_preset(), ChainOnPreset::ask);  // not ticked: nothing stored
}

TEST_F(ChainQuestionOverlay, NothingIsDrawnWithoutAQuestion) {
    state_->chain_question.reset();
    frame({}, [&] { draw(); });
    EXPECT_EQ(ImGui::FindWindowByName("##keep your chain"), nullptr);
}

TEST_F(ChainQuestionOverlay, PresetRowReportsItsClickAndHintsItsDescription) {
    constexpr ControlRect ROW{10, 10, 300, 60};
    int clicks = 0;
    for (const bool down : {false, true, false})
        frame({.x = 50, .y = 30, .down = down}, [&] {
            clicks += preset_row_button(ui_, ROW, "Airy", "Light and open.", true, *state_) ? 1 : 0;
        });
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(state_->hint, "Airy \u2014 Light and open.");
}

}  // namespace
}  // namespace keld::test_editor
