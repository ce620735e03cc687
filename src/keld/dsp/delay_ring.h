#pragma once
// Power-of-two delay ring with a 4-point cubic fractional read. `pos` always names the newest
// sample: a push advances first, then stores.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "keld/dsp/vec4.h"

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

// Each x[k] in turn pushed and replaced by the sample pushed `delay` pushes before it (itself when
// 0), as delay_ring_push then delay_ring_at(ring, delay + 1) give it; a stretch at a time, not a
// push and a read per sample, for a delay shorter than the ring. [audio-thread]
void delay_ring_delay(DelayRing& ring, std::span<float> x, std::uint64_t delay) noexcept;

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

// Samples read by delay_read_run at a time: four sets of eight lanes. A stretch of the plain echo
// is this long; its setup (the reads, the filter states) is shared by more samples than at 16.
inline constexpr std::size_t RUN_READS = 32;

// What delay_read at `at` gives for RUN_READS samples in a row with one push after each read,
// all read before those pushes: out[j] is the read that comes after j pushes. Every sample these
// reads touch is in the ring already while at.whole > RUN_READS. Eight side by side, each lane
// the scalar arithmetic. [audio-thread]
[[gnu::always_inline]] inline void delay_read_run(const DelayRing& ring, RingRead at, float* out) noexcept {
    // The oldest sample the first read takes (its y2); each later read is one sample on.
    const std::uint64_t first = (ring.pos - 1 - at.whole) & ring.mask;
    constexpr std::size_t SPAN = RUN_READS + 3;
    const float* y = ring.buffer.data() + first;
    std::array<float, SPAN> wrapped;
    if (first + SPAN > ring.buffer.size()) {
        for (std::size_t k = 0; k < SPAN; ++k) wrapped[k] = ring.buffer[(first + k) & ring.mask];
        y = wrapped.data();
    }
    const float t = at.frac;
    static_assert(RUN_READS % 8 == 0);
    for (std::size_t k = 0; k < RUN_READS; k += 8) {
        Vec8 y2, y1, y0, ym1;
        std::memcpy(&y2, y + k, sizeof y2);
        std::memcpy(&y1, y + k + 1, sizeof y1);
        std::memcpy(&y0, y + k + 2, sizeof y0);
        std::memcpy(&ym1, y + k + 3, sizeof ym1);
        const Vec8 c1 = 0.5f * (y1 - ym1);
        const Vec8 c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const Vec8 c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
        const Vec8 read = ((c3 * t + c2) * t + c1) * t + y0;
        std::memcpy(out + k, &read, sizeof read);
    }
}

// The most pushes delay_push_reads takes at once, and the room each tap has in its output.
inline constexpr std::size_t PUSH_READS_MOST = 64;

// What pushing x[j] and then delay_read(ring, taps[k]) for each k give, for j = 0 .. n in turn:
// out[k * PUSH_READS_MOST + j], whose row past n may be filled with values of no use; the ring is
// left as after the pushes. The pushes go in a stretch at a time, then each tap reads the stretch
// eight side by side, each lane delay_read's arithmetic. A stretch is short enough that no push
// overwrites what a tap reads of an earlier one; a delay below 2 reads a slot its next push
// overwrites, whose old sample is kept before the pushes. n <= PUSH_READS_MOST; the taps come
// from ring_read_of on this ring. [audio-thread]
[[gnu::always_inline]] inline void delay_push_reads(DelayRing& ring, std::span<const float> x,
                                                    std::span<const RingRead> taps, float* out) noexcept {
    constexpr std::size_t LANES = 8;
    const std::size_t size = ring.buffer.size(), n = x.size();
    float* const buffer = ring.buffer.data();
    std::size_t longest = n;
    bool keeps_old = false;
    for (const RingRead& at : taps) {
        // A read of the oldest sample `whole` + 1 pushes back lasts until size - whole - 1 pushes.
        longest = std::min<std::size_t>(longest, size - 1 - std::min<std::uint64_t>(at.whole, size - 2));
        keeps_old = keeps_old || at.whole < 2;
    }
    // Whole lane groups of ring samples; each group's lanes past the stretch are never stored.
    constexpr std::size_t ROOM = PUSH_READS_MOST + LANES + 3;
    std::array<float, ROOM> old, window;
    for (std::size_t from = 0; from < n; from += longest) {
        const std::size_t m = std::min(longest, n - from);
        const std::size_t groups = (m + LANES - 1) / LANES * LANES;
        const std::uint64_t pos = ring.pos;
        // The slot after each push's: what a delay of 0 reads, before the next push overwrites it.
        if (keeps_old) {
            for (std::size_t j = 0; j < groups; ++j) old[j] = buffer[(pos + 2 + j) & ring.mask];
        }
        const std::size_t slot = (pos + 1) & ring.mask, to_end = std::min(m, size - slot);
        std::copy_n(x.data() + from, to_end, buffer + slot);
        std::copy_n(x.data() + from + to_end, m - to_end, buffer);
        ring.pos = (pos + m) & ring.mask;
        for (std::size_t k = 0; k < taps.size(); ++k) {
            const RingRead at = taps[k];
            // From the first read's y2, pos - whole (its push is 1 + j pushes after pos), on.
            const std::uint64_t first = (pos - at.whole) & ring.mask;
            const float* y = buffer + first;
            if (first + groups + 3 > size) {
                for (std::size_t j = 0; j < groups + 3; ++j) window[j] = buffer[(first + j) & ring.mask];
                y = window.data();
            }
            const float t = at.frac;
            float* const to = out + k * PUSH_READS_MOST + from;
            for (std::size_t g = 0; g < m; g += LANES) {
                Vec8 y2, y1, y0, ym1;
                std::memcpy(&y2, y + g, sizeof y2);
                std::memcpy(&y1, y + g + 1, sizeof y1);
                std::memcpy(&y0, at.whole >= 1 ? y + g + 2 : old.data() + g, sizeof y0);
                std::memcpy(&ym1, at.whole >= 2 ? y + g + 3 : old.data() + g, sizeof ym1);
                const Vec8 c1 = 0.5f * (y1 - ym1);
                const Vec8 c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
                const Vec8 c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
                const Vec8 read = ((c3 * t + c2) * t + c1) * t + y0;
                if (from + g + LANES <= PUSH_READS_MOST) {
                    std::memcpy(to + g, &read, sizeof read);
                } else {
                    for (std::size_t l = 0; l < m - g; ++l) to[g + l] = read[l];
                }
            }
        }
    }
}

}  // namespace keld
