// The MIDI MAP overlay and its MAPPING BROWSER on headless frames: arming and unlinking controls,
// the link count in the hint, the browser's height, the range swap, removal by key and Escape.
#include "keld/editor/modulation/midi_map_panel.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "controls_fixture.h"
#include "keld/editor/modulation/mapping_browser.h"
#include "keld/plugin/shared_state.h"
#include "page_areas.h"

namespace keld::test_editor {
namespace {

using modulation_areas::WINDOW;
// The two rectangles are only listed as targets; no knob is drawn in them. A's centre is (140,
// 350) and B's is (240, 350), with 20 pixels between the two.
constexpr ControlRect KNOB_A{100, 300, 180, 400}, KNOB_B{200, 300, 280, 400};
// A resting point outside both knobs and above the one-row browser, whose top edge is at 954 - 34
// - 76 = 844.
constexpr float OFF_PANEL_X = 700, OFF_PANEL_Y = 500;
// One row: the browser is 76 high, its bottom 34 above the editor's; row 0 starts 44 below its top.
constexpr float LINK_ROW0_Y = 954 - 34 - 76 + 44 + 10;
// Comes to 344. The row clicks add 150 to it, so they land at x = 494 and, through LINK_ROW0_Y, at
// y = 898.
constexpr float BROWSER_X0 = 620 - 280 + 4;

// The panel learns where the controls are from midi_map_targets alone, so a pair of rectangles
// carrying real parameter indices stands for the whole editor here. Tests write links straight
// into the shared table and read the result back from it.
class MidiMapPanel : public ControlsFixture, public ::testing::Test {
  protected:
    MidiMapPanel() {
        ImGuiIO& io = ImGui::GetIO();
        // An identity map lets the tests index KeysDown by the ImGuiKey value itself; ImGui looks
        // up named keys through KeyMap.
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
        state_->midi_map_on = true;
        // Kept signed to compare directly with the link table's targets and NO_TARGET; the target
        // list takes the same index as unsigned.
        a_ = static_cast<std::int32_t>(param("rsize").index);
        b_ = static_cast<std::int32_t>(param("out").index);
    }
    // One frame as the main frame runs it: the controls listed, then the overlay.
    void draw(const Input& input) {
        frame(input, [this] {
            state_->midi_map_targets = {
                {KNOB_A.x0, KNOB_A.y0, KNOB_A.x1, KNOB_A.y1, static_cast<std::uint32_t>(a_)},
                {KNOB_B.x0, KNOB_B.y0, KNOB_B.x1, KNOB_B.y1, static_cast<std::uint32_t>(b_)}};
            // Cleared before the panel draws, so a hint read after a frame was set by that frame.
            state_->hint.clear();
            midi_map_panel(ui_, *state_, WINDOW, {});
        });
    }
    // Takes three frames: hover, press, release. The right button is set directly in ImGui's IO
    // while the left stays up, and it is cleared before the release frame, so neither button stays
    // held for the next click.
    void click(float x, float y, bool right = false) {
        draw({.x = x, .y = y});
        ImGui::GetIO().MouseDown[1] = right;
        draw({.x = x, .y = y, .down = !right});
        ImGui::GetIO().MouseDown[1] = false;
        draw({.x = x, .y = y});
    }
    // Holds the key for one frame and lets it go in the next, so a second call with the same key
    // counts as a new press. The pointer rests off the panel, so the key is the only input that
    // can act.
    void key(ImGuiKey k) {
        ImGui::GetIO().KeysDown[k] = true;
        draw({.x = OFF_PANEL_X, .y = OFF_PANEL_Y});
        ImGui::GetIO().KeysDown[k] = false;
        draw({.x = OFF_PANEL_X, .y = OFF_PANEL_Y});
    }
    SharedState& shared() { return *state_->shared; }
    std::int32_t a_ = 0, b_ = 0;
};

// No rows and one row both give 76, and the second row adds 22 to make 98. At that rate twenty
// rows would need 76 + 19 * 22 = 494, so the 250 shows the cap. Collapsed, the height is 30 even
// with twenty rows.
TEST(MappingBrowserHeight, CollapsedOrByRows) {
    struct Case {
        std::size_t rows;
        bool open;
        float want;
    };
    for (const Case c : {Case{20, true, 250}, Case{0, true, 76}, Case{1, true, 76}, Case{2, true, 98},
                         Case{20, false, 30}}) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(mapping_browser_height(c.rows, c.open), c.want);
    }
}

TEST_F(MidiMapPanel, AClickArmsAnotherArmsInsteadAndASecondClickDisarms) {
    click(KNOB_A.cx(), KNOB_A.cy());
    EXPECT_EQ(shared().midi_links.learn_target.load(), a_);
    click(KNOB_B.cx(), KNOB_B.cy());
    EXPECT_EQ(shared().midi_links.learn_target.load(), b_) << "only one armed target";
    click(KNOB_B.cx(), KNOB_B.cy());
    EXPECT_EQ(shared().midi_links.learn_target.load(), NO_TARGET);
}

TEST_F(MidiMapPanel, RightClickUnlinksALinkedControlWithAToast) {
    shared().midi_links.target[22] = a_;
    // Read after the link has been written into the table, so the one extra change counted below
    // comes from the click.
    const std::uint32_t changes = midi_map_changes(shared().midi_links);
    click(KNOB_A.cx(), KNOB_A.cy(), true);
    EXPECT_EQ(shared().midi_links.target[22].load(), NO_TARGET);
    EXPECT_EQ(midi_map_changes(shared().midi_links), changes + 1);
    EXPECT_EQ(state_->assist_log.back().text,
              "MIDI CC 22 unlinked from " + param("rsize").param->name() + ".");
}

TEST_F(MidiMapPanel, TheHintCountsLinksWithOneLinkSingular) {
    struct Case {
        std::size_t links;
        const char* want;
    };
    for (const Case c :
         {Case{0, "MIDI MAP (0 links)"}, Case{1, "MIDI MAP (1 link)"}, Case{2, "MIDI MAP (2 links)"}}) {
        SCOPED_TRACE(c.want);
        // Both slots are rewritten in each pass, so no link is left over from the pass before.
        // Both point at the same control, which shows that the hint counts links and not linked
        // controls.
        for (std::size_t s = 0; s < 2; ++s) shared().midi_links.target[40 + s] = s < c.links ? a_ : NO_TARGET;
        draw({.x = OFF_PANEL_X, .y = OFF_PANEL_Y});
        EXPECT_TRUE(state_->hint.starts_with(c.want)) << state_->hint;
    }
}

// A right click on a row swaps the two ends of the range. The first click leaves an inverted
// range, 0.9 to 0.2, which has to be stored as it is and not sorted, or the second click could not
// bring back 0.2 to 0.9.
TEST_F(MidiMapPanel, TwoRightClicksOnARowRestoreItsRange) {
    shared().midi_links.target[22] = a_;
    shared().midi_links.min[22] = 0.2f;
    shared().midi_links.max[22] = 0.9f;
    const float x = BROWSER_X0 + 150;  // over the PARAMETER column
    click(x, LINK_ROW0_Y, true);
    EXPECT_EQ(shared().midi_links.min[22].load(), 0.9f);
    EXPECT_EQ(shared().midi_links.max[22].load(), 0.2f);
    click(x, LINK_ROW0_Y, true);
    EXPECT_EQ(shared().midi_links.min[22].load(), 0.2f);
    EXPECT_EQ(shared().midi_links.max[22].load(), 0.9f);
}

TEST_F(MidiMapPanel, DeleteRemovesTheSelectedLinkUnlessATextIsBeingTyped) {
    shared().midi_links.target[22] = a_;
    shared().midi_links.min[22] = 0.4f;
    // Delete works on the selected row, so the link has to be selected by a click first.
    click(BROWSER_X0 + 150, LINK_ROW0_Y);
    ASSERT_EQ(state_->midi_map_selected, std::optional<std::uint8_t>(22));

    // While a value entry is active, Delete belongs to the text, so the link must survive.
    // Emptying the entry below makes the same key remove it.
    state_->value_entry = ValueEntry{std::string("0.5"), 1234, true};  // typing into a MIN box
    key(ImGuiKey_Delete);
    EXPECT_EQ(shared().midi_links.target[22].load(), a_) << "nothing removed while typing";
    state_->value_entry = ValueEntry{};

    key(ImGuiKey_Delete);
    EXPECT_EQ(shared().midi_links.target[22].load(), NO_TARGET);
    EXPECT_EQ(shared().midi_links.min[22].load(), 0.0f) << "the range is reset";
    EXPECT_FALSE(state_->midi_map_selected.has_value());
    // Removal from the browser leaves the control's name out of the message, unlike the right
    // click on the control itself.
    EXPECT_EQ(state_->assist_log.back().text, "MIDI CC 22 unlinked.");
}

// Closing the overlay also has to disarm the learn target, since that lives in the shared state
// and not in the panel.
TEST_F(MidiMapPanel, EscapeClosesAndCancelsTheArmedLearn) {
    shared().midi_links.learn_target = a_;
    key(ImGuiKey_Escape);
    EXPECT_FALSE(state_->midi_map_on);
    EXPECT_EQ(shared().midi_links.learn_target.load(), NO_TARGET);
}

}  // namespace
}  // namespace keld::test_editor
