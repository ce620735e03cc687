#pragma once
// The raw sums of the tuner's difference function, LAG_LANES lags side by side: in the kernel
// builds (baseline and AVX2), and in an AVX2 form that takes half its subtractions as fused
// multiply-adds by one, the same values on the multiplier pipes.

#include <array>
#include <cstddef>
#include <cstdint>

namespace keld {

inline constexpr std::size_t LAG_LANES = 32;  // lags summed side by side in the difference function

using LagSums = std::array<float, LAG_LANES>;

enum class LagSumsForm : std::uint8_t { BASELINE, AVX2, AVX2_FMA };

// Sums over i < window of (f[i] - f[i + tau + k])^2 for the LAG_LANES lags tau + k, each in the
// order of i: f holds window + tau + LAG_LANES - 1 samples. Every form gives the same bits; this
// one runs the form lag_sums_form() names. [thread-safe]
LagSums lag_sums(const float* f, std::uint64_t window, std::uint64_t tau) noexcept;

// The form lag_sums() runs: the kernels' build, AVX2 with fused multiply-adds where the processor
// has them. [thread-safe]
LagSumsForm lag_sums_form() noexcept;

// lag_sums() in a given form, which this processor must run (for tests). [thread-safe]
LagSums lag_sums_in(LagSumsForm form, const float* f, std::uint64_t window, std::uint64_t tau) noexcept;

}  // namespace keld
