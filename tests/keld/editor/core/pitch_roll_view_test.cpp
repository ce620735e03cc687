/*
 * Exercises the visible window of a pitch roll, a start and width in beats plus a centre and half
 * height in semitones, as playback, zoom, wheel, fitting and scrollbars change it. The operations
 * work on a plain struct and keep its limits themselves: 2 to 256 beats wide, start not below 0,
 * pitches inside 24..96. Zooming, vertical wheel scrolling and dragging the vertical bar also set
 * the manual flag.
 */
#include "keld/editor/core/pitch_roll_view.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>

namespace keld {
namespace {

TEST(PitchRollView, FollowMovesOnlyPastNinetyPercent) {
    // The default view is 32 beats from 0, so it holds until 28.8. At 29 the start becomes 29 -
    // 3.2 = 25.8, and at 1 it would be -2.2 and is held at 0.
    PitchRollView v;
    follow_position(v, 28.0);
    EXPECT_EQ(v.start, 0.0f);
    follow_position(v, 29.0);
    EXPECT_FLOAT_EQ(v.start, 25.8f);
    follow_position(v, 20.0);  // before the view: 10 % of the width before it
    EXPECT_FLOAT_EQ(v.start, 16.8f);
    follow_position(v, 1.0);
    EXPECT_EQ(v.start, 0.0f);
}

TEST(PitchRollView, ZoomStaysWithinTwoAnd256Beats) {
    PitchRollView v{.start = 10, .width = 2};
    zoom_in_at(v, 11.0, 60.0f);
    EXPECT_EQ(v.width, 2.0f);
    EXPECT_EQ(v.start, 10.0f);
    EXPECT_TRUE(v.manual);
    // Zooming out keeps the middle beat: 100 + 100 = 200 stays central, and 200 - 128 gives 72.
    v = {.start = 100, .width = 200, .centre = 60, .half = 28};
    zoom_out(v);
    EXPECT_EQ(v.width, 256.0f);
    EXPECT_EQ(v.start, 72.0f);
    EXPECT_EQ(v.half, 30.0f);
    EXPECT_EQ(v.centre, 60.0f);
    v = {.start = 0, .width = 32};
    zoom_in_at(v, 16.0, 95.0f);  // the centre keeps the range inside 24..96
    EXPECT_FLOAT_EQ(v.width, 20.0f);
    EXPECT_FLOAT_EQ(v.start, 6.0f);
    EXPECT_FLOAT_EQ(v.centre + v.half, 96.0f);
}

TEST(PitchRollView, WheelScrollsTimeOnlySidewaysOrWithShift) {
    struct Case {
        WheelInput in;
        bool time;
    };
    // The result tells whether the wheel scrolled time, not whether the view changed: with ctrl it
    // is false although the zoom moves the start. Sideways needs dx to outweigh dy, so equal tiny
    // amounts do not count.
    for (const Case& c :
         {Case{{.dx = 0, .dy = 40}, false}, Case{{.dx = 0, .dy = 40, .shift = true}, true},
          Case{{.dx = -40, .dy = 10}, true}, Case{{.dx = 0, .dy = 40, .ctrl = true}, false},
          Case{{.dx = 0, .dy = 40, .alt = true}, false}, Case{{.dx = 0.05f, .dy = 0.05f}, false}}) {
        PitchRollView v{.start = 50, .width = 32};
        EXPECT_EQ(wheel_view(v, c.in), c.time) << c.in.dx << " " << c.in.dy;
    }
    PitchRollView v{.start = 50, .width = 32, .centre = 60, .half = 7};
    wheel_view(v, {.dy = 40});
    EXPECT_FLOAT_EQ(v.centre, 60.8f);
    EXPECT_TRUE(v.manual);
    // The pivot 66 is the middle of 50..82 and stays there while the width shrinks by 0.88.
    wheel_view(v, {.dy = 40, .ctrl = true, .pivot = 66.0});
    EXPECT_FLOAT_EQ(v.width, 32.0f * 0.88f);
    EXPECT_FLOAT_EQ(v.start, 66.0f - 16.0f * 0.88f);
    wheel_view(v, {.dy = -40000, .ctrl = true, .pivot = 66.0});
    EXPECT_EQ(v.width, 256.0f);
}

TEST(PitchRollView, FitsTheSungNotesOrFallsBack) {
    auto cells = std::make_unique<std::array<std::atomic<float>, 65536>>();
    PitchRollView v;
    // With no pitch in any cell the view falls back to 62 +- 14.
    fit_vertical(v, *cells, view_steps(v));
    EXPECT_EQ(v.centre, 62.0f);
    EXPECT_EQ(v.half, 14.0f);
    (*cells)[100].store(58.0f);
    (*cells)[200].store(61.0f);
    // At 16 steps a beat the view covers steps 0 to 511, so these must not influence the fit.
    for (std::size_t s = 600; s <= 610; ++s) (*cells)[s].store(90.0f);  // beyond the 32 beats in view
    fit_vertical(v, *cells, view_steps(v));
    EXPECT_EQ(v.centre, 60.0f);  // 59.5 rounded
    EXPECT_EQ(v.half, 7.0f);
    // Steps 65,535, 65,519 ... are tested: 607 is the first sung one met.
    EXPECT_EQ(last_voiced_beat(*cells), 607 / 16.0);
}

TEST(PitchRollView, ScrollbarsMoveTheView) {
    PitchRollView v{.start = 0, .width = 32};
    const float content = content_beats(v, 100.0);
    EXPECT_EQ(content, 116.0f);
    EXPECT_FLOAT_EQ(hbar_thumb(v, content, 580).size, 32.0f / 116.0f * 580.0f);
    hbar_drag(v, content, 580, 0.0f, 100.0f);
    // The thumb is 160 of 580 pixels, leaving 420 pixels for the 84 hidden beats: 100 pixels move
    // the view by 20 beats.
    EXPECT_NEAR(v.start, 100.0f * 84.0f / (580.0f - 32.0f / 116.0f * 580.0f), 1e-3);
    hbar_drag(v, content, 580, 0.0f, 1e6f);
    // A long drag is not stopped at the 116 beats of content but at the end of the 4096 beats that
    // the cells cover.
    EXPECT_EQ(v.start, 4096.0f - 32.0f);

    PitchRollView w{.centre = 60, .half = 10};
    vbar_drag(w, 300, 60.0f, -1e6f);
    // The top of the view stops at 96, so with a half height of 10 the centre ends at 86.
    EXPECT_EQ(w.centre, 86.0f);
    EXPECT_TRUE(w.manual);
    EXPECT_EQ(vbar_thumb(w, 300).offset, 0.0f);
}

}  // namespace
}  // namespace keld
