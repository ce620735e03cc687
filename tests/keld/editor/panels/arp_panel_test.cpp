/*
 * Draws the arp panel into a fixed area, presses at set points and checks what ends up in the
 * parameters, the stored step grid, the undo history and the shared stop flag. Values go in and
 * come out in plain units through the fixture's helpers, while the frames in between call the
 * panel directly. Other checks read the hint or compare how much a frame painted.
 */
#include <gtest/gtest.h>

#include <string>

#include "keld/editor/panels/arp_panel.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

// The panel over X 0, Y 0, R 1000, B 700: the steps card from 238 to 608, 16 steps 57.5 wide.
constexpr ControlRect ARP_AREA{0, 0, 1000, 700};
// Counted from the area's right edge with 1000 written out, so a new ARP_AREA width has to be
// entered here and in the PLAY IN DAW click too.
constexpr float PLAY_X = 1000 - 172, TRANSPORT_Y = 118;
constexpr float ROW2_Y = 70;

class ArpPanel : public UiFixture, public ::testing::Test {
  protected:
    void draw(float x, float y, bool down) {
        frame(x, y, down, [&] { arp_panel(ui_, *setter_, *state_, ARP_AREA); });
    }
    void click_at(float x, float y) {
        draw(x, y, true);
        draw(x, y, false);
    }
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    void set_plain(std::string_view id, float v) {
        set(id, static_cast<float>(param(id).param->plain_to_normalized(v)));
    }
};

TEST_F(ArpPanel, PlayStartsTheArpHereAndStopSetsOnlyTheStopFlag) {
    set_plain("arp_on", 0.0f);
    set_plain("arpfree", 0.0f);
    state_->shared->arp_stopped.store(1);
    click_at(PLAY_X, TRANSPORT_Y);
    EXPECT_EQ(plain("arpfree"), 1.0f);
    EXPECT_EQ(plain("arp_on"), 1.0f);
    EXPECT_EQ(state_->shared->arp_stopped.load(), 0);

    // Emptied so that the check below sees STOP's gestures alone. There must be none: the same
    // button now sets the shared flag and leaves both parameters as they are.
    host_->gestures.clear();
    click_at(PLAY_X, TRANSPORT_Y);
    EXPECT_EQ(state_->shared->arp_stopped.load(), 1);
    EXPECT_TRUE(host_->gestures.empty());
    EXPECT_EQ(plain("arpfree"), 1.0f);
    EXPECT_EQ(plain("arp_on"), 1.0f);

    click_at(1000 - 62, TRANSPORT_Y);  // PLAY IN DAW
    EXPECT_EQ(plain("arpfree"), 0.0f);
    EXPECT_EQ(state_->shared->arp_stopped.load(), 0);
}

TEST_F(ArpPanel, SecondNotesRowFollowsTheSourceInTheSameFrame) {
    struct Case {
        float source;
        std::string_view hint_start;
    };
    for (const Case& c :
         {Case{0, "AUTO CHORD:"}, Case{1, "The chord's root note \u00b7"}, Case{3, "VOICE CHORDS:"}}) {
        SCOPED_TRACE(c.source);
        set_plain("arpsrc", c.source);
        // A single frame per source, so the row has to take the new value in the very frame that
        // draws it.
        draw(20, ROW2_Y, false);
        EXPECT_TRUE(state_->hint.starts_with(c.hint_start)) << state_->hint;
    }
}

TEST_F(ArpPanel, AGridClickIsOneWriteAndOneUndoStepAndAStillFrameNone) {
    set_plain("arpsn", 16.0f);
    const bool before = (*state_->params->fields.arp_grid.read())[2].on;
    const std::size_t steps = state_->history.steps.size();
    // The test advances this count by hand: the press and the release share one value, and the
    // still frame gets the next.
    ++state_->frame_count;
    click_at(210, 279);  // step 3's ON cell
    EXPECT_NE((*state_->params->fields.arp_grid.read())[2].on, before);
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
    const auto generation = state_->params->fields.arp_grid.generation();
    ++state_->frame_count;
    draw(500, 650, false);
    EXPECT_EQ(state_->params->fields.arp_grid.generation(), generation);
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
}

// The status line and the latency note need more than 580 points; the GUARD value only shows
// for the Adaptive direction ("Wanderer" has as many letters, so only GUARD adds shapes).
TEST_F(ArpPanel, StatusLineNeedsTheWidthAndGuardTheAdaptiveDirection) {
    const auto painted = [&](float width) {
        // The pointer stays outside the panel, so no hover adds to the amounts compared.
        return frame(-10, -10, false, [&] { arp_panel(ui_, *setter_, *state_, {0, 0, width, 700}); });
    };
    EXPECT_GT(painted(581) - painted(580), 200);

    const auto painted_dir = [&](float dir) {
        set_plain("arpdir", dir);
        return frame(-10, -10, false, [&] { arp_panel(ui_, *setter_, *state_, ARP_AREA); });
    };
    EXPECT_GT(painted_dir(13), painted_dir(12));
}

}  // namespace
}  // namespace keld::test_editor
