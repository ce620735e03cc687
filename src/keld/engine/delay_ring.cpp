/*
 * Creates, clears and reads a power-of-two delay ring, whose length lets a mask do the index
 * wrapping.
 */
#include "keld/engine/delay_ring.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "keld/engine/float_convert.h"

namespace keld {

// A request for 100 samples gives 128. The minimum of 16 also keeps the upper delay limit in
// delay_read_cubic above its lower one.
std::size_t ring_length(std::size_t min_length) noexcept {
    return std::max<std::size_t>(16, std::bit_ceil(min_length));
}

DelayRing delay_ring_new(std::size_t min_length) {
    const std::size_t n = ring_length(min_length);
    return DelayRing{.buffer = std::vector<float>(n, 0.0f), .pos = 0, .mask = n - 1};
}

void delay_ring_clear(DelayRing& ring) noexcept {
    std::fill(ring.buffer.begin(), ring.buffer.end(), 0.0f);
    ring.pos = 0;
}

// A delay of 2.25 reads the samples at delays 1 to 4 and interpolates a quarter of the way from 2
// to 3. The upper limit keeps the oldest of the four points from wrapping round to the newest
// samples.
float delay_read_cubic(const DelayRing& ring, float delay) noexcept {
    const float max = static_cast<float>(ring.mask - 3);
    const float d = std::clamp(delay, 1.0f, max);
    // A NaN delay passes the clamp; the saturating cast turns it into a read at 0, never out of bounds.
    const auto i = saturating_cast<std::uint64_t>(std::floor(d));
    const float t = d - static_cast<float>(i);
    const float ym1 = delay_ring_at(ring, i == 0 ? 0 : i - 1);
    const float y0 = delay_ring_at(ring, i);
    const float y1 = delay_ring_at(ring, i + 1);
    const float y2 = delay_ring_at(ring, i + 2);
    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
    return ((c3 * t + c2) * t + c1) * t + y0;
}

}  // namespace keld
