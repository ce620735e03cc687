/*
 * Cleans a pitch track for display and chooses the vertical range that shows it. fix_octave_jumps
 * folds back short octave errors, blanks brief spikes and then smooths. pitch_view_range takes
 * pitch values and keeps a target range and a shown range in the caller's PitchRangeState, which
 * must persist between calls. The target widens at once but narrows only after a hold, and the
 * shown range eases towards it by the elapsed time. Both functions ignore values that valid
 * refuses.
 */
#include "keld/editor/core/pitch_strip_range.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace keld {
namespace {

constexpr float VALID_LOW = 20.0f;
constexpr float VALID_HIGH = 110.0f;
constexpr float RUN_TOLERANCE = 1.5f;        // values of one run stay this close to its first
constexpr std::size_t LONGEST_FIX = 24;      // longer runs are real notes
constexpr float NEIGHBOUR_AGREEMENT = 2.0f;  // the neighbours either side must agree this well
constexpr float OCTAVE_TOLERANCE = 1.5f;
constexpr std::size_t LONGEST_SPIKE = 2;
constexpr float SPIKE_DISTANCE = 4.0f;
constexpr float MEDIAN_WINDOW = 1.0f;  // semitones around the value the median takes in
constexpr std::size_t MEDIAN_REACH = 2;
constexpr std::size_t MEDIAN_MIN = 3;

constexpr float FIRST_CENTRE = 61.0f;
constexpr float FIRST_HALF = 7.0f;
constexpr float HOLD_S = 2.0f;
constexpr float EDGE_SHARE = 0.15f;
constexpr float EDGE_MAX = 1.5f;
constexpr float EASE_RATE = 4.0f;
constexpr float SHRINK_RATE = 2.0f;
constexpr float SNAP = 0.01f;

bool valid(float v) noexcept {
    // Both bounds are exclusive, and NaN or 0 is refused, so gaps in the track can be stored as
    // either.
    return std::isfinite(v) && v > VALID_LOW && v < VALID_HIGH;
}

// Halves away from zero, as std::round does.
float round_half_away(float v) noexcept {
    return std::round(v);
}

std::optional<float> valid_before(std::span<const float> t, std::size_t i) {
    // Starts at i - 1, whereas valid_after includes its own index. Callers therefore pass the
    // run's first index here and the index just past its end there.
    for (std::size_t k = i; k-- > 0;)
        if (valid(t[k])) return t[k];
    return std::nullopt;
}

std::optional<float> valid_after(std::span<const float> t, std::size_t i) {
    for (std::size_t k = i; k < t.size(); ++k)
        if (valid(t[k])) return t[k];
    return std::nullopt;
}

float ease(float shown, float target, float factor) noexcept {
    const float next = shown + (target - shown) * factor;
    // An exponential approach never quite arrives, so the last hundredth of a semitone is closed
    // in one go.
    return std::abs(target - next) <= SNAP ? target : next;
}

}  // namespace

std::vector<float> fix_octave_jumps(std::span<const float> track) {
    const std::size_t n = track.size();
    std::vector<float> moved(track.begin(), track.end());
    // Pass 1: octave errors and spikes, reading the track as it came.
    for (std::size_t i = 0; i < n;) {
        const float s = track[i];
        if (!valid(s)) {
            ++i;
            continue;
        }
        // The run is compared with its first value, not with the previous one, so a slow glide
        // splits into several runs instead of growing into one.
        std::size_t e = i;
        while (e + 1 < n && valid(track[e + 1]) && std::abs(track[e + 1] - s) <= RUN_TOLERANCE) ++e;
        const std::size_t length = e - i + 1;
        const std::size_t next = e + 1;
        if (length <= LONGEST_FIX) {
            const auto before = valid_before(track, i);
            const auto after = valid_after(track, next);
            // A run at the track's beginning or end lacks a neighbour on one side and stays as it
            // is. The same goes for a run between two different notes, where no common level tells
            // what is wrong.
            if (before && after && std::abs(*before - *after) <= NEIGHBOUR_AGREEMENT) {
                const float off = s - (*before + *after) * 0.5f;
                const float k = round_half_away(off / 12.0f);
                // Neighbours 60 and 60.5 around a run at 72 give off 11.75 and k 1; 0.25 from a
                // full octave is close enough, so the run becomes 60. A run 6 above also rounds to
                // k 1 but misses by 6, and goes on to the spike test.
                if (k != 0.0f && std::abs(off - 12.0f * k) <= OCTAVE_TOLERANCE) {
                    for (std::size_t j = i; j <= e; ++j) moved[j] = track[j] - 12.0f * k;
                } else if (length <= LONGEST_SPIKE && std::abs(off) > SPIKE_DISTANCE) {
                    for (std::size_t j = i; j <= e; ++j) moved[j] = std::numeric_limits<float>::quiet_NaN();
                }
            }
        }
        i = next;
    }
    // Pass 2: median of the close valid neighbours, reading pass 1's result.
    std::vector<float> smoothed = moved;
    std::vector<float> near;
    near.reserve(2 * MEDIAN_REACH + 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (!valid(moved[i])) continue;
        near.clear();
        const std::size_t from = i >= MEDIAN_REACH ? i - MEDIAN_REACH : 0;
        const std::size_t to = std::min(n - 1, i + MEDIAN_REACH);
        // Taking in just values within a semitone keeps two neighbouring notes from blending:
        // around 60.4 in 60, 60, 60.4, 65, 65 the median uses the first three and gives 60.
        for (std::size_t k = from; k <= to; ++k)
            if (valid(moved[k]) && std::abs(moved[k] - moved[i]) <= MEDIAN_WINDOW) near.push_back(moved[k]);
        if (near.size() < MEDIAN_MIN) continue;
        std::sort(near.begin(), near.end());
        smoothed[i] = near[near.size() / 2];
    }
    return smoothed;
}

