#pragma once
// Width and balance of a stereo pair. Above unit width the side gains decorrelated mid content
// (three Schroeder all-passes) and its own high part.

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
    bool heard = false;                    // a sample other than +0 came in since the last reset
};

// A spreader for `rate`. Allocates. [main-thread]
StereoSpreader spreader_new(float rate);

// Silence: rings and low-passes cleared, memory and coefficients kept. [audio-thread]
void spreader_reset(StereoSpreader& s) noexcept;

// One sample; width 0 .. 3 (1 unchanged, 0 mono), balance -1 .. 1. [audio-thread]
StereoSample spreader_tick(StereoSpreader& s, float left, float right, float width, float balance) noexcept;

}  // namespace keld
