#pragma once
// Four f32 lanes in one SSE register (the GCC and clang vector extension); Vec8, eight in one AVX
// register or two SSE ones, is only passed to and from inlined functions (the baseline build's
// calling convention passes it otherwise than the AVX2 build's). The operators work lane by lane
// with the scalar rounding, so a loop that takes four samples side by side gives each the bits it
// gets alone; and GCC keeps such a value in a register across a loop, where it spills a std::array
// of four floats to the stack. Bits4 (Bits8) is the same register seen as bits: masks from
// comparisons, sign and exponent tests.

#include <cstdint>
#include <cstring>

namespace keld {

using Vec4 = float __attribute__((vector_size(16)));
using Bits4 = std::uint32_t __attribute__((vector_size(16)));
using Vec8 = float __attribute__((vector_size(32)));
using Bits8 = std::uint32_t __attribute__((vector_size(32)));

// Four floats from `x` and back, at any alignment.
inline Vec4 load4(const float* x) noexcept {
    Vec4 v;
    std::memcpy(&v, x, sizeof v);
    return v;
}

inline void store4(float* x, Vec4 v) noexcept {
    std::memcpy(x, &v, sizeof v);
}

}  // namespace keld
