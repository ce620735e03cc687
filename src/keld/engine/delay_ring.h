#pragma once
// Power-of-two delay ring with a 4-point cubic fractional read. `pos` always names the newest
// sample: a push advances first, then stores.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace keld {

struct DelayRing {
    std::vector<float> buffer;
    std::uint64_t pos = 0;
    std::uint64_t mask = 0;
};

// Ring length for at least `min_length` samples: the next power of two, never below 16. [thread-safe]
std::size_t ring_length(std::size_t min_length) noexcept;

// Zeroed ring of ring_length(min_length) samples. Allocates. [main-thread]
DelayRing delay_ring_new(std::size_t min_length);

// Silence, keeping the capacity. [audio-thread]
void delay_ring_clear(DelayRing& ring) noexcept;

// [audio-thread]
inline void delay_ring_push(DelayRing& ring, float x) noexcept {
    ring.pos = (ring.pos + 1) & ring.mask;
    ring.buffer[ring.pos] = x;
}

// The sample pushed `delay` pushes ago counting the newest as 1; before a push, a delay of D gives
// the sample written D pushes before the coming one. [audio-thread]
inline float delay_ring_at(const DelayRing& ring, std::uint64_t delay) noexcept {
    return ring.buffer[(ring.pos + 1 - delay) & ring.mask];
}

// Catmull-Rom read between whole delays; the delay is clamped to [1, length - 4]. [audio-thread]
float delay_read_cubic(const DelayRing& ring, float delay) noexcept;

}  // namespace keld
