#pragma once
// Width and balance of a stereo pair. Above unit width the side gains decorrelated mid content
// (three Schroeder all-passes) and its own high part.

#include <algorithm>
#include <cstdint>

#include "keld/dsp/biquad.h"
#include "keld/dsp/delay_ring.h"
#include "keld/dsp/stereo_sample.h"

namespace keld {

struct StereoSpreader {
    DelayRing ring1, ring2, ring3;         // all-pass lines of 2.9, 4.3 and 6.7 ms
    OnePole side_lp;                       // 150 Hz
    OnePole mid_lp;                        // 180 Hz
    std::uint64_t d1 = 0, d2 = 0, d3 = 0;  // all-pass delays in samples
    // A sample other than +0 came in above unit width since the last reset: the filters may hold
    // something other than +0.
    bool heard = false;
};

// A spreader for `rate`. Allocates. [main-thread]
StereoSpreader spreader_new(float rate);

// Silence: rings and low-passes cleared, memory and coefficients kept. [audio-thread]
void spreader_reset(StereoSpreader& s) noexcept;

// The gains of balance -1 .. 1 on the left and right channel. [thread-safe]
struct BalanceGains {
    float left = 1.0f, right = 1.0f;
};
inline BalanceGains balance_gains(float balance) noexcept {
    const float b = std::clamp(balance, -1.0f, 1.0f);
    return {.left = std::min(1.0f - b, 1.0f), .right = std::min(1.0f + b, 1.0f)};
}

// The pair of mid `m` and side `s2`, balanced. [thread-safe]
inline StereoSample spreader_balance(float m, float s2, BalanceGains g) noexcept {
    return {(m + s2) * g.left, (m - s2) * g.right};
}

// What a spreader at rest does at unit width or below, the side scaled by `side_gain` (the width,
// at least 0): callers over a run of samples work out the gains once. [thread-safe]
inline StereoSample spreader_at_rest(float left, float right, float side_gain, BalanceGains g) noexcept {
    const float m = (left + right) / 2.0f;
    const float s = (left - right) / 2.0f;
    return spreader_balance(m, s * side_gain, g);
}

// spreader_tick() past its fast case: above unit width, or below it with filters to clear. [audio-thread]
StereoSample spreader_tick_filtered(StereoSpreader& s, float left, float right, float width,
                                    float balance) noexcept;

// One sample; width 0 .. 3 (1 unchanged, 0 mono), balance -1 .. 1. At unit width and below the
// filters are cleared and stand still. [audio-thread]
inline StereoSample spreader_tick(StereoSpreader& sp, float left, float right, float width,
                                  float balance) noexcept {
    // Inline for the common case, unit width or less with the filters at rest: the space sections
    // call it every sample.
    if (width <= 1.0f && !sp.heard)
        return spreader_at_rest(left, right, std::max(width, 0.0f), balance_gains(balance));
    return spreader_tick_filtered(sp, left, right, width, balance);
}

}  // namespace keld
