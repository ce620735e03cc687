/*
 * Shows the question about keeping the chain and answers it by mouse and by Escape. Every answer
 * closes the question, and the tick decides whether it is also stored for later presets. The
 * fixture starts with a changed section order and an open question, so the order afterwards tells
 * which answer was taken. One more test covers the preset row button, which needs no question.
 */
#include "keld/editor/presets/chain_question_overlay.h"

#include <gtest/gtest.h>

#include <array>

#include <imgui_internal.h>

#include "controls_fixture.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/presets/preset_row.h"
#include "keld/presets/chain_on_preset.h"

namespace keld::test_editor {
namespace {

// The panel is centred on (CX, CY): 440 x 196 from (300, 200) to (740, 396).
constexpr float CX = 520, CY = 298;
// Half of 440 x 196 taken from the centre: 520 - 220 = 300 and 298 + 98 = 396.
constexpr float LEFT = 300, BOTTOM = 396;
constexpr float TICK_Y = BOTTOM - 74 + 11;     // the middle of the "never" row
constexpr float BUTTONS_Y = BOTTOM - 42 + 15;  // the middle of the buttons

class ChainQuestionOverlay : public ControlsFixture, public ::testing::Test {
  protected:
    ChainQuestionOverlay() {
        ChainOrder order = DEFAULT_ORDER;
        // The order must differ from the default, or keeping and resetting would look the same.
        std::swap(order[0], order[1]);
        set_chain_order(*state_, order);
        state_->chain_question = ChainQuestion{"Airy", "your own section order"};
    }
    void draw() { keep_chain_question(ui_, *state_, CX, CY); }
    void click(float x, float y) {
        // A click is hover, press and release, one frame each.
        for (const bool down : {false, true, false}) frame({.x = x, .y = y, .down = down}, [&] { draw(); });
    }
};

TEST_F(ChainQuestionOverlay, TheRowFlipsTheTickAndOnlyTheButtonsAnswer) {
    struct Case {
        std::string_view what;
        float x, y;
        bool never;     // the tick afterwards
        bool answered;  // the question closed
    };
    // The cases share one panel and run in this order, so each tick is the result of all clicks so
    // far. The row's right end lies between 195 and 205 points from its left. The case that
    // answers has to be last, since it closes the question.
    const std::array cases{
        Case{"the box", LEFT + 16 + 8, TICK_Y, true, false},
        Case{"the box again", LEFT + 16 + 8, TICK_Y, false, false},
        Case{"the caption, far end of the row", LEFT + 16 + 195, TICK_Y, true, false},
        Case{"right of the row", LEFT + 16 + 205, TICK_Y, true, false},
        Case{"the middle, between the buttons", LEFT + 220, BUTTONS_Y, true, false},
        Case{"KEEP MY CHAIN", LEFT + 16 + 190, BUTTONS_Y, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        click(c.x, c.y);
        EXPECT_EQ(state_->chain_question_never, c.never);
        EXPECT_EQ(!state_->chain_question, c.answered);
    }
    EXPECT_NE(current_chain_order(*state_), DEFAULT_ORDER);
    // The tick was on when the button was pressed, so the answer is stored as well.
    EXPECT_EQ(read_chain_on_preset(), ChainOnPreset::keep);
}

TEST_F(ChainQuestionOverlay, StandardChainResetsAndTheTickStoresTheAnswer) {
    // The tick alone only sets the flag; the answer is stored when the button is pressed.
    click(LEFT + 20, TICK_Y);
    EXPECT_TRUE(state_->chain_question_never);
    click(LEFT + 440 - 20, BUTTONS_Y);
    EXPECT_FALSE(state_->chain_question);
    EXPECT_EQ(current_chain_order(*state_), DEFAULT_ORDER);
    EXPECT_EQ(read_chain_on_preset(), ChainOnPreset::standard);
    EXPECT_EQ(state_->assist_log.back().text,
              "\"Airy\" on the standard chain: standard order, no copies. (I won't ask again; change it in "
              "CHAIN PRESETS.)");
}

TEST_F(ChainQuestionOverlay, AnEmptyPresetNameKeepsItsQuotationMarks) {
    // The text is built directly, without drawing a frame.
    EXPECT_TRUE(
        keep_chain_text({"", "2 section copies"}).starts_with("\"\" is made for the standard vocal chain."));
}

TEST_F(ChainQuestionOverlay, EscapeKeepsTheChain) {
    ImGuiIO& io = ImGui::GetIO();
    // ImGui finds Escape through this map, so the index chosen here has to match the one set in
    // KeysDown.
    io.KeyMap[ImGuiKey_Escape] = 27;
    // One frame with the key up comes first, so that the next one sees a fresh press.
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
    // ImGui remembers a window once it has been submitted, so a null result means the overlay did
    // not even begin one. The lookup needs the internal header.
    EXPECT_EQ(ImGui::FindWindowByName("##keep your chain"), nullptr);
}

TEST_F(ChainQuestionOverlay, PresetRowReportsItsClickAndHintsItsDescription) {
    constexpr ControlRect ROW{10, 10, 300, 60};
    int clicks = 0;
    for (const bool down : {false, true, false})
        frame({.x = 50, .y = 30, .down = down}, [&] {
            // Adding up all three frames catches a click that is reported twice, for example on
            // both press and release.
            clicks += preset_row_button(ui_, ROW, "Airy", "Light and open.", true, *state_) ? 1 : 0;
        });
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(state_->hint, "Airy \u2014 Light and open.");
}

}  // namespace
}  // namespace keld::test_editor
