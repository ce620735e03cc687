#include "keld/editor/toolkit/button_learn_popup.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "controls_fixture.h"
#include "keld/plugin/shared_state.h"

namespace keld::test_editor {
namespace {

constexpr std::uint32_t LEARN_ID = 0x1000000 + 4242;
constexpr float REQUEST_X = 300.0f, REQUEST_Y = 200.0f;
// The popup's top-left is 4 points right of and below the pointer of the request; row i spans 24
// points from 32 + 24 i below its top.
constexpr float ROW_X = REQUEST_X + 4.0f + 40.0f;
constexpr float row_y(int i) {
    return REQUEST_Y + 4.0f + 32.0f + 24.0f * static_cast<float>(i) + 12.0f;
}

class ButtonLearnPopup : public ControlsFixture, public ::testing::Test {
  protected:
    ButtonLearnPopup() {
        ImGuiIO& io = ImGui::GetIO();
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
    }
    void request() {
        state_->learn_request = LearnRequest{"Tap", REQUEST_X, REQUEST_Y, state_->frame_count, LEARN_ID};
    }
    void draw(const Input& input) {
        frame(input, [this] { button_learn_popup(ui_, *state_); });
        ++state_->frame_count;
    }
    void click(float x, float y) {
        draw({.x = x, .y = y});
        draw({.x = x, .y = y, .down = true});
        draw({.x = x, .y = y});
    }
    SharedState& shared() { return *state_->shared; }
};

TEST_F(ButtonLearnPopup, LearnArmsThenCancelDisarmsAndEachClickCloses) {
    request();
    click(ROW_X, row_y(0));
    EXPECT_EQ(shared().midi_links.learn_target.load(), static_cast<std::int32_t>(LEARN_ID));
    EXPECT_FALSE(state_->learn_request.has_value());

    request();  // opened again: the first row now cancels
    click(ROW_X, row_y(0));
    EXPECT_EQ(shared().midi_links.learn_target.load(), NO_TARGET);
    EXPECT_FALSE(state_->learn_request.has_value());
}

// Bound twice: only the lowest slot is shown and cleared, then the map counter moves.
TEST_F(ButtonLearnPopup, ClearUnlinksTheLowestSlot) {
    shared().midi_links.target[188].store(static_cast<std::int32_t>(LEARN_ID));
    shared().midi_links.target[200].store(static_cast<std::int32_t>(LEARN_ID));
    const std::uint32_t generation = shared().midi_links.generation.load();
    request();
    click(ROW_X, row_y(1));
    EXPECT_EQ(shared().midi_links.target[188].load(), NO_TARGET);
    EXPECT_EQ(shared().midi_links.target[200].load(), static_cast<std::int32_t>(LEARN_ID));
    EXPECT_EQ(shared().midi_links.generation.load(), generation + 1);
    EXPECT_FALSE(state_->learn_request.has_value());
}

TEST_F(ButtonLearnPopup, DisabledRowsExplainButDoNothing) {
    request();
    const std::uint32_t generation = shared().midi_links.generation.load();
    click(ROW_X, row_y(1));  // not bound: "Clear MIDI" is disabled
    click(ROW_X, row_y(2));  // a button can't be modulated
    EXPECT_TRUE(state_->learn_request.has_value());
    EXPECT_EQ(shared().midi_links.generation.load(), generation);
    EXPECT_EQ(
        state_->hint,
        "This button does something once (it is not a setting), so there is nothing for an LFO to move. "
        "Settings switches and knobs can be modulated.");
}

TEST_F(ButtonLearnPopup, OutsidePressClosesFromTheNextFrameAndEscapeCloses) {
    request();
    draw({.x = 20, .y = 20, .down = true});  // the press that asked for it
    EXPECT_TRUE(state_->learn_request.has_value());
    draw({.x = 20, .y = 20});
    draw({.x = 20, .y = 20, .down = true});
    EXPECT_FALSE(state_->learn_request.has_value());

    request();
    ImGui::GetIO().KeysDown[ImGuiKey_Escape] = true;
    draw({.x = 20, .y = 20});
    ImGui::GetIO().KeysDown[ImGuiKey_Escape] = false;
    EXPECT_FALSE(state_->learn_request.has_value());
}

}  // namespace
}  // namespace keld::test_editor
