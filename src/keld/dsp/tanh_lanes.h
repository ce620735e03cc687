#pragma once
// std::tanh of eight f32 lanes, each lane the bits the scalar call gives with Debian 12's libm
// (glibc 2.36: tanhf on expm1f, Sun's fdlibm algorithms in f32). A loop that shapes a run with it
// gives what a loop of std::tanh gives, several times faster: every lane works out each case of
// the algorithm with the same single IEEE operations (no fused multiply-add) and keeps its own.
// tests/keld/dsp/tanh_lanes_test.cpp holds it to std::tanh across the range of f32, in each build.

#include <array>
#include <bit>
#include <cstdint>

#include "keld/dsp/vec4.h"

// Every function here takes or returns eight lanes and is inlined, so the baseline build's calling
// convention never sees them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace keld {
namespace tanh_detail {

// y times 2^k, by adding k to its exponent field (no lane here leaves the normal range).
[[gnu::always_inline]] inline Vec8 times_two_to(Vec8 y, Ints8 k) noexcept {
    return std::bit_cast<Vec8>(std::bit_cast<Bits8>(y) + (std::bit_cast<Bits8>(k) << 23));
}

// Sun's split of ln 2 (a high part with trailing zeros, so k ln2_hi is exact) and the scaled
// coefficients of its expm1 on [-ln2/2, ln2/2], as fdlibm writes them.
constexpr float LN2_HI = 6.9313812256e-01f;   // 0x3f317180
constexpr float LN2_LO = 9.0580006145e-06f;   // 0x3717f7d1
constexpr float INV_LN2 = 1.4426950216e+00f;  // 0x3fb8aa3b
constexpr float Q1 = -3.3333335072e-02f, Q2 = 1.5873016091e-03f, Q3 = -7.9365076090e-05f,
                Q4 = 4.0082177293e-06f, Q5 = -2.0109921195e-07f;

// Whether any lane of a comparison's mask is set.
[[gnu::always_inline]] inline bool any_lane(Ints8 mask) noexcept {
    const auto q = std::bit_cast<std::array<std::uint64_t, 4>>(mask);
    return ((q[0] | q[1]) | (q[2] | q[3])) != 0;
}

// expm1f of lanes in (-2, 0) or [2, 44): what tanh asks of it. The overflow and -1 cases lie
// outside, and so does k = 1 (a positive a of 2 or more gives k >= 3).
[[gnu::always_inline]] inline Vec8 expm1_lanes(Vec8 a) noexcept {
    // Magnitudes' bits below 2^31: signed comparisons order them, one instruction each.
    const Ints8 ha = std::bit_cast<Ints8>(a) & 0x7fffffff;
    const Ints8 negative = std::bit_cast<Ints8>(a) < 0;
    // a = k ln2 + r, with r kept as hi - lo and c the rounding of that difference. Within 1.5 ln2
    // k is -1 (a is negative there); within ln2 / 2 it is 0 (and hi - lo is then a itself, c 0).
    const Ints8 beyond_half = ha > 0x3eb17218;      // |a| > ln2 / 2
    const Ints8 within_one_half = ha < 0x3f851592;  // |a| < 1.5 ln2
    const Ints8 rounded =
        __builtin_convertvector(INV_LN2 * a + select8(negative, splat8(-0.5f), splat8(0.5f)), Ints8);
    Ints8 k = select8(within_one_half, Ints8{} - 1, rounded);
    k &= beyond_half;
    const Vec8 t = __builtin_convertvector(k, Vec8);
    const Vec8 hi = a - t * LN2_HI;
    const Vec8 lo = t * LN2_LO;
    const Vec8 r = hi - lo;
    const Vec8 c = (hi - r) - lo;

    // expm1 r by the rational form on the primary range, then scaled back by 2^k.
    const Vec8 hfx = 0.5f * r;
    const Vec8 hxs = r * hfx;
    const Vec8 r1 = 1.0f + hxs * (Q1 + hxs * (Q2 + hxs * (Q3 + hxs * (Q4 + hxs * Q5))));
    const Vec8 u = 3.0f - r1 * hfx;
    const Vec8 e = hxs * ((r1 - u) / (6.0f - r * u));
    const Vec8 k_zero = r - (r * e - hxs);
    const Vec8 f = (r * (e - c) - c) - hxs;
    const Vec8 k_minus_one = 0.5f * (r - f) - 0.5f;
    const Vec8 k_far = times_two_to(1.0f - (f - r), k) - 1.0f;  // k <= -2 or k > 56
    // 2 <= k < 23: (1 - 2^-k) - (f - r), scaled; 23 <= k <= 56: r - (f + 2^-k) + 1, scaled.
    const Ints8 near = (k > 0) & (k < 23);
    const Bits8 shift = std::bit_cast<Bits8>(select8(near, k, Ints8{} + 1));
    const Vec8 one_less = std::bit_cast<Vec8>(0x3f800000u - ((Bits8{} + 0x1000000u) >> shift));
    Vec8 y = select8(near, times_two_to(one_less - (f - r), k), k_far);
    // Only from |a| = 22.5 ln2 (tanh of 7.8 and above): looked at when a lane needs it.
    const Ints8 mid = (k >= 23) & (k <= 56);
    if (any_lane(mid)) {
        const Vec8 two_to_minus_k = std::bit_cast<Vec8>((0x7fu - std::bit_cast<Bits8>(k)) << 23);
        y = select8(mid, times_two_to((r - (f + two_to_minus_k)) + 1.0f, k), y);
    }
    y = select8(k == -1, k_minus_one, y);
    y = select8(k == 0, k_zero, y);
    return select8(ha < 0x33000000, a, y);  // |a| < 2^-25: a itself
}

}  // namespace tanh_detail

// std::tanh of each lane, bit for bit. [thread-safe]
[[gnu::always_inline]] inline Vec8 tanh_lanes(Vec8 x) noexcept {
    using namespace tanh_detail;
    const Bits8 bits = std::bit_cast<Bits8>(x);
    const Ints8 ix = std::bit_cast<Ints8>(bits & 0x7fffffffu);  // signed comparisons order it
    const Vec8 ax = std::bit_cast<Vec8>(ix);
    // From |x| = 1 up, 1 - 2 / (expm1(2|x|) + 2); below, -t / (t + 2) with t = expm1(-2|x|).
    const Ints8 from_one = ix >= 0x3f800000;
    const Ints8 saturated = ix >= 0x41b00000;  // |x| >= 22 (inf and NaN too)
    const Ints8 small = ix < 0x24000000;       // |x| < 2^-55
    const Vec8 arg = select8(saturated | small, splat8(-1.0f), select8(from_one, 2.0f * ax, -2.0f * ax));
    const Vec8 t = expm1_lanes(arg);
    Vec8 z = select8(from_one, 1.0f - 2.0f / (t + 2.0f), -t / (t + 2.0f));
    z = select8(saturated, splat8(1.0f), z);  // 1 - 1e-30, rounded
    z = std::bit_cast<Vec8>(std::bit_cast<Bits8>(z) ^ (bits & 0x80000000u));
    z = select8(small, x * (1.0f + x), z);
    const Vec8 inv = 1.0f / x;
    const Vec8 not_finite = select8(std::bit_cast<Ints8>(bits) < 0, inv - 1.0f, inv + 1.0f);
    return select8(ix >= 0x7f800000, not_finite, z);
}

}  // namespace keld

#pragma GCC diagnostic pop
