/*
 * Computes the page from its edges: the log and input stretch with it, while the right column
 * keeps its width and hangs from the right edge. That column stacks downwards, so waiting fixes
 * and coaching decide how much room the last card gets. The scroll functions form a chain: the
 * limit sizes the thumb, and the thumb's free travel scales a drag. Only follow_coach_step changes
 * editor state.
 */
#include "keld/editor/assistant/assist_page_model.h"

#include <algorithm>
#include <cmath>

#include "keld/assistant/coach_steps.h"
#include "keld/editor/core/editor_state.h"

namespace keld {
namespace {

constexpr float COLUMN_WIDTH = 250.0f;
constexpr float LISTEN_CARD_HEIGHT = 112.0f;
constexpr float COACH_HEIGHT = 196.0f, COACH_IDLE_HEIGHT = 92.0f;
constexpr float LAST_CHANGES_MIN = 60.0f;

// Every rectangle is filled in either way. The idle card ends at ct + 92, so the rows from ct + 86
// down reach past it and apply only while coaching.
CoachCardLayout coach_card(float cx, float ct, bool coaching) {
    return {.card = {cx, ct, cx + COLUMN_WIDTH, ct + (coaching ? COACH_HEIGHT : COACH_IDLE_HEIGHT)},
            .coach_me = {cx + 12, ct + 50, cx + 238, ct + 80},
            .main = {cx + 12, ct + 86, cx + 238, ct + 116},
            .back = {cx + 12, ct + 122, cx + 122, ct + 150},
            .next = {cx + 128, ct + 122, cx + 238, ct + 150},
            .stop = {cx + 12, ct + 158, cx + 238, ct + 184}};
}

}  // namespace

AssistPageLayout assist_page_layout(const ControlRect& page, bool fixes_waiting, bool coaching) {
    const float L = page.x0, T = page.y0, R = page.x1, B = page.y1;
    AssistPageLayout out;
    out.close = {R - 100, T + 10, R - 14, T + 38};
    out.log_box = {L + 16, T + 52, R - 280, B - 90};
    out.text_area = {L + 28, T + 62, R - 292, B - 100};
    out.track = {R - 288, T + 58, R - 283, B - 96};
    out.input = {L + 16, B - 80, R - 368, B - 48};
    out.send = {R - 360, B - 80, R - 280, B - 48};

    const std::size_t shown = chips_that_fit(L + 16, R - 280, ASSIST_PAGE_CHIPS, ASSIST_PAGE_CHIP);
    float x = L + 16;
    for (std::size_t k = 0; k < shown; ++k) {
        const float w = chip_width(ASSIST_PAGE_CHIPS[k], ASSIST_PAGE_CHIP);
        out.chips.push_back({x, B - 42, x + w, B - 22});
        x += w + CHIP_GAP;
    }

    // The column is 250 wide, which leaves 16 points to the page's right edge and 14 to the log
    // box.
    const float cx = R - 266, cy = T + 52;
    out.listen_card = {cx, cy, cx + COLUMN_WIDTH, cy + LISTEN_CARD_HEIGHT};
    out.action_row = {cx + 12, cy + 66, cx + 238, cy + 96};
    if (fixes_waiting) out.fix_it = ControlRect{cx, cy + 122, cx + COLUMN_WIDTH, cy + 162};
    out.coach = coach_card(cx, cy + (fixes_waiting ? 172.0f : 122.0f), coaching);

    const float lt = out.coach.card.y1 + 10;
    // With T = 0, no fixes and no coaching, the coach card ends at 266 and lt is 276, so B must
    // exceed 352; with both it must exceed 506.
    if (B - 16 - lt > LAST_CHANGES_MIN) {
        out.last_changes = ControlRect{cx, lt, cx + COLUMN_WIDTH, B - 16};
        out.undo = ControlRect{cx + 12, B - 54, cx + 238, B - 26};
    }
    return out;
}

float log_max_scroll(float content, float view) noexcept {
    return std::max(0.0f, content - view);
}

LogThumb log_thumb(const ControlRect& track, float view, float content, float scroll) noexcept {
    const float max_scroll = log_max_scroll(content, view);
    // Nothing to scroll: the thumb fills the track, and the divisions below never see a zero.
    if (!(max_scroll > 0.0f)) return {track.y0, track.height(), 0.0f};
    // View 200 and content 800 give a thumb of 50; on a track of 208 the travel is 158, and scroll
    // 300 of 600 puts the top 79 down.
    const float height = std::max(view * view / content, ASSIST_THUMB_MIN);
    const float travel = track.height() - height;
    return {track.y0 + travel * std::clamp(scroll, 0.0f, max_scroll) / max_scroll, height, travel};
}

float log_drag_scroll(float scroll, float dy, float max_scroll, float free_travel) noexcept {
    // The inverse of log_thumb: 79 points over a travel of 158 scroll 300 of 600. The floor of 1
    // covers a thumb without travel.
    const float moved = scroll + dy * max_scroll / std::max(free_travel, 1.0f);
    // Clamp would let a NaN through, so a result that is not finite goes to the top.
    return std::isfinite(moved) ? std::clamp(moved, 0.0f, std::max(max_scroll, 0.0f)) : 0.0f;
}

std::string_view coach_main_caption(std::size_t step, bool listening) noexcept {
    if (!coach_steps[std::min(step, COACH_STEP_COUNT - 1)].listen_step) return "DO IT FOR ME";
    return listening ? "LISTENING\u2026" : "LISTEN";
}

std::string_view coach_next_caption(std::size_t step) noexcept {
    return step + 1 >= COACH_STEP_COUNT ? "FINISH" : "NEXT";
}

void follow_coach_step(EditorState& state) {
    if (!state.coach_step) return;
    const std::uint8_t s = *state.coach_step;
    const CoachStep& step = coach_steps[std::min<std::size_t>(s, COACH_STEP_COUNT - 1)];
    // Acts only when the step changes, so a tab the user picks during a step stays selected.
    if (step.tab != COACH_NO_TAB && state.coach_step_shown != s) state.selected_tab = step.tab;
    // Recorded for steps without a tab too, so stepping back from one selects the earlier step's
    // tab again.
    state.coach_step_shown = s;
}

}  // namespace keld
