#pragma once
// Fast forms of the level conversions the sections compute per sample (libm's log10f alone costs
// about 70 instructions a call). Each is within a stated bound of the exact value for the inputs
// the callers give, normal positive levels and gains within +-750 dB; any other input (zero,
// subnormal, negative, infinite, NaN, out of range) takes the libm path and answers as std:: does.
// Bounds are checked over the whole range in tests/keld/engine/fast_math_test.cpp.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "keld/dsp/vec4.h"

namespace keld {

namespace fast_math_detail {

inline constexpr float LOG2_E = std::numbers::log2e_v<float>;
inline constexpr std::uint32_t SQRT_HALF_BITS = 0x3f3504f3;  // bits of sqrt(1/2) in f32
inline constexpr float ROUND_TO_INT = 12582912.0f;           // 1.5 x 2^23: x + it - it rounds x
// Taylor coefficients of 2^f = e^(f ln 2): (ln 2)^k / k!.
inline constexpr double LN2 = std::numbers::ln2;
inline constexpr float EXP2_C1 = static_cast<float>(LN2);
inline constexpr float EXP2_C2 = static_cast<float>(LN2 * LN2 / 2.0);
inline constexpr float EXP2_C3 = static_cast<float>(LN2 * LN2 * LN2 / 6.0);
inline constexpr float EXP2_C4 = static_cast<float>(LN2 * LN2 * LN2 * LN2 / 24.0);
inline constexpr float EXP2_C5 = static_cast<float>(LN2 * LN2 * LN2 * LN2 * LN2 / 120.0);
inline constexpr float EXP2_C6 = static_cast<float>(LN2 * LN2 * LN2 * LN2 * LN2 * LN2 / 720.0);

}  // namespace fast_math_detail

inline constexpr float DB_PER_OCTAVE_AMPLITUDE = 6.0205999f;  // 20 log10(2)
inline constexpr float DB_PER_OCTAVE_POWER = 3.0103f;         // 10 log10(2)
inline constexpr float OCTAVES_PER_DB = 0.16609640f;          // log2(10) / 20

// log2(x), within 5e-7 + 6e-8 x |log2 x| of the exact value for a normal positive x.
// [thread-safe]
inline float fast_log2(float x) noexcept {
    using namespace fast_math_detail;
    if (!(x >= FLT_MIN && x <= FLT_MAX)) return std::log2(x);
    // x = 2^e m with m in [sqrt(1/2), sqrt(2)), where the series below converges fastest.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    const std::int32_t e = static_cast<std::int32_t>(bits - SQRT_HALF_BITS) >> 23;
    const float m = std::bit_cast<float>(bits - (static_cast<std::uint32_t>(e) << 23));
    // ln m = 2 atanh t, t = (m - 1) / (m + 1), |t| <= 0.1716: the terms up to t^7 leave < 3e-8.
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float ln_m = 2.0f * t * (1.0f + t2 * (1.0f / 3.0f + t2 * (1.0f / 5.0f + t2 * (1.0f / 7.0f))));
    return static_cast<float>(e) + ln_m * LOG2_E;
}

// fast_log2 of four values side by side: each lane bit for bit what fast_log2 gives it, since
// every lane does its operations in its order (a lane outside the fast range asks libm).
// [thread-safe]
inline Vec4 fast_log2(Vec4 x) noexcept {
    using namespace fast_math_detail;
    using Int4 = std::int32_t __attribute__((vector_size(16)));
    const Bits4 bits = std::bit_cast<Bits4>(x);
    const Int4 e = std::bit_cast<Int4>(bits - SQRT_HALF_BITS) >> 23;
    const Vec4 m = std::bit_cast<Vec4>(bits - (std::bit_cast<Bits4>(e) << 23));
    const Vec4 t = (m - 1.0f) / (m + 1.0f);
    const Vec4 t2 = t * t;
    const Vec4 ln_m = 2.0f * t * (1.0f + t2 * (1.0f / 3.0f + t2 * (1.0f / 5.0f + t2 * (1.0f / 7.0f))));
    Vec4 out = __builtin_convertvector(e, Vec4) + ln_m * LOG2_E;
    const Int4 fast = (x >= FLT_MIN) & (x <= FLT_MAX);
    if (__builtin_expect(__builtin_ia32_movmskps(std::bit_cast<Vec4>(fast)) != 0xf, 0))
        for (int l = 0; l < 4; ++l)
            if (!fast[l]) out[l] = std::log2(x[l]);
    return out;
}

// 2^y, within 4e-7 relative of the exact value for y in [-126, 127]. 2^0 is exactly 1.
// [thread-safe]
inline float fast_exp2(float y) noexcept {
    using namespace fast_math_detail;
    if (!(y >= -126.0f && y <= 127.0f)) return std::exp2(y);
    // y = n + f with n the nearest integer, |f| <= 1/2: 2^n is built in the exponent bits and 2^f
    // is its Taylor series to the 6th power (the remainder is below 1.7e-7 relative).
    const float n = (y + ROUND_TO_INT) - ROUND_TO_INT;
    const float f = y - n;
    const float p =
        1.0f + f * (EXP2_C1 + f * (EXP2_C2 + f * (EXP2_C3 + f * (EXP2_C4 + f * (EXP2_C5 + f * EXP2_C6)))));
    const auto biased = static_cast<std::uint32_t>(static_cast<std::int32_t>(n) + 127);
    return p * std::bit_cast<float>(biased << 23);
}

// 20 log10(x): an amplitude in dB, within 3e-5 dB for x from 1e-12 to 1e12 (+-240 dB, where
// neighbouring floats lie 1.5e-5 dB apart) and 8e-5 dB for any normal positive x. [thread-safe]
inline float fast_amp_to_db(float x) noexcept {
    return DB_PER_OCTAVE_AMPLITUDE * fast_log2(x);
}

// 10 log10(p): a power in dB, within half the amplitude form's error. [thread-safe]
inline float fast_power_to_db(float p) noexcept {
    return DB_PER_OCTAVE_POWER * fast_log2(p);
}

// fast_amp_to_db and fast_power_to_db of four values, each lane bit for bit the scalar form.
// [thread-safe]
inline Vec4 fast_amp_to_db(Vec4 x) noexcept {
    return DB_PER_OCTAVE_AMPLITUDE * fast_log2(x);
}
inline Vec4 fast_power_to_db(Vec4 p) noexcept {
    return DB_PER_OCTAVE_POWER * fast_log2(p);
}

// 10^(dB / 20): within 2e-6 relative for |dB| <= 200 and 6e-6 up to +-750 dB; 0 dB gives exactly 1.
// [thread-safe]
inline float fast_db_to_gain(float db) noexcept {
    return fast_exp2(db * OCTAVES_PER_DB);
}

}  // namespace keld
