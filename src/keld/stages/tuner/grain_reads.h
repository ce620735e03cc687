#pragma once
// Catmull-Rom reads of the tuner's input ring (TUNER_RING samples) at fractional positions: one at
// a time, and the eight samples of a grain stretch side by side.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "keld/stages/tuner/tuner.h"

namespace keld {

// A read position as ring position and fraction: i = floor(position), t = position - i.
struct ReadAt {
    std::int64_t i = 0;
    float t = 0.0f;
};

// The four taps of a read around ring position i (i - 1 .. i + 2).
struct Taps {
    float q0 = 0.0f, q1 = 0.0f, q2 = 0.0f, q3 = 0.0f;
};

// Past 2^52 the floor saturates, and a position that is not finite reads index 0 at fraction 0.
// [thread-safe]
ReadAt read_at_far(double position) noexcept;

// Below 2^52 a position's floor is its truncation, one lower for a negative fraction, without the
// library call. [thread-safe]
[[gnu::always_inline]] inline ReadAt read_at(double position) noexcept {
    if (!(std::fabs(position) < 0x1p52)) return read_at_far(position);
    auto i = static_cast<std::int64_t>(position);
    if (static_cast<double>(i) > position) --i;
    return {.i = i, .t = static_cast<float>(position - static_cast<double>(i))};
}

// The taps whose first, at i - 1, is at ring index k (k < TUNER_RING). [thread-safe]
[[gnu::always_inline]] inline Taps taps_from(const float* ring, std::size_t k) noexcept {
    if (k <= TUNER_RING - 4) return {ring[k], ring[k + 1], ring[k + 2], ring[k + 3]};  // the usual case
    const auto at = [&](std::size_t m) { return ring[(k + m) & TUNER_RING_MASK]; };
    return {at(0), at(1), at(2), at(3)};
}

[[gnu::always_inline]] inline Taps taps_at(const float* ring, std::int64_t i) noexcept {
    return taps_from(ring, static_cast<std::size_t>(static_cast<std::uint64_t>(i - 1) & TUNER_RING_MASK));
}

inline constexpr std::size_t GRAIN_LANES = 8;  // grain samples windowed and interpolated side by side

// A stretch of up to GRAIN_LANES grain samples: each one's offset from the mark, its read taps and
// fraction.
struct GrainLanes {
    std::array<float, GRAIN_LANES> off, t, q0, q1, q2, q3;
};

// The GRAIN_LANES grain samples at output times first + k: each one's offset from `mark` (f32),
// read at a + offset * formant, into `l`, with the values read_at() and taps_at() give. False,
// with `l` partly written, when a read position is not within 2^51 of 0 (or not finite).
// [thread-safe]
bool grain_lanes_read(const float* ring, double first, double mark, double a, float formant,
                      GrainLanes& l) noexcept;

}  // namespace keld
