#include "keld/editor/assistant/tour_card_layout.h"

#include <algorithm>

namespace keld {

namespace {

constexpr float BODY_EXTRA = 100.0f;    // title, counter and the button row
constexpr float WELCOME_EXTRA = 58.0f;  // the two tour buttons and the checkbox row
constexpr float CHAPTER_EXTRA = 26.0f;  // the chapter row of the full tour
constexpr float SPOT_MARGIN = 14.0f;    // between the card and the spotlight
constexpr float SCREEN_MARGIN = 10.0f;  // between the card and the screen's edges

ControlRect at(float x, float y, TourCardSize s) noexcept {
    return {x, y, x + s.w, y + s.h};
}

// std::clamp would assert on crossed bounds (a screen smaller than the card): the lower bound wins.
float clamp_to(float v, float lo, float hi) noexcept {
    return std::max(lo, std::min(v, hi));
}

}  // namespace

TourCardSize tour_card_size(float body_height, bool first_step, bool full_tour) noexcept {
    const float extra = first_step ? WELCOME_EXTRA : full_tour ? CHAPTER_EXTRA : 0.0f;
    return {first_step ? TOUR_CARD_WIDTH_FIRST : TOUR_CARD_WIDTH, body_height + BODY_EXTRA + extra};
}

ControlRect tour_card_rect(const ControlRect& screen, const std::optional<ControlRect>& spotlight,
                           TourCardSize size) noexcept {
    const ControlRect centred = at(screen.cx() - size.w / 2, screen.cy() - size.h / 2, size);
    if (!spotlight) return centred;
    const ControlRect& s = *spotlight;
    const float x_under =
        clamp_to(s.cx() - size.w / 2, screen.x0 + SCREEN_MARGIN, screen.x1 - size.w - SCREEN_MARGIN);
    if (const float y = s.y1 + SPOT_MARGIN; y + size.h < screen.y1 - SCREEN_MARGIN)
        return at(x_under, y, size);
    if (const float y = s.y0 - SPOT_MARGIN - size.h; y > screen.y0 + SCREEN_MARGIN)
        return at(x_under, y, size);
    const float y_beside =
        clamp_to(s.cy() - size.h / 2, screen.y0 + SCREEN_MARGIN, screen.y1 - size.h - SCREEN_MARGIN);
    if (const float x = s.x1 + SPOT_MARGIN; x + size.w < screen.x1 - SCREEN_MARGIN)
        return at(x, y_beside, size);
    if (const float x = s.x0 - SPOT_MARGIN - size.w; x > screen.x0 + SCREEN_MARGIN)
        return at(x, y_beside, size);
    return centred;
}

TourChapterRow tour_chapter_row(std::span<const TourStep> steps, std::size_t i) noexcept {
    TourChapterRow row;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (k > 0 && steps[k].chapter == steps[k - 1].chapter) continue;
        const TourChapter chapter{steps[k].chapter, static_cast<std::uint8_t>(k)};
        if (k <= i) {
            if (k > 0) row.previous = row.current;
            row.current = chapter;
        } else {
            row.next = chapter;
            break;
        }
    }
    return row;
}

}  // namespace keld
