#pragma once
// Where the tour card goes and what its chapter row offers, as plain arithmetic: the card's size
// from its body text's height, its place next to the spotlight, and the previous, current and
// next chapter of a step. [thread-safe]

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "keld/editor/assistant/tour_steps.h"
#include "keld/editor/core/control_response.h"

namespace keld {

inline constexpr float TOUR_CARD_WIDTH_FIRST = 430.0f;  // the welcome step's two tour buttons
inline constexpr float TOUR_CARD_WIDTH = 380.0f;
inline constexpr float TOUR_CARD_PADDING = 14.0f;  // the body wraps to the width less twice this

// Width and height of the card for a body text `body_height` points tall.
struct TourCardSize {
    float w = 0.0f, h = 0.0f;
};
[[nodiscard]] TourCardSize tour_card_size(float body_height, bool first_step, bool full_tour) noexcept;

// The card's rectangle: centred without a spotlight, else the first of below, above, right of and
// left of the spotlight that fits the screen (14 points from the spotlight, 10 from the screen's
// edges), else centred.
[[nodiscard]] ControlRect tour_card_rect(const ControlRect& screen,
                                         const std::optional<ControlRect>& spotlight,
                                         TourCardSize size) noexcept;

// A chapter: its name and the index of its first step.
struct TourChapter {
    std::string_view name;
    std::uint8_t first = 0;
    bool operator==(const TourChapter&) const = default;
};
// The chapter row of step i: the chapter before the current one, the current one (the last
// whose first step is at or before i), the one after.
struct TourChapterRow {
    std::optional<TourChapter> previous;
    TourChapter current;
    std::optional<TourChapter> next;
};
[[nodiscard]] TourChapterRow tour_chapter_row(std::span<const TourStep> steps, std::size_t i) noexcept;

}  // namespace keld
