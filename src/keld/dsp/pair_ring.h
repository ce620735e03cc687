#pragma once
// The newest PAIR_RING_LENGTH stereo pairs pushed, fixed in size: a section that only delays its
// input reads its output here, the pairs as they came in, with no mid/side round trip.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "keld/dsp/stereo_sample.h"

namespace keld {

inline constexpr std::size_t PAIR_RING_LENGTH = 32;  // a power of two: wrap with a mask

struct PairRing {
    std::array<StereoSample, PAIR_RING_LENGTH> pairs{};
    std::size_t pos = 0;  // the newest pair; a push advances first, then stores
};

// [audio-thread]
inline void pair_ring_push(PairRing& ring, StereoSample x) noexcept {
    ring.pos = (ring.pos + 1) & (PAIR_RING_LENGTH - 1);
    ring.pairs[ring.pos] = x;
}

// The pair pushed `delay` pushes ago counting the newest as 1, as delay_ring_at. [audio-thread]
inline StereoSample pair_ring_at(const PairRing& ring, std::uint64_t delay) noexcept {
    return ring.pairs[(ring.pos + 1 - delay) & (PAIR_RING_LENGTH - 1)];
}

// pair_of(k) for k in [0, n) pushed in turn; only the newest stay, so only they are written.
// [audio-thread]
template <class PairOf>
void pair_ring_push_run(PairRing& ring, std::size_t n, PairOf&& pair_of) noexcept {
    for (std::size_t k = n - std::min(n, PAIR_RING_LENGTH); k < n; ++k)
        ring.pairs[(ring.pos + 1 + k) & (PAIR_RING_LENGTH - 1)] = pair_of(k);
    ring.pos = (ring.pos + n) & (PAIR_RING_LENGTH - 1);
}

}  // namespace keld
