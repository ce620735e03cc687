#pragma once
// Power-of-two delay ring with a 4-point cubic fractional read. `pos` always names the newest
// sample: a push advances first, then stores.

#include <algorithm>
#include <cmath>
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

// A fractional delay split once for reads that keep it over many samples: the whole pushes back
// and the fraction past them.
struct RingRead {
    std::uint64_t whole = 1;
    float frac = 0.0f;
};

// The read of delay_read_cubic for `delay`, clamped to [1, length - 4]. [audio-thread]
inline RingRead ring_read_of(const DelayRing& ring, float delay) noexcept {
    const float d = std::clamp(delay, 1.0f, static_cast<float>(ring.mask - 3));
    // A NaN delay passes the clamp and reads at 0, never out of bounds. Any other is at least 1,
    // where truncation is the floor.
    if (std::isnan(d)) return {.whole = 0, .frac = d};
    const auto i = static_cast<std::int64_t>(d);
    return {.whole = static_cast<std::uint64_t>(i), .frac = d - static_cast<float>(i)};
}

// Catmull-Rom read at a split delay. [audio-thread]
inline float delay_read(const DelayRing& ring, RingRead at) noexcept {
    const std::uint64_t i = at.whole;
    const float t = at.frac;
    const float ym1 = delay_ring_at(ring, i == 0 ? 0 : i - 1);
    const float y0 = delay_ring_at(ring, i);
    const float y1 = delay_ring_at(ring, i + 1);
    const float y2 = delay_ring_at(ring, i + 2);
    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
    return ((c3 * t + c2) * t + c1) * t + y0;
}

// Catmull-Rom read between whole delays; the delay is clamped to [1, length - 4]. [audio-thread]
inline float delay_read_cubic(const DelayRing& ring, float delay) noexcept {
    return delay_read(ring, ring_read_of(ring, delay));
}

}  // namespace keld
