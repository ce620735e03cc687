#pragma once
// Four f32 lanes in one SSE register (the GCC and clang vector extension); Vec8, eight in one AVX
// register or two SSE ones, is only passed to and from always-inline functions (the baseline build's
// calling convention passes it otherwise than the AVX2 build's). The operators work lane by lane
// with the scalar rounding, so a loop that takes four samples side by side gives each the bits it
// gets alone; and GCC keeps such a value in a register across a loop, where it spills a std::array
// of four floats to the stack. Bits4 (Bits8) is the same register seen as bits: masks from
// comparisons, sign and exponent tests.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace keld {

using Vec4 = float __attribute__((vector_size(16)));
using Bits4 = std::uint32_t __attribute__((vector_size(16)));
using Vec8 = float __attribute__((vector_size(32)));
using Bits8 = std::uint32_t __attribute__((vector_size(32)));
using Ints8 = std::int32_t __attribute__((vector_size(32)));  // what comparisons of Vec8 give

// The step of a loop that takes a Vec4 of samples at a time.
inline constexpr std::size_t VEC4_LANES = 4;

// Four floats from `x` and back, at any alignment.
inline Vec4 load4(const float* x) noexcept {
    Vec4 v;
    std::memcpy(&v, x, sizeof v);
    return v;
}

inline void store4(float* x, Vec4 v) noexcept {
    std::memcpy(x, &v, sizeof v);
}

// Always inlined, so the baseline build's calling convention never sees their eight lanes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// Eight lanes of v.
[[gnu::always_inline]] inline Vec8 splat8(float v) noexcept {
    return Vec8{v, v, v, v, v, v, v, v};
}

// a in the lanes where `mask` (a comparison's: all ones or zero) is set, else b.
[[gnu::always_inline]] inline Vec8 select8(Ints8 mask, Vec8 a, Vec8 b) noexcept {
    const Bits8 m = std::bit_cast<Bits8>(mask);
    return std::bit_cast<Vec8>((std::bit_cast<Bits8>(a) & m) | (std::bit_cast<Bits8>(b) & ~m));
}

[[gnu::always_inline]] inline Ints8 select8(Ints8 mask, Ints8 a, Ints8 b) noexcept {
    return (a & mask) | (b & ~mask);
}

#pragma GCC diagnostic pop

}  // namespace keld
