#pragma once
// The largest magnitude over a span of samples, as the sections' peak meters take it.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "keld/dsp/vec4.h"

namespace keld {

// max(held, |x[0]|, |x[1]|, ...) with std::max sample after sample: a NaN sample leaves the peak
// as it was. Selecting the largest is exact in any order, so sixteen samples are compared side by
// side in four vectors; one at a time, every sample waits on the compare of the one before.
// [thread-safe]
inline float span_peak(float held, std::span<const float> x) noexcept {
    constexpr std::size_t VEC = 4, ACCUMULATORS = 4, STEP = VEC * ACCUMULATORS;
    constexpr std::uint32_t MAGNITUDE_BITS = 0x7fffffff;  // all but the sign
    std::size_t k = 0;
    if (x.size() >= STEP) {
        Vec4 acc[ACCUMULATORS];
        for (Vec4& a : acc) a = Vec4{} + held;
        for (; k + STEP <= x.size(); k += STEP) {
#pragma GCC unroll 4
            for (std::size_t j = 0; j < ACCUMULATORS; ++j) {
                Vec4 v;
                std::memcpy(&v, x.data() + k + j * VEC, sizeof v);
                v = std::bit_cast<Vec4>(std::bit_cast<Bits4>(v) & MAGNITUDE_BITS);
                acc[j] = acc[j] < v ? v : acc[j];  // std::max's choice, a NaN sample included
            }
        }
        for (const Vec4& a : acc)
            for (std::size_t l = 0; l < VEC; ++l) held = std::max(held, a[l]);
    }
    // Over the rest as a span of its own: indexed from k, GCC 12 cannot bound the loop when the
    // size is known where this is inlined, and warns of an overflow that cannot happen.
    for (const float v : x.subspan(k)) held = std::max(held, std::fabs(v));
    return held;
}

}  // namespace keld
