#include "keld/editor/toolkit/sync_knob.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "control_test_values.h"
#include "controls_fixture.h"
#include "keld/editor/toolkit/knob.h"

namespace keld::test_editor {
namespace {

using controls::ACCENT;
using controls::AWAY;
using controls::FACE_X;
using controls::FACE_Y;
// A scale-1 cell at the panel's first layout position (8, 8): the pill under the 104-point knob.
constexpr float PILL_X = 49.0f, PILL_Y = 122.0f;

class SyncKnob : public ControlsFixture, public ::testing::Test {
  protected:
    std::function<void()> cell() {
        return [this] {
            sync_knob(ui_, *setter_, *state_, param("apsync"), param("apr"), param("apdiv"), "Pan Rate",
                      ACCENT, 1.0f);
        };
    }
    // One editor frame: an undo step per frame at most.
    void step(const Input& input) {
        frame(input, cell());
        ++state_->frame_count;
    }
    void idle(int frames = 30) {
        for (int i = 0; i < frames; ++i) step({.x = AWAY, .y = AWAY});
    }
    void click(float x, float y) {
        idle();
        step({.x = x, .y = y});
        step({.x = x, .y = y, .down = true});
        step({.x = x, .y = y});
    }
    // Press on the face, move up by 60 points over three frames, release.
    void drag_face_up() {
        idle();
        step({.x = FACE_X, .y = FACE_Y});
        step({.x = FACE_X, .y = FACE_Y, .down = true});
        for (int k = 1; k <= 3; ++k) step({.x = FACE_X, .y = FACE_Y - 20.0f * k, .down = true});
        step({.x = FACE_X, .y = FACE_Y - 60.0f});
    }
    float norm(std::string_view id) const { return param(id).param->unmodulated_normalized(); }
};

// The knob follows the switch: free, a drag moves the rate in Hz; synced, the same drag steps
// the note division and leaves the rate alone. Each pill click is one undo step and one gesture.
TEST_F(SyncKnob, PillSwitchesTheKnobBetweenRateAndDivision) {
    const float div0 = norm("apdiv");
    const float rate0 = norm("apr");
    ASSERT_LT(norm("apsync"), 0.5f);

    drag_face_up();
    const float rate1 = norm("apr");
    EXPECT_GT(rate1, rate0) << "free: the drag turns the rate";
    EXPECT_EQ(norm("apdiv"), div0);

    const std::size_t steps = undo_steps();
    host_->gestures.clear();
    click(PILL_X, PILL_Y);
    const std::uint32_t sync_index = param("apsync").index;
    EXPECT_EQ(host_->gestures, (std::vector<Gesture>{{Gesture::Begin, sync_index, 0.0f},
                                                     {Gesture::Set, sync_index, 1.0f},
                                                     {Gesture::End, sync_index, 0.0f}}));
    EXPECT_EQ(undo_steps(), steps + 1);

    drag_face_up();
    EXPECT_GT(norm("apdiv"), div0) << "synced: the drag steps the division";
    EXPECT_EQ(norm("apr"), rate1);

    click(PILL_X, PILL_Y);
    EXPECT_LT(norm("apsync"), 0.5f);
    EXPECT_EQ(undo_steps(), steps + 3);  // the pill, the division drag, the pill
}

TEST_F(SyncKnob, PillHintNamesTheState) {
    const std::string usage = " · click to switch between free Hz and tempo sync (1/4, 1/8D, 1 bar...)";
    for (const bool synced : {false, true}) {
        set("apsync", synced ? 1.0f : 0.0f);
        idle(2);
        state_->hint.clear();
        step({.x = PILL_X, .y = PILL_Y});
        step({.x = PILL_X, .y = PILL_Y});
        EXPECT_EQ(state_->hint,
                  std::string("Pan Rate: ") + (synced ? "synced to tempo" : "free rate") + usage);
    }
}

TEST_F(SyncKnob, DragMemoryIsNoneUntilStored) {
    frame({}, [] {
        EXPECT_EQ(knob_drag_memory(1234), std::nullopt);
        toolkit_memory().SetFloat(combine_id(1234, "sacc"), 0.25f);
        EXPECT_EQ(knob_drag_memory(1234), 0.25f);
        EXPECT_EQ(knob_drag_memory(1235), std::nullopt);
    });
}

}  // namespace
}  // namespace keld::test_editor
