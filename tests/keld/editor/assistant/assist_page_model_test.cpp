/*
 * Checks the arithmetic behind the assistant page, with no drawing involved. The layout tests give
 * a page rectangle and two flags and compare the rectangles that come back; the scroll tests do
 * the same for the log's thumb and its dragging, and a further test covers the coach buttons'
 * captions. The last test uses a real editor state, driven by typed requests, to check that a
 * coaching step changes the selected tab once and then leaves it alone.
 */
#include "keld/editor/assistant/assist_page_model.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "assist_fixture.h"
#include "keld/assistant/coach_steps.h"

namespace keld::test_editor {
namespace {

constexpr ControlRect PAGE{100, 50, 1300, 750};

TEST(AssistPageLayout, ChipsFitWholeLeftOfTheRightColumn) {
    // "what can you do?" is 16 bytes: 128.8 wide; the next starts 6 further right.
    const float first = 6.8f * 16 + 20, second = 6.8f * 19 + 20;
    struct Case {
        float right;  // the page's right edge
        std::size_t shown;
    };
    // The chips start 16 in from the left edge and must end 280 short of the right one. One chip
    // needs a right edge of 100 + 16 + 128.8 + 280 = 524.8, two need 6 + 149.2 more, 680. Each
    // limit is tried just below and just above, as a chip that doesn't fit whole is dropped and
    // not cut.
    for (const Case c : {Case{100 + 16 + first + 280 - 0.1f, 0}, Case{100 + 16 + first + 280 + 0.01f, 1},
                         Case{100 + 16 + first + 6 + second + 280 - 0.1f, 1},
                         Case{100 + 16 + first + 6 + second + 280 + 0.01f, 2}, Case{2400, 7}}) {
        SCOPED_TRACE(c.right);
        const AssistPageLayout l = assist_page_layout({100, 50, c.right, 750}, false, false);
        ASSERT_EQ(l.chips.size(), c.shown);
        for (const ControlRect& chip : l.chips) {
            EXPECT_LE(chip.x1, c.right - 280);
            EXPECT_EQ(chip.y0, 750 - 42);
            EXPECT_EQ(chip.y1, 750 - 22);
        }
        // Only in this case is the second chip's place checked: it starts 6 after the end of the
        // first.
        if (c.shown == 2) {
            EXPECT_FLOAT_EQ(l.chips[1].x0, 100 + 16 + first + 6);
        }
    }
}

TEST(AssistPageLayout, FixItMovesTheCoachCardAndLastChangesNeedsSixtyPoints) {
    // The fix button takes 224 to 264 and moves the coach card down by 50, from 224 to 274.
    // Coaching makes that card 196 high in place of 92. With its bottom at 470 the next card would
    // start at 480: a page bottom of 556 leaves 556 - 16 - 480 = 60, which is not enough, while
    // 556.5 leaves 60.5 and the card appears.
    struct Case {
        bool fixes, coaching;
        float bottom;
        float coach_top, coach_bottom;
        bool last_changes;
    };
    // The column starts at T + 52 = 102.
    for (const Case c : {
             Case{false, false, 750, 224, 316, true},
             Case{true, false, 750, 274, 366, true},
             Case{true, true, 750, 274, 470, true},
             // B - 16 - (coach bottom + 10) must exceed 60
             Case{true, true, 470 + 16 + 70, 274, 470, false},
             Case{true, true, 470 + 16 + 70.5f, 274, 470, true},
             Case{true, true, 470 + 16 + 59, 274, 470, false},
         }) {
        SCOPED_TRACE(fmt::format("fixes {} coaching {} bottom {}", c.fixes, c.coaching, c.bottom));
        const AssistPageLayout l = assist_page_layout({100, 50, 1300, c.bottom}, c.fixes, c.coaching);
        EXPECT_EQ(l.fix_it.has_value(), c.fixes);
        if (c.fixes) {
            EXPECT_EQ(*l.fix_it, (ControlRect{1034, 224, 1284, 264}));
        }
        EXPECT_EQ(l.coach.card.y0, c.coach_top);
        EXPECT_EQ(l.coach.card.y1, c.coach_bottom);
        EXPECT_EQ(l.last_changes.has_value(), c.last_changes);
        // The undo button lies inside the last-changes card, so the two are there or missing
        // together.
        EXPECT_EQ(l.undo.has_value(), c.last_changes);
        if (c.last_changes) {
            EXPECT_EQ(l.last_changes->y0, c.coach_bottom + 10);
            EXPECT_EQ(*l.undo, (ControlRect{1046, c.bottom - 54, 1272, c.bottom - 26}));
        }
    }
    // Coaching without a fix puts the coach card back at 224. Its two buttons share the width
    // inside the card: 110 each with 6 between them, from 1046 to 1272.
    const AssistPageLayout l = assist_page_layout(PAGE, false, true);
    EXPECT_EQ(l.listen_card, (ControlRect{1034, 102, 1284, 214}));
    EXPECT_EQ(l.action_row, (ControlRect{1046, 168, 1272, 198}));
    EXPECT_EQ(l.coach.back, (ControlRect{1046, 346, 1156, 374}));
    EXPECT_EQ(l.coach.next, (ControlRect{1162, 346, 1272, 374}));
    EXPECT_EQ(l.text_area, (ControlRect{128, 112, 1008, 650}));
    EXPECT_EQ(l.track, (ControlRect{1012, 108, 1017, 654}));
}

TEST(AssistLogScroll, LimitsThumbAndDrag) {
    // Content shorter than the view gives 0, not -200.
    EXPECT_EQ(log_max_scroll(300, 500), 0.0f);
    EXPECT_EQ(log_max_scroll(800, 500), 300.0f);
    const ControlRect track{0, 100, 5, 600};  // 500 high
    struct Case {
        float view, content, scroll;
        LogThumb want;
    };
    // The thumb is to the track as the view is to the content: 500 of 1000 on a track of 500 gives
    // 250 and leaves 250 to travel. Halfway down, at scroll 250 of 500, the top is 100 + 125 =
    // 225. For 100000 the share would be 2.5, so the least height of 16 holds. A scroll of 9999 is
    // drawn as the furthest possible, 500.
    for (const Case c : {Case{500, 1000, 0, {100, 250, 250}}, Case{500, 1000, 500, {350, 250, 250}},
                         Case{500, 1000, 250, {225, 250, 250}}, Case{500, 100000, 0, {100, 16, 484}},
                         Case{500, 1000, 9999, {350, 250, 250}}}) {
        SCOPED_TRACE(fmt::format("{} of {} at {}", c.view, c.content, c.scroll));
        const LogThumb t = log_thumb(track, c.view, c.content, c.scroll);
        EXPECT_FLOAT_EQ(t.top, c.want.top);
        EXPECT_FLOAT_EQ(t.height, c.want.height);
        EXPECT_FLOAT_EQ(t.free_travel, c.want.free_travel);
    }
    // A drag is scaled by scroll range over thumb travel: 50 points at 500 / 250 scroll by 100.
    // The result is held between 0 and the range.
    EXPECT_FLOAT_EQ(log_drag_scroll(0, 50, 500, 250), 100);
    EXPECT_FLOAT_EQ(log_drag_scroll(100, -500, 500, 250), 0);
    EXPECT_FLOAT_EQ(log_drag_scroll(100, 5000, 500, 250), 500);
    EXPECT_FLOAT_EQ(log_drag_scroll(0, 3, 500, 0), 500);  // travel under one point counts as one
}

TEST(CoachCaptions, ListenStepDoItForMeAndFinish) {
    // The captions below rely on step 0 being the listen step, so the test stops here if the table
    // changes.
    ASSERT_TRUE(coach_steps[0].listen_step);
    EXPECT_EQ(coach_main_caption(0, false), "LISTEN");
    EXPECT_EQ(coach_main_caption(0, true), "LISTENING\u2026");
    // Listening changes the caption only on the listen step; step 1 shows its own even while
    // listening.
    EXPECT_EQ(coach_main_caption(1, true), "DO IT FOR ME");
    EXPECT_EQ(coach_next_caption(0), "NEXT");
    EXPECT_EQ(coach_next_caption(6), "NEXT");
    EXPECT_EQ(coach_next_caption(7), "FINISH");  // step 8 of 8
}

using CoachTab = AssistFixture;

TEST_F(CoachTab, FollowsEachStepOnceAndLeavesTheUsersChoice) {
    // Without a coaching session the call does nothing and records no step as shown.
    follow_coach_step(*state_);
    EXPECT_FALSE(state_->coach_step_shown);
    ask("coach me");
    ask("next");
    const std::uint8_t tab = coach_steps[1].tab;
    ASSERT_NE(tab, COACH_NO_TAB);
    // Starts from a different tab, so that the move to the step's own tab can be seen.
    state_->selected_tab = static_cast<std::uint8_t>(tab + 1);
    follow_coach_step(*state_);
    EXPECT_EQ(state_->selected_tab, tab);
    EXPECT_EQ(state_->coach_step_shown, 1);
    state_->selected_tab = static_cast<std::uint8_t>(tab + 1);  // the user picks another tab
    // Step 1 is already recorded as shown, so this call must not pull the user back.
    follow_coach_step(*state_);
    EXPECT_EQ(state_->selected_tab, tab + 1);
    // Six more requests lead from step 1 to step 7. No call to follow_coach_step comes between
    // them, so the tabs of the steps passed over are not selected.
    for (int k = 0; k < 6; ++k) ask("next");
    ASSERT_EQ(state_->coach_step, 7);
    follow_coach_step(*state_);  // the last step names no tab
    EXPECT_EQ(state_->selected_tab, tab + 1);
    EXPECT_EQ(state_->coach_step_shown, 7);
}

}  // namespace
}  // namespace keld::test_editor
