#include "keld/dsp/libm_exp.h"

#include <immintrin.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "keld/dsp/instruction_set.h"

namespace keld {
namespace {

// glibc's expf: x N / ln 2 = k + r with k the nearest integer (N = 32), then
// exp(x) = 2^(k / N) 2^(r / N), the first from TABLE[k mod N] with k / N added to its exponent,
// the second a cubic in r. Constants as the library holds them, in their bits.
constexpr std::array<std::uint64_t, 32> TABLE{
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51, 0x3fef72b83c7d517b,
    0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1, 0x3fef06fe0a31b715, 0x3feef1a7373aa9cb,
    0x3feedea64c123422, 0x3feece086061892d, 0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429,
    0x3feea47eb03a5585, 0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d, 0x3feee89f995ad3ad,
    0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069, 0x3fef5818dcfba487, 0x3fef7c97337b9b5f,
    0x3fefa4afa2a490da, 0x3fefd0765b6e4540};
constexpr std::uint64_t INV_LN2_N = 0x40471547652b82fe;  // N / ln 2
constexpr std::uint64_t SHIFT = 0x4338000000000000;      // 1.5 x 2^52: adding it rounds to an integer
constexpr std::uint64_t C0 = 0x3ebc6af84b912394, C1 = 0x3f2ebfce50fac4f3, C2 = 0x3f962e42ff0c52d6;
constexpr int TABLE_BITS = 5;
// |x| from 88 up (its top 12 bits, sign dropped, from 0x42b), infinities and NaN: the library's
// own path for overflow, underflow and the special values.
constexpr std::int32_t FAST_TOP_MAX = 0x42a;

// Four lanes as the library's FMA build computes one; lanes outside its fast range ask std::exp.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m128 exp4_fma(__m128 x) noexcept {
    const __m256d inv = _mm256_set1_pd(std::bit_cast<double>(INV_LN2_N));
    const __m256d shift = _mm256_set1_pd(std::bit_cast<double>(SHIFT));
    const __m256d xd = _mm256_cvtps_pd(x);
    __m256d kd = _mm256_fmadd_pd(inv, xd, shift);
    const __m256i ki = _mm256_castpd_si256(kd);
    kd = _mm256_sub_pd(kd, shift);
    const __m256d r = _mm256_fmsub_pd(inv, xd, kd);
    const __m256i index = _mm256_and_si256(ki, _mm256_set1_epi64x((1 << TABLE_BITS) - 1));
    // The table's four entries by four loads: a gather of them took a fifth longer a value.
    const __m128i low = _mm256_castsi256_si128(index), high = _mm256_extracti128_si256(index, 1);
    const auto entry = [](long long i) { return static_cast<long long>(TABLE[static_cast<std::size_t>(i)]); };
    const __m256i looked_up =
        _mm256_set_epi64x(entry(_mm_extract_epi64(high, 1)), entry(_mm_cvtsi128_si64(high)),
                          entry(_mm_extract_epi64(low, 1)), entry(_mm_cvtsi128_si64(low)));
    const __m256i t = _mm256_add_epi64(looked_up, _mm256_slli_epi64(ki, 52 - TABLE_BITS));
    const __m256d z = _mm256_fmadd_pd(_mm256_set1_pd(std::bit_cast<double>(C0)), r,
                                      _mm256_set1_pd(std::bit_cast<double>(C1)));
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d y = _mm256_fmadd_pd(_mm256_set1_pd(std::bit_cast<double>(C2)), r, _mm256_set1_pd(1.0));
    y = _mm256_fmadd_pd(z, r2, y);
    y = _mm256_mul_pd(y, _mm256_castsi256_pd(t));
    __m128 out = _mm256_cvtpd_ps(y);
    const __m128i top = _mm_and_si128(_mm_srli_epi32(_mm_castps_si128(x), 20), _mm_set1_epi32(0x7ff));
    const int slow = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(top, _mm_set1_epi32(FAST_TOP_MAX))));
    if (__builtin_expect(slow != 0, 0)) {
        alignas(16) std::array<float, 4> in{}, res{};
        _mm_store_ps(in.data(), x);
        _mm_store_ps(res.data(), out);
        for (int l = 0; l < 4; ++l)
            if (slow & (1 << l)) res[static_cast<std::size_t>(l)] = std::exp(in[static_cast<std::size_t>(l)]);
        out = _mm_load_ps(res.data());
    }
    return out;
}

[[gnu::target("avx2,fma")]] void exp_run_fma(const float* in, float* out, std::size_t n) noexcept {
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) _mm_storeu_ps(out + k, exp4_fma(_mm_loadu_ps(in + k)));
    if (k == n) return;
    alignas(16) std::array<float, 4> rest{};
    for (std::size_t j = k; j < n; ++j) rest[j - k] = in[j];
    _mm_store_ps(rest.data(), exp4_fma(_mm_load_ps(rest.data())));
    for (std::size_t j = k; j < n; ++j) out[j] = rest[j - k];
}

// Whether the vector form gives what this machine's std::exp gives: the processor runs it, and
// over a sweep of the arguments the sections pass (and the library's own paths beyond them) it
// agrees with std::exp bit for bit. Any other libm, or its plain build, leaves it unused.
bool vector_form_agrees() noexcept {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return false;
    constexpr std::size_t PROBES = 4096;
    std::array<float, PROBES> x{}, y{};
    for (std::size_t k = 0; k < PROBES; ++k)
        x[k] = -110.0f + 220.0f * static_cast<float>(k) / static_cast<float>(PROBES - 1);
    exp_run_fma(x.data(), y.data(), PROBES);
    for (std::size_t k = 0; k < PROBES; ++k)
        if (std::bit_cast<std::uint32_t>(y[k]) != std::bit_cast<std::uint32_t>(std::exp(x[k]))) return false;
    return true;
}

// Settled once at load, before any audio thread runs.
const bool VECTOR_FORM = vector_form_agrees();

}  // namespace

bool exp_run_vectorised() noexcept {
    return VECTOR_FORM;
}

void exp_run(std::span<float> x) noexcept {
    if (VECTOR_FORM && kernel_set() == InstructionSet::AVX2) return exp_run_fma(x.data(), x.data(), x.size());
    for (float& v : x) v = v == 0.0f ? 1.0f : std::exp(v);
}

}  // namespace keld
