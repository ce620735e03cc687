/*
 * Tests the control that lets a time parameter follow the tempo as a note division instead of
 * milliseconds. Each frame first makes the box's response and then hands it to the control, which
 * returns whether it has drawn the box itself; on false the caller draws the value. The division
 * is stored apart from the parameter, so switching and dragging give undo steps while the
 * parameter's own time stays put. Parameters have to be published for sync before any lookup,
 * which the fixture does once.
 */
#include "keld/editor/toolkit/time_sync_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "control_test_values.h"
#include "controls_fixture.h"
#include "keld/editor/toolkit/time_sync.h"
#include "keld/plugin/editor_setup.h"
#include "keld/plugin/shared_state.h"

namespace keld::test_editor {
namespace {

using controls::ACCENT;
constexpr ControlRect BOX{100, 100, 160, 124};

class TimeSyncControl : public ControlsFixture, public ::testing::Test {
  public:
    // Publishing comes first because the tests look parameters up by their sync index. At 120 BPM
    // a quarter note lasts 500 ms, which the expected times build on.
    TimeSyncControl() {
        publish_time_sync(*state_->instance_params, *state_->shared);
        state_->shared->tempo_sync.display_tempo.store(120.0f);
    }
    // The drag value's part for `id`: its response, then the sync control; what it returned.
    std::function<void()> control(std::string_view id, bool* handled = nullptr) {
        // The id is kept as a view, so its text must outlive the returned function, as the
        // literals passed here do. The box's own id depends on the current area and is therefore
        // made inside the frame. The index is dereferenced unchecked: only parameters that can
        // sync may be passed.
        return [this, id, handled] {
            const ParamRef p = param(id);
            const ControlResponse r =
                control_response(combine_id(area_id(), "box"), BOX, Sense::ClickAndDrag);
            const bool h = time_sync_control(ui_, *state_, p, ACCENT, BOX, r, *time_sync_index(*state_, p));
            if (handled != nullptr) *handled = h;
        };
    }
    std::int32_t division(std::string_view id) const {
        return time_sync_division(*state_, *time_sync_index(*state_, param(id)));
    }
};

TEST_F(TimeSyncControl, RightClickSyncsToTheNearestDivisionAndBack) {
    set("rel", static_cast<float>(param("rel").param->plain_to_normalized(100.0f)));
    bool handled = false;
    frame({.x = 130, .y = 110}, control("rel", &handled));
    EXPECT_FALSE(handled);  // milliseconds: the caller draws
    // One frame with the right button down is the whole click; the frame after it shows the new
    // state.
    ImGui::GetIO().MouseDown[1] = true;
    frame({.x = 130, .y = 110}, control("rel", &handled));
    ImGui::GetIO().MouseDown[1] = false;
    frame({.x = 130, .y = 110}, control("rel"));
    EXPECT_TRUE(handled);
    // From 100 ms this division is 6.25 away, while the next one, "1/16" at 125 ms, is 25 away.
    EXPECT_EQ(division("rel"), 7);  // "1/32D", 93.75 ms
    EXPECT_EQ(undo_steps(), 1u);
    ++state_->frame_count;
    set("mac1", 0.5f);  // a live state unlike the newest step, so the click records one
    ImGui::GetIO().MouseDown[1] = true;
    frame({.x = 130, .y = 110}, control("rel", &handled));
    ImGui::GetIO().MouseDown[1] = false;
    // -1 stands for milliseconds, that is, no division.
    EXPECT_EQ(division("rel"), -1);
    EXPECT_FALSE(handled);
    EXPECT_EQ(undo_steps(), 2u);
    EXPECT_TRUE(host_->gestures.empty());  // the parameter keeps its time
}

TEST_F(TimeSyncControl, ADivisionLongerThanTheMaximumIsHighlighted) {
    set_time_sync(*state_, 0, 14);  // "rpre" (at most 200 ms) on "1/4", 500 ms
    frame({.x = 130, .y = 110}, control("rpre"));
    frame({.x = 130, .y = 110}, control("rpre"));
    // The hint shows the time held at the maximum, 200 ms, not the 500 ms the division would last.
    EXPECT_EQ(state_->hint, "Pre-Delay: 1/4 = 200 ms at 120 BPM · drag to change · right-click for ms");
    EXPECT_GT(vertices_of(current_palette()[HIGHLIGHT]), 0);
    set_time_sync(*state_, 0, 8);  // "1/16", 125 ms
    frame({.x = 130, .y = 110}, control("rpre"));
    // With 125 ms the division fits, so the value goes back to the accent colour.
    EXPECT_EQ(vertices_of(current_palette()[HIGHLIGHT]), 0);
    EXPECT_GT(vertices_of(ACCENT), 0);
}

TEST_F(TimeSyncControl, ADragStepsThroughTheDivisionsAndStopsAtTheEnds) {
    struct Case {
        std::int32_t from;
        float dy;
        std::int32_t to;
    };
    // Dragging 40 points up moves two divisions, 10 to 12. From 19 the same drag stops at 20, the
    // last one, and from 1 the drag down stops at 0.
    for (const Case c : {Case{10, -40, 12}, Case{19, -40, 20}, Case{1, 40, 0}}) {
        SCOPED_TRACE(c.from);
        // Still frames with the pointer far away keep one case's press apart from the next.
        for (int i = 0; i < 30; ++i) frame({.x = 600, .y = 600}, control("rel"));
        set_time_sync(*state_, 12, c.from);
        set("mac1", static_cast<float>(c.from) / 20);  // each drag's step unlike the last
        const auto body = control("rel");
        frame({.x = 130, .y = 110}, body);
        frame({.x = 130, .y = 110, .down = true}, body);
        frame({.x = 130, .y = 110 + c.dy, .down = true}, body);
        frame({.x = 130, .y = 110 + c.dy}, body);
        EXPECT_EQ(division("rel"), c.to);
        ++state_->frame_count;
    }
    EXPECT_EQ(undo_steps(), 3u);
}

TEST_F(TimeSyncControl, ListedForMidiMapWhileItIsOn) {
    set_time_sync(*state_, *time_sync_index(*state_, param("rel")), 7);  // it draws the control
    // The pointer stays off the box in both frames, so being listed depends on the map mode and
    // not on hovering.
    frame({.x = 600, .y = 600}, control("rel"));
    EXPECT_TRUE(state_->midi_map_targets.empty());
    state_->midi_map_on = true;
    frame({.x = 600, .y = 600}, control("rel"));
    ASSERT_EQ(state_->midi_map_targets.size(), 1u);
    EXPECT_EQ(state_->midi_map_targets[0], (MidiMapTarget{100, 100, 160, 124, param("rel").index}));
}

}  // namespace
}  // namespace keld::test_editor
