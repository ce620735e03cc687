#include "keld/stages/tuner/grain_reads.h"

#include <bit>

#include "keld/dsp/float_convert.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/vec4.h"

namespace keld {

[[gnu::cold, gnu::noinline]] ReadAt read_at_far(double position) noexcept {
    const double fl = std::floor(position);
    return {.i = std::isnan(fl) ? 0 : saturating_cast<std::int64_t>(fl),
            .t = std::isfinite(position) ? static_cast<float>(position - fl) : 0.0f};
}

namespace {

using Doubles = double __attribute__((vector_size(4 * sizeof(double))));
using Longs = std::int64_t __attribute__((vector_size(4 * sizeof(double))));
constexpr std::size_t QUAD = 4;

// 1.5 * 2^52: a double within 2^51 of 0 added to it lands where the spacing is 1, so the sum is the
// value rounded to a whole number, and its low mantissa bits hold that number plus 2^51 (two's
// complement below the ring's mask, negative numbers too).
constexpr double WHOLE = 0x1.8p52;
constexpr double NEAR = 0x1p51;

// Floor and fraction without a conversion to int64, which SSE2 and AVX2 only have one lane at a
// time: the nearest whole number, one lower where it lies above. Exact, so the same values as
// read_at(). The AVX2 build takes four lanes per instruction with the same operations.
[[gnu::always_inline]] inline bool grain_lanes(const float* ring, double first, double mark, double a,
                                               float formant, GrainLanes& l) noexcept {
    std::array<std::uint64_t, GRAIN_LANES> whole;
    Longs near = ~Longs{};
    for (std::size_t h = 0; h < GRAIN_LANES; h += QUAD) {
        const Doubles tt = first + static_cast<double>(h) + Doubles{0.0, 1.0, 2.0, 3.0};
        const Vec4 off = __builtin_convertvector(tt - mark, Vec4);
        const Doubles p = a + __builtin_convertvector(off * formant, Doubles);
        near &= (p < NEAR) & (p > -NEAR);
        const Doubles rounded = (p + WHOLE) - WHOLE;
        const Doubles fl = rounded - (rounded > p ? Doubles{1.0, 1.0, 1.0, 1.0} : Doubles{});
        const Vec4 t = __builtin_convertvector(p - fl, Vec4);
        const Longs bits = __builtin_bit_cast(Longs, fl + WHOLE);
        for (std::size_t k = 0; k < QUAD; ++k) {
            l.off[h + k] = off[k];
            l.t[h + k] = t[k];
            whole[h + k] = static_cast<std::uint64_t>(bits[k]);
        }
    }
    if (!(near[0] & near[1] & near[2] & near[3])) return false;
    for (std::size_t k = 0; k < GRAIN_LANES; ++k) {
        const Taps q = taps_from(ring, static_cast<std::size_t>((whole[k] - 1) & TUNER_RING_MASK));
        l.q0[k] = q.q0, l.q1[k] = q.q1, l.q2[k] = q.q2, l.q3[k] = q.q3;
    }
    return true;
}

}  // namespace

bool grain_lanes_read(const float* ring, double first, double mark, double a, float formant,
                      GrainLanes& l) noexcept {
    return Kernel<grain_lanes>::run(ring, first, mark, a, formant, l);
}

}  // namespace keld
