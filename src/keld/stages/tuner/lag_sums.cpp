#include "keld/stages/tuner/lag_sums.h"

#include <immintrin.h>

#include "keld/dsp/instruction_set.h"
#include "keld/dsp/vec4.h"

namespace keld {
namespace {

// The plain form, for both kernel builds. Side by side the lags run in vector registers; out of
// line (each build is a function of its own), the compiler knows `f` cannot point into the sums
// and vectorises without a run-time alias check. The AVX2 build takes eight lanes per instruction
// with the same operations per lane (no fused multiply-add), so both builds give the same sums; 32
// lags keep four of its additions in flight, where 16 kept two waiting on each other.
[[gnu::always_inline]] inline LagSums plain_sums(const float* f, std::uint64_t window,
                                                 std::uint64_t tau) noexcept {
    LagSums sums{};
    const auto add = [&](const float* g, float fi) {
#pragma GCC unroll 32
        for (std::size_t k = 0; k < LAG_LANES; ++k) {
            const float e = fi - g[k];
            sums[k] += e * e;
        }
    };
    // Two samples a step, the most that keeps the AVX2 build's sums and terms in registers. The
    // empty asm hides that a step's reads are those of steps before moved on by eight: GCC would
    // carry them from step to step and spill them.
    std::uint64_t i = 0;
    for (; i + 1 < window; i += 2) {
        const float* g = f + i + tau;
        asm("" : "+r"(g));
        add(g, f[i]);
        add(g + 1, f[i + 1]);
    }
    for (; i < window; ++i) add(f + i + tau, f[i]);
    return sums;
}

// Where additions and multiplications have pipes of their own (AMD's Zen), the AVX2 build's two
// additions a term (the difference and the sum) keep the adder pipes busy while the multiplier
// pipes take one multiplication. fi - g rounded once is what fma(-g, 1, fi) gives, g times 1 being
// exact: half the differences go to the multiplier pipes, with the same bits.
#define ZT_FMA_FORM gnu::target("avx2,fma")

// One sample's terms into the four sums of eight lags each.
[[ZT_FMA_FORM, gnu::always_inline]] inline void add_fma(Vec8& s0, Vec8& s1, Vec8& s2, Vec8& s3,
                                                        const float* g, float x) noexcept {
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 fi = _mm256_set1_ps(x);
    const __m256 e0 = _mm256_sub_ps(fi, _mm256_loadu_ps(g));
    const __m256 e1 = _mm256_sub_ps(fi, _mm256_loadu_ps(g + 8));
    const __m256 e2 = _mm256_fnmadd_ps(_mm256_loadu_ps(g + 16), one, fi);
    const __m256 e3 = _mm256_fnmadd_ps(_mm256_loadu_ps(g + 24), one, fi);
    __m256 q0 = _mm256_mul_ps(e0, e0), q1 = _mm256_mul_ps(e1, e1);
    __m256 q2 = _mm256_mul_ps(e2, e2), q3 = _mm256_mul_ps(e3, e3);
    // Each square rounded before its sum, as in the plain form: the compiler would otherwise fuse
    // the two into one multiply-add.
    asm("" : "+x"(q0), "+x"(q1), "+x"(q2), "+x"(q3));
    s0 = _mm256_add_ps(s0, q0);
    s1 = _mm256_add_ps(s1, q1);
    s2 = _mm256_add_ps(s2, q2);
    s3 = _mm256_add_ps(s3, q3);
}

[[ZT_FMA_FORM, gnu::noinline]] LagSums fma_sums(const float* f, std::uint64_t window,
                                                std::uint64_t tau) noexcept {
    Vec8 s0{}, s1{}, s2{}, s3{};
    std::uint64_t i = 0;
    for (; i + 1 < window; i += 2) {
        const float* g = f + i + tau;
        add_fma(s0, s1, s2, s3, g, f[i]);
        add_fma(s0, s1, s2, s3, g + 1, f[i + 1]);
    }
    for (; i < window; ++i) add_fma(s0, s1, s2, s3, f + i + tau, f[i]);
    LagSums sums;
    _mm256_storeu_ps(sums.data(), s0);
    _mm256_storeu_ps(sums.data() + 8, s1);
    _mm256_storeu_ps(sums.data() + 16, s2);
    _mm256_storeu_ps(sums.data() + 24, s3);
    return sums;
}

#undef ZT_FMA_FORM

// Settled once at load, before any audio thread runs.
const bool HAS_FMA = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") != 0;
}();

}  // namespace

LagSumsForm lag_sums_form() noexcept {
    if (kernel_set() == InstructionSet::BASELINE) return LagSumsForm::BASELINE;
    return HAS_FMA ? LagSumsForm::AVX2_FMA : LagSumsForm::AVX2;
}

LagSums lag_sums_in(LagSumsForm form, const float* f, std::uint64_t window, std::uint64_t tau) noexcept {
    switch (form) {
        case LagSumsForm::BASELINE:
            return Kernel<plain_sums>::baseline(f, window, tau);
        case LagSumsForm::AVX2:
            return Kernel<plain_sums>::avx2(f, window, tau);
        case LagSumsForm::AVX2_FMA:
            return fma_sums(f, window, tau);
    }
    return {};
}

LagSums lag_sums(const float* f, std::uint64_t window, std::uint64_t tau) noexcept {
    return lag_sums_in(lag_sums_form(), f, window, tau);
}

}  // namespace keld
