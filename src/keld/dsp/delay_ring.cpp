#include "keld/dsp/delay_ring.h"

#include <algorithm>
#include <bit>

namespace keld {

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

}  // namespace keld
