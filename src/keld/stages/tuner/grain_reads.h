#pragma once
// Catmull-Rom reads of the tuner's input ring (TUNER_RING samples) at fractional positions: one at
// a time, and the eight samples of a grain stretch side by side.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "keld/dsp/vec4.h"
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
// fraction. Aligned so that the AVX2 build writes and reads each array as one register: a load
// that spans two narrower stores waits for them to reach the cache.
struct alignas(sizeof(Vec8)) GrainLanes {
    std::array<float, GRAIN_LANES> off, t, q0, q1, q2, q3;
};

// The GRAIN_LANES grain samples at output times first + k: each one's offset from `mark` (f32),
// read at a + offset * formant, into `l`, with the values read_at() and taps_at() give. False,
// with `l` partly written, when a read position is not within 2^51 of 0 (or not finite).
// [thread-safe]
bool grain_lanes_read(const float* ring, double first, double mark, double a, float formant,
                      GrainLanes& l) noexcept;

// grain_lanes_read's body, for the kernels that inline it.
namespace grain_detail {

// Always inlined, so the baseline build's calling convention never sees the eight lanes of a Vec8.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

using Doubles = double __attribute__((vector_size(4 * sizeof(double))));
using Longs = std::int64_t __attribute__((vector_size(4 * sizeof(double))));
inline constexpr std::size_t QUAD = 4;

// 1.5 * 2^52: a double within 2^51 of 0 added to it lands where the spacing is 1, so the sum is the
// value rounded to a whole number, and its low mantissa bits hold that number plus 2^51 (two's
// complement below the ring's mask, negative numbers too).
inline constexpr double WHOLE = 0x1.8p52;
inline constexpr double NEAR = 0x1p51;

// One of GrainLanes' arrays as a single store (a copy into it goes sixteen bytes at a time).
[[gnu::always_inline]] inline void put_lanes(std::array<float, GRAIN_LANES>& to, Vec8 v) noexcept {
    *reinterpret_cast<Vec8*>(to.data()) = v;
}

// Whether the read position of output time tt lies within 2^51 of 0 (and is finite). Each step of
// a position's working out rounds monotonically, so a grain's positions lie between those of its
// first and last samples. [thread-safe]
[[gnu::always_inline]] inline bool near_position(double tt, double mark, double a, float formant) noexcept {
    return std::fabs(a + static_cast<double>(static_cast<float>(tt - mark) * formant)) < NEAR;
}

// Floor and fraction without a conversion to int64, which SSE2 and AVX2 only have one lane at a
// time: the nearest whole number, one lower where it lies above. Exact, so the same values as
// read_at(). The AVX2 build takes four lanes per instruction with the same operations. NEAR_KNOWN:
// the caller has found every position near (near_position() of the grain's ends), so none is
// tested here.
template <bool NEAR_KNOWN = false>
[[gnu::always_inline]] inline bool grain_lanes(const float* ring, double first, double mark, double a,
                                               float formant, GrainLanes& l) noexcept {
    std::array<std::uint64_t, GRAIN_LANES> whole;
    std::array<Vec4, GRAIN_LANES / QUAD> offs, ts;
    Longs near = ~Longs{};
    Longs steps = ~Longs{};  // lane k's floor is lane 0's plus k
    double floor0 = 0.0;
    for (std::size_t h = 0; h < GRAIN_LANES; h += QUAD) {
        const Doubles tt = first + static_cast<double>(h) + Doubles{0.0, 1.0, 2.0, 3.0};
        const Vec4 off = __builtin_convertvector(tt - mark, Vec4);
        const Doubles p = a + __builtin_convertvector(off * formant, Doubles);
        near &= (p < NEAR) & (p > -NEAR);
        const Doubles rounded = (p + WHOLE) - WHOLE;
        const Doubles fl = rounded - (rounded > p ? Doubles{1.0, 1.0, 1.0, 1.0} : Doubles{});
        if (h == 0) floor0 = fl[0];
        steps &= fl == floor0 + static_cast<double>(h) + Doubles{0.0, 1.0, 2.0, 3.0};
        offs[h / QUAD] = off;
        ts[h / QUAD] = __builtin_convertvector(p - fl, Vec4);
        const Longs bits = __builtin_bit_cast(Longs, fl + WHOLE);
        for (std::size_t k = 0; k < QUAD; ++k) whole[h + k] = static_cast<std::uint64_t>(bits[k]);
    }
    put_lanes(l.off, __builtin_shufflevector(offs[0], offs[1], 0, 1, 2, 3, 4, 5, 6, 7));
    put_lanes(l.t, __builtin_shufflevector(ts[0], ts[1], 0, 1, 2, 3, 4, 5, 6, 7));
    if (!NEAR_KNOWN && !(near[0] & near[1] & near[2] & near[3])) return false;
    // At the formant factor 1 the reads mostly step by one sample: the four taps of the eight
    // lanes are then four overlapping runs of the ring, read whole.
    const auto k0 = static_cast<std::size_t>((whole[0] - 1) & TUNER_RING_MASK);
    if ((steps[0] & steps[1] & steps[2] & steps[3]) && k0 <= TUNER_RING - GRAIN_LANES - 3) {
        const auto run = [&](std::size_t m) {
            Vec8 v;
            std::memcpy(&v, ring + k0 + m, sizeof v);
            return v;
        };
        put_lanes(l.q0, run(0));
        put_lanes(l.q1, run(1));
        put_lanes(l.q2, run(2));
        put_lanes(l.q3, run(3));
        return true;
    }
    for (std::size_t k = 0; k < GRAIN_LANES; ++k) {
        const Taps q = taps_from(ring, static_cast<std::size_t>((whole[k] - 1) & TUNER_RING_MASK));
        l.q0[k] = q.q0, l.q1[k] = q.q1, l.q2[k] = q.q2, l.q3[k] = q.q3;
    }
    return true;
}

#pragma GCC diagnostic pop

}  // namespace grain_detail

}  // namespace keld
