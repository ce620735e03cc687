#include "keld/dsp/delay_ring.h"

#include <algorithm>
#include <array>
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

void delay_ring_delay(DelayRing& ring, std::span<float> x, std::uint64_t delay) noexcept {
    const std::size_t size = ring.buffer.size();
    if (delay >= size) {
        // The read would wrap onto this stretch's own pushes: one at a time.
        for (float& v : x) {
            delay_ring_push(ring, v);
            v = delay_ring_at(ring, delay + 1);
        }
        return;
    }
    constexpr std::size_t STRETCH = 256;  // samples of the ring's past held on the stack at a time
    float* const buffer = ring.buffer.data();
    // Copies n samples of the ring from index `at` on, going round its end, to or from `out`.
    const auto ring_copy = [&](std::uint64_t at, std::size_t n, float* out, bool into_ring) {
        const std::size_t first = std::min<std::size_t>(n, size - at);
        if (into_ring) {
            std::copy_n(out, first, buffer + at);
            std::copy_n(out + first, n - first, buffer);
        } else {
            std::copy_n(buffer + at, first, out);
            std::copy_n(buffer, n - first, out + first);
        }
    };
    // A stretch no longer than the ring, so that its pushes land once each.
    const std::size_t longest = std::min(STRETCH, size);
    for (std::size_t from = 0; from < x.size(); from += longest) {
        const std::span<float> part = x.subspan(from, std::min(longest, x.size() - from));
        const std::size_t n = part.size();
        // The first min(delay, n) come from before the stretch, the rest from within it.
        const std::size_t before = static_cast<std::size_t>(std::min<std::uint64_t>(delay, n));
        std::array<float, STRETCH> past;
        ring_copy((ring.pos + 1 - delay) & ring.mask, before, past.data(), false);
        ring_copy((ring.pos + 1) & ring.mask, n, part.data(), true);
        ring.pos = (ring.pos + n) & ring.mask;
        std::copy_backward(part.begin(), part.end() - static_cast<std::ptrdiff_t>(before), part.end());
        std::copy_n(past.begin(), before, part.begin());
    }
}

}  // namespace keld
