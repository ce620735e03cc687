#pragma once
// The ASSIST page without drawing: where everything sits in the page rectangle (log box, input,
// chips, the right column's cards and their buttons), the log's scroll limits and scrollbar, and
// the section tab that follows each coaching step once. [editor-thread] for everything below.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/pitch_strip_model.h"

namespace keld {

struct EditorState;

inline constexpr std::array<std::string_view, 7> ASSIST_PAGE_CHIPS{"what can you do?",
                                                                   "explain this preset",
                                                                   "why is it muddy?",
                                                                   "more air and less reverb",
                                                                   "delay 1/8 dotted",
                                                                   "wider on the hook",
                                                                   "undo"};
inline constexpr ChipMetrics ASSIST_PAGE_CHIP{.per_byte = 6.8f, .padding = 20.0f};
inline constexpr float ASSIST_PAGE_LOG_GAP = 10.0f;
inline constexpr float ASSIST_THUMB_MIN = 16.0f;
inline constexpr float LAST_CHANGES_LINE_STEP = 17.0f;

// The coach card's controls: COACH ME while not coaching, the rest while coaching.
struct CoachCardLayout {
    ControlRect card;
    ControlRect coach_me;
    ControlRect main;  // LISTEN / DO IT FOR ME
    ControlRect back, next, stop;
};

struct AssistPageLayout {
    ControlRect close;
    ControlRect log_box, text_area;  // the text area is the log's view
    ControlRect track;               // the scrollbar's track
    ControlRect input, send;
    std::vector<ControlRect> chips;  // the leading chips that fit whole left of R - 280
    ControlRect listen_card, action_row;
    std::optional<ControlRect> fix_it;  // while fixes wait
    CoachCardLayout coach;
    // With more than 60 points below the coach card: the card and its UNDO button.
    std::optional<ControlRect> last_changes, undo;
};

[[nodiscard]] AssistPageLayout assist_page_layout(const ControlRect& page, bool fixes_waiting, bool coaching);

// The lowest top a LAST CHANGES line may have in a page whose bottom edge is `bottom`.
[[nodiscard]] constexpr float last_changes_lowest_line(float bottom) noexcept {
    return bottom - 16.0f - 46.0f;
}

// [SECTION] Log scrolling
// The scroll limit for `content` points in a view `view` high: how far the log can scroll.
[[nodiscard]] float log_max_scroll(float content, float view) noexcept;

// The scrollbar's thumb inside `track` (only while the log can scroll): its top and height, and
// the travel left to it.
struct LogThumb {
    float top = 0.0f, height = 0.0f, free_travel = 0.0f;
};
[[nodiscard]] LogThumb log_thumb(const ControlRect& track, float view, float content, float scroll) noexcept;

// `scroll` moved by a drag of `dy` points on the scrollbar, clamped to [0, max].
[[nodiscard]] float log_drag_scroll(float scroll, float dy, float max_scroll, float free_travel) noexcept;

// [SECTION] Coaching
// The captions of the coach card's main button (LISTEN, LISTENING… during a run, DO IT FOR ME)
// and of NEXT (FINISH on the last step), for step `step`.
[[nodiscard]] std::string_view coach_main_caption(std::size_t step, bool listening) noexcept;
[[nodiscard]] std::string_view coach_next_caption(std::size_t step) noexcept;

// During coaching: the section tab takes the step's tab once per step (a step without a tab
// leaves it), and the step becomes the one shown. Does nothing while not coaching.
void follow_coach_step(EditorState& state);

}  // namespace keld
