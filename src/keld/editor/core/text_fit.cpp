/*
 * Chooses a size for each enlarged text so that it avoids its neighbours, and remembers the boxes
 * in a registry. Each frame must start with `fit_registry_begin_frame`, which turns the minimum
 * boxes just collected into last frame's. `fit_text_layout` then tests sizes from large to small
 * against those boxes and against the texts already placed in this frame, so results depend on
 * drawing order. `plan_fit_text` builds on it, adding the width limit and the corner to draw at.
 */
#include "keld/editor/core/text_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace keld {

namespace {

// Must stay in descending order: the search takes the first factor that fits and stops at the
// first one too close to the minimum.
constexpr std::array<float, 4> CANDIDATE_FACTORS{1.0f, 0.95f, 0.9f, 0.86f};
// A candidate this close to the minimum factor is not worth a try: the minimum is drawn instead.
constexpr float FACTOR_EPSILON = 0.005f;
// Texts at or below this scale are drawn as requested: there is nothing to fit.
constexpr float SCALE_NEEDS_FITTING = 1.001f;
// A box may leave the region by this much before it "sticks out".
constexpr float REGION_SLACK = 1.0f;

thread_local std::unique_ptr<FitRegistry> t_own;
// Borrowed, not owned: a chosen registry must outlive its use here, or be replaced through
// `fit_registry_use` before it is destroyed.
thread_local FitRegistry* t_chosen = nullptr;

bool touches(const FitRect& a, const FitRect& b) noexcept {
    // The comparisons are inclusive, so boxes that merely share an edge count as touching.
    return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

bool sticks_out(const FitRect& box, const FitRect& region) noexcept {
    // Only the horizontal sides are tested; a text may leave the region at the top or bottom.
    return box.min_x < region.min_x - REGION_SLACK || box.max_x > region.max_x + REGION_SLACK;
}

std::int32_t doubled(float v) noexcept {
    const double d = std::round(static_cast<double>(v) * 2.0);
    // Clamped while still a double, since converting an out-of-range value to an integer is
    // undefined. 10.25 becomes 20.5 and is stored as 21.
    return static_cast<std::int32_t>(
        std::clamp(d, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

bool same_text(const FitPlacement& a, const FitPlacement& b) noexcept {
    // The box is left out on purpose: it changes with the chosen factor, and a text must recognise
    // its own entry from last frame or it would block itself.
    return a.layer == b.layer && a.x2 == b.x2 && a.y2 == b.y2 && a.anchor == b.anchor;
}

bool conflicts(const std::vector<FitPlacement>& stored, const FitPlacement& candidate,
               const FitRect& minimum) {
    // A neighbour that already touches the minimum box is ignored, because shrinking could not
    // separate the two.
    return std::ranges::any_of(stored, [&](const FitPlacement& p) {
        return p.layer == candidate.layer && !same_text(p, candidate) && touches(p.rect, candidate.rect) &&
               !touches(p.rect, minimum);
    });
}

}  // namespace

void editor_fit_tls_init() {
    if (!t_own) t_own = std::make_unique<FitRegistry>();
}

FitRegistry& fit_registry() {
    if (t_chosen != nullptr) return *t_chosen;
    editor_fit_tls_init();
    return *t_own;
}

void fit_registry_use(FitRegistry* registry) noexcept {
    t_chosen = registry;
}

void fit_registry_begin_frame(FitRegistry& r, float text_scale) noexcept {
    r.text_scale = text_scale;
    r.region = WHOLE_PLANE;
    // The swap has to come before the clear, or last frame's boxes would be lost. A second call
    // within one frame would likewise discard them.
    std::swap(r.previous_minima, r.current_minima);
    r.current_minima.clear();
    r.placements.clear();
}

FitRect ink_box(float x, float y, float w, float h) noexcept {
    return {x + 0.5f, y + 0.2f * h, x + w - 0.5f, y + 0.8f * h};
}

std::pair<float, float> anchored_corner(float x, float y, FitAnchor anchor, float w, float h) noexcept {
    if (anchor.h == 1) x -= w / 2.0f;
    if (anchor.h == 2) x -= w;
    if (anchor.v == 1) y -= h / 2.0f;
    if (anchor.v == 2) y -= h;
    return {x, y};
}

ScaledLayout fit_text_layout_scaled(std::string_view text, const FitFont& font, float x, float y,
                                    FitAnchor anchor, float factor, const TextMeasure& measure) {
    const FitFont scaled{font.family, font.size * factor};
    const TextSize size = measure.measure(text, scaled);
    // The corner depends on the measured size, so each factor needs its own measurement; a centred
    // text shrinks around its centre.
    const auto [cx, cy] = anchored_corner(x, y, anchor, size.w, size.h);
    return {scaled, ink_box(cx, cy, size.w, size.h)};
}

FitFont fit_text_layout(std::string_view text, const FitFont& font, float x, float y, FitAnchor anchor,
                        const FitPainter& painter, const TextMeasure& measure) {
    FitRegistry& r = fit_registry();
    if (r.text_scale <= SCALE_NEEDS_FITTING || text.empty() || !std::isfinite(x) || !std::isfinite(y))
        return font;

    // This factor cancels the enlargement: at scale 1.25 it is 0.8, so 12 points become 9.6, which
    // the fonts enlarge to 12 again.
    const float min_factor = 1.0f / r.text_scale;
    const ScaledLayout minimum = fit_text_layout_scaled(text, font, x, y, anchor, min_factor, measure);
    // A text outside the clip is not recorded, so it reserves no room for itself.
    if (!touches(minimum.ink, painter.clip)) return font;

    FitPlacement placed{.layer = painter.layer,
                        .rect = minimum.ink,
                        .x2 = doubled(x),
                        .y2 = doubled(y),
                        .anchor = anchor.code()};
    r.current_minima.push_back(placed);
    const bool minimum_sticks_out = sticks_out(minimum.ink, r.region);

    ScaledLayout best = minimum;
    for (const float factor : CANDIDATE_FACTORS) {
        // At scale 1.1 the minimum is about 0.909, so 1.0 and 0.95 are tried and 0.9 ends the
        // search.
        if (factor <= min_factor + FACTOR_EPSILON) break;
        const ScaledLayout candidate = fit_text_layout_scaled(text, font, x, y, anchor, factor, measure);
        // A text that leaves the region even at its minimum is exempt, as no candidate could keep
        // it inside.
        if (painter.layer.order == 0 && sticks_out(candidate.ink, r.region) && !minimum_sticks_out) continue;
        placed.rect = candidate.ink;
        // Last frame's minima stand in for texts still to be drawn; the placements cover those
        // drawn already.
        if (conflicts(r.previous_minima, placed, minimum.ink) || conflicts(r.placements, placed, minimum.ink))
            continue;
        best = candidate;
        break;
    }
    placed.rect = best.ink;
    r.placements.push_back(placed);
    return best.font;
}

FitTextPlan plan_fit_text(std::string_view text, const FitFont& font, float x, float y, FitAnchor anchor,
                          const FitPainter& painter, const TextMeasure& measure, float max_width) {
    FitFont fitted = fit_text_layout(text, font, x, y, anchor, painter, measure);
    TextSize size = measure.measure(text, fitted);
    // A maximum of 4 or less means no limit; the width rule never goes below 6.5 points.
    constexpr float NO_WIDTH_LIMIT = 4.0f;
    if (max_width > NO_WIDTH_LIMIT && size.w > max_width) {
        // A 12-point text 120 wide with a limit of 90 becomes 9 points. With a limit of 50 it
        // stops at 6.5 and may stay wider than the limit. The registry keeps the box from before
        // this step.
        fitted.size = std::max(MIN_FIT_POINTS, fitted.size * max_width / size.w);
        size = measure.measure(text, fitted);
    }
    const auto [cx, cy] = anchored_corner(x, y, anchor, size.w, size.h);
    return {fitted, cx, cy, size.w, size.h};
}

std::string truncate_chars(std::string_view text, std::size_t n) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character starts at every byte that is not a continuation byte (10xxxxxx).
        if ((static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u) {
            // Testing at the start of the next character puts the cut after all bytes of the
            // previous one. For n = 2, a one-byte and a two-byte character are kept by cutting at
            // byte 3.
            if (chars == n) return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

}  // namespace keld
