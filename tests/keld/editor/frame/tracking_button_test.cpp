/*
 * Checks the tracking button in two ways: its delay, caption and hint functions are called
 * directly on a table of values, then a simulated click runs through whole frames. The click test
 * feeds both delays through the shared state and reads back the hint, the host's gesture log and
 * the undo count.
 */
#include "keld/editor/frame/tracking_button.h"

#include <gtest/gtest.h>

#include <array>

#include <fmt/format.h>

#include "controls_fixture.h"
#include "keld/editor/core/param_change.h"

namespace keld::test_editor {
namespace {

constexpr ControlRect RECT{200, 40, 324, 70};
constexpr Input OVER{.x = 260, .y = 55};

class TrackingButton : public ControlsFixture, public ::testing::Test {
  protected:
    void draw(const Input& input) {
        frame(input, [&] { tracking_button(ui_, *setter_, *state_, RECT); });
    }
};

TEST_F(TrackingButton, CaptionAndHintShowTheDelayHeard) {
    struct Case {
        bool on;
        float tracking_ms, reported_ms;
        std::string_view caption, in_hint;
    };
    // Captions are not plainly rounded: 12.6 gives 13, but 0.9 gives 0 while the hint keeps 0.9. A
    // negative tracking delay falls back to the reported 21.0.
    constexpr std::array cases{
        Case{true, 0.9f, 21.0f, "TRACKING \u00b7 0 ms", "about 0.9 ms"},
        Case{true, 12.6f, 21.0f, "TRACKING \u00b7 13 ms", "about 12.6 ms"},
        Case{true, -1.0f, 21.0f, "TRACKING \u00b7 21 ms", "about 21.0 ms"},  // no tracking value yet
        Case{false, 3.0f, 21.4f, "TRACKING", "Now in mixing quality (21 ms,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("on {} tracking {} reported {}", c.on, c.tracking_ms, c.reported_ms));
        const float shown = tracking_shown_delay(c.on, c.tracking_ms, c.reported_ms);
        EXPECT_EQ(tracking_caption(c.on, shown), c.caption);
        EXPECT_NE(tracking_hint(c.on, shown, c.reported_ms).find(c.in_hint), std::string::npos);
    }
}

TEST_F(TrackingButton, ClickFlipsTrackInOneGestureWithoutUndoStep) {
    state_->shared->tuner_delay.store(12.6f);
    state_->shared->latency_ms.store(40.0f);
    // The first frame only makes the window the pointer is over; the second can fill the hint.
    draw(OVER);
    draw(OVER);
    EXPECT_NE(state_->hint.find("(40 ms, your DAW"), std::string::npos);
    const ParamRef track = param("track");
    draw({.x = OVER.x, .y = OVER.y, .down = true});
    draw(OVER);
    // The whole log is compared, so an extra or repeated Set fails too.
    EXPECT_EQ(host_->gestures, (std::vector<Gesture>{{Gesture::Begin, track.index, 0},
                                                     {Gesture::Set, track.index, 1.0f},
                                                     {Gesture::End, track.index, 0}}));
    EXPECT_EQ(undo_steps(), 0u);
    // Redrawn with the parameter on, the hint switches from the reported 40 ms to the 12.6 ms
    // tracking delay.
    draw(OVER);
    EXPECT_NE(state_->hint.find("about 12.6 ms"), std::string::npos);
}

}  // namespace
}  // namespace keld::test_editor