PitchWindow pitch_view_range(PitchRangeState& st, std::span<const float> values, float dt, float min_half,
                             float max_half, float pad) {
    std::vector<float> sorted;
    sorted.reserve(values.size());
    for (const float v : values)
        if (valid(v)) sorted.push_back(v);

    if (sorted.empty()) {
        // A half of 0 marks a state that has not been set yet. Later silence leaves the targets
        // alone, so the view stays where the last notes were.
        if (!(st.half > 0.0f)) {
            st.centre = st.target_centre = FIRST_CENTRE;
            st.half = st.target_half = std::min(max_half, std::max(min_half, FIRST_HALF));
            st.wait = 0.0f;
        }
    } else {
        std::sort(sorted.begin(), sorted.end());
        const auto last = static_cast<float>(sorted.size() - 1);
        // Dropping about 2 % at either end keeps stray values from widening the view: 101 values
        // use indexes 2 and 98. With 20 values the indexes are 0 and 19, the true extremes.
        const float low = sorted[static_cast<std::size_t>(round_half_away(0.02f * last))];
        const float high = sorted[static_cast<std::size_t>(round_half_away(0.98f * last))];
        // Rounded up to whole semitones so that small changes in the spread don't move the target.
        // The outer limit is needed because rounding up can pass a fractional max_half. Low 58,
        // high 71 and pad 2 give 8.5, so 9 if the limits allow it.
        const float h =
            std::min(max_half, std::ceil(std::min(max_half, std::max((high - low) / 2 + pad, min_half))));
        const float c = round_half_away((low + high) / 2);
        if (!(st.half > 0.0f)) {
            st.centre = st.target_centre = c;
            st.half = st.target_half = h;
            st.wait = 0.0f;
            // The first range is shown at once, with no easing from an empty state.
            return {c, h};
        }
        if (h > st.target_half) {
            st.target_centre = c;
            st.target_half = h;
            st.wait = 0.0f;
        } else if (h < st.target_half - 1.0f || std::abs(c - st.target_centre) > 0.5f * st.target_half) {
            st.wait += dt;
            if (st.wait > HOLD_S) {
                st.target_centre = c;
                st.target_half = h;
                st.wait = 0.0f;
            }
        } else {
            st.wait = 0.0f;
        }
        // Notes close to an edge recentre the target at once, without waiting and without changing
        // its size. For 65 with half 9 the margin is 1.35, so a low below 57.35 triggers it.
        const float margin = std::min(EDGE_SHARE * st.target_half, EDGE_MAX);
        if (low < st.target_centre - st.target_half + margin ||
            high > st.target_centre + st.target_half - margin)
            st.target_centre = c;
    }

    // The exponential form makes the motion independent of the frame rate: two steps of dt / 2
    // cover as much as one of dt. At 1/60 s, growing covers about 6.4 % of the remaining way.
    const float grow = 1.0f - std::exp(-EASE_RATE * dt);
    const float shrink = 1.0f - std::exp(-SHRINK_RATE * dt);
    st.centre = ease(st.centre, st.target_centre, grow);
    // Widening runs at twice the rate of narrowing, so new notes come into view quickly and the
    // zoom back in stays calm.
    st.half = ease(st.half, st.target_half, st.target_half > st.half ? grow : shrink);
    return {st.centre, st.half};
}

}  // namespace keld
