/*
 * Clicks two chain buttons through simulated mouse frames, then checks the stored answer, the hint
 * and the assist log.
 */
#include "keld/editor/presets/chain_buttons.h"

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "keld/editor/core/editor_state.h"
#include "keld/presets/chain_on_preset.h"

namespace keld::test_editor {
namespace {

class ChainButtons : public ControlsFixture, public ::testing::Test {
  protected:
    // A press and a release over the button, with the hover frame before them.
    template <class Draw>
    void click(Draw draw) {
        const auto body = [&] { draw(ui_, *state_, ControlRect{100, 100, 260, 126}); };
        frame({.x = 150, .y = 110}, body);
        frame({.x = 150, .y = 110, .down = true}, body);
        frame({.x = 150, .y = 110}, body);
    }
};

TEST_F(ChainButtons, PresetsButtonCyclesTheStoredAnswerAndTheQuestionButtonConfirms) {
    // The loop relies on ask as the starting answer: the first click moves on to keep, and the
    // third comes back to ask.
    for (const ChainOnPreset want : {ChainOnPreset::keep, ChainOnPreset::standard, ChainOnPreset::ask}) {
        click(chain_on_preset_button);
        EXPECT_EQ(read_chain_on_preset(), want);
    }
    EXPECT_EQ(state_->hint.substr(0, 21), "When you load a prese");
    EXPECT_EQ(state_->assist_log.size(), 1u);  // no message from the PRESETS button

    // The stored answer is ask again here, so keep can only come from this one click, which also
    // adds a message.
    click(chain_question_button);
    EXPECT_EQ(read_chain_on_preset(), ChainOnPreset::keep);
    EXPECT_EQ(state_->assist_log.back().text,
              "OK, I'll keep your chain when you load presets (no question).");
}

}  // namespace
}  // namespace keld::test_editor
