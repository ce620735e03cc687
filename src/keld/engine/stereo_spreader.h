#pragma once
// Width and balance of a stereo pair. Above unit width the side gains decorrelated mid content
// (three Schroeder all-passes) and its own high part.

#include <algorithm>
#include <cstdint>

#include "keld/engine/biquad.h"
#include "keld/engine/delay_ring.h"
#include "keld/engine/stereo_sample.h"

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

// The pair of mid `m` and side `s2`, balanced; balance -1 .. 1. [thread-safe]
inline StereoSample spreader_balance(float m, float s2, float balance) noexcept {
    const float b = std::clamp(balance, -1.0f, 1.0f);
    return {(m + s2) * std::min(1.0f - b, 1.0f), (m - s2) * std::min(1.0f + b, 1.0f)};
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
    if (width <= 1.0f && !sp.heard) {
        const float m = (left + right) / 2.0f;
        const float s = (left - right) / 2.0f;
        return spreader_balance(m, s * std::max(width, 0.0f), balance);
    }
    return spreader_tick_filtered(sp, left, right, width, balance);
}

}  // namespace keld
