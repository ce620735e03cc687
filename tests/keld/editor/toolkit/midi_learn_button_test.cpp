// The MIDI decoration of parameter controls: listing for the MIDI MAP overlay, the right-click
// that cancels an armed learn or asks for the menu, the armed pulse and the slot tag.
#include "keld/editor/toolkit/midi_learn_button.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "control_test_values.h"
#include "controls_fixture.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/pickers.h"
#include "keld/plugin/shared_state.h"

namespace keld::test_editor {
namespace {

using controls::ACCENT;
// Every control is laid out at the panel's first position (8, 8); this point is inside each.
constexpr float AT_X = 20.0f, AT_Y = 18.0f;

// Holds a table of controls and the gesture the tests run on them. A test draws a control by
// passing its closure to frame() or right_click(), then reads state_ and the shared MIDI links.
// These outlive a frame, so requests, lists and hints are reset by hand before a check that
// depends on them.
class MidiLearnButton : public ControlsFixture, public ::testing::Test {
  protected:
    using Body = std::function<void()>;
    // The name only labels failures; the id finds the parameter whose index the tests expect, so
    // it has to match the one used inside the body.
    struct Control {
        const char* name;
        const char* id;
        Body body;
    };

    // The closures capture this and look the parameter up again on each call, so they may be
    // copied out of the list but must not outlive the fixture.
    std::vector<Control> controls() {
        return {
            {"knob", "rsize", [this] { knob(ui_, *setter_, *state_, param("rsize"), "Size", ACCENT, 1.0f); }},
            {"integer knob", "scale",
             [this] { int_knob(ui_, *setter_, *state_, param("scale"), "", ACCENT, 1.0f); }},
            {"drag value", "out",
             [this] { (void)vertical_drag_value(ui_, *setter_, *state_, param("out"), 80, ACCENT); }},
            {"fader", "rev",
             [this] {
                 vertical_fader(ui_, *setter_, *state_, param("rev"), {8, 8, 40, 120}, ACCENT, "");
             }},
            {"pan bar", "outpan",
             [this] {
                 pan_width_drag(ui_, *setter_, *state_, param("outpan"), {8, 8, 60, 28}, ACCENT, false, 0);
             }},
            {"power switch", "rev_on",
             [this] { (void)power_switch(ui_, *setter_, *state_, param("rev_on")); }},
        };
    }
    // The first frame hovers with the button up, so the second sees a fresh press. The secondary
    // button is set directly in ImGui's IO, beside the Input passed to frame(). The frame count
    // rises once, between press and release.
    void right_click(const Body& body) {
        frame({.x = AT_X, .y = AT_Y}, body);
        ImGui::GetIO().MouseDown[1] = true;
        frame({.x = AT_X, .y = AT_Y}, body);
        ImGui::GetIO().MouseDown[1] = false;
        ++state_->frame_count;
        frame({.x = AT_X, .y = AT_Y}, body);
    }
    SharedState& shared() { return *state_->shared; }
};

TEST_F(MidiLearnButton, RightClickCancelsAnArmedLearnElseAsksForTheMenu) {
    for (const Control& c : controls()) {
        SCOPED_TRACE(c.name);
        const auto index = static_cast<std::int32_t>(param(c.id).index);
        state_->context_menu_request.reset();
        // Armed on the very control that is about to be clicked, so the click has to clear the
        // target and must not also ask for a menu.
        shared().midi_links.learn_target = index;
        right_click(c.body);
        EXPECT_EQ(shared().midi_links.learn_target.load(), NO_TARGET) << "cancelled";
        EXPECT_FALSE(state_->context_menu_request.has_value()) << "and no menu";

        // Any index other than the control's own takes the menu branch. The request must then
        // carry the clicked control's index, not the armed one.
        shared().midi_links.learn_target = index + 1;  // another control is armed
        right_click(c.body);
        ASSERT_TRUE(state_->context_menu_request.has_value());
        EXPECT_EQ(state_->context_menu_request->param_position, static_cast<std::uint64_t>(index));
        EXPECT_EQ(shared().midi_links.learn_target.load(), index + 1) << "the other learn stays armed";
        shared().midi_links.learn_target = NO_TARGET;
    }
}

TEST_F(MidiLearnButton, ListsForTheOverlayOnlyWhileMidiMapIsOpen) {
    for (const Control& c : controls()) {
        SCOPED_TRACE(c.name);
        // Drawing appends to this list and the test's frames do not empty it, so without the clear
        // the previous control's entry would break the count of one.
        state_->midi_map_targets.clear();
        state_->midi_map_on = false;
        frame({}, c.body);
        EXPECT_TRUE(state_->midi_map_targets.empty());
        state_->midi_map_on = true;
        frame({}, c.body);
        ASSERT_EQ(state_->midi_map_targets.size(), 1u);
        const MidiMapTarget& t = state_->midi_map_targets[0];
        EXPECT_EQ(t.param_index, param(c.id).index);
        EXPECT_LE(t.x0, AT_X);
        EXPECT_GE(t.x1, AT_X);
    }
    // The loop leaves midi_map_on true, so an unchanged size here comes from the limit and not
    // from a closed overlay.
    state_->midi_map_targets.assign(LEARNABLE_CONTROLS_MAX, MidiMapTarget{});
    frame({}, controls()[0].body);
    EXPECT_EQ(state_->midi_map_targets.size(), LEARNABLE_CONTROLS_MAX) << "full: not listed";
}

TEST_F(MidiLearnButton, ArmedPulsesWithItsHintAndABoundControlShowsItsSlotInGreen) {
    const Body body = controls()[0].body;
    const auto index = static_cast<std::int32_t>(param("rsize").index);
    frame({}, body);
    // Baseline: the unbound knob draws nothing in this green, so vertices found after the binding
    // belong to the tag.
    EXPECT_EQ(vertices_of(MIDI_LINKED_GREEN), 0);

    // The position in target is the CC number and the value is the parameter index, so this binds
    // CC 74 to the knob.
    shared().midi_links.target[74] = index;
    frame({}, body);
    EXPECT_GT(vertices_of(MIDI_LINKED_GREEN), 0) << "the CC74 tag";

    // Slot 74 stays bound while the learn is armed, so the zero count below shows that arming
    // hides the tag, not that the binding is gone.
    shared().midi_links.learn_target = index;
    state_->hint.clear();
    state_->repaint_within.reset();
    frame({}, body);
    EXPECT_EQ(vertices_of(MIDI_LINKED_GREEN), 0) << "armed shows the pulse, not the tag";
    EXPECT_TRUE(state_->hint.starts_with("MIDI learn: move a knob or fader"));
    EXPECT_TRUE(state_->repaint_within.has_value());
}

}  // namespace
}  // namespace keld::test_editor
