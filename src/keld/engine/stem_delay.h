#pragma once
// A stem's delay from its section to the main output, run over a chunk's lane at once. While the
// ring holds only +0 and the lane brings only +0, the ring is left alone: it would give +0 back.

#include <cstdint>
#include <span>

#include "keld/dsp/delay_ring.h"

namespace keld {

struct StemDelay {
    DelayRing ring;
    // +0 samples pushed since the last other one: from the ring's length on, the ring is all +0.
    std::uint64_t quiet = 0;
};

// A silent delay of at least `min_length` samples. Allocates. [main-thread]
StemDelay stem_delay_new(std::size_t min_length);

// Silence, keeping the capacity. [audio-thread]
void stem_delay_clear(StemDelay& d) noexcept;

// Each sample of `lane` in place by the one `delay` samples before it (delay below the ring's
// length), as a push and a read per sample would give. True when the lane comes out all +0.
// `silent`: the lane's writer wrote nothing but +0 into it, so it is not looked at. [audio-thread]
bool stem_delay_run(StemDelay& d, std::span<float> lane, std::uint64_t delay, bool silent = false) noexcept;

}  // namespace keld
