#pragma once
// std::exp over a run of floats, four at a time where that keeps libm's bits: the sections'
// gain computers turn a reduction into a gain with std::exp every sample, and their outputs are
// pinned to libm's results, so a faster form must give exactly those. On x86-64 with AVX2 and FMA
// glibc's expf computes in double from a 32-entry table and a cubic, fused multiply-adds where
// its FMA build contracted them; the vector form does those operations lane by lane. It runs only
// where a check at load found it giving what std::exp gives; elsewhere, and in the baseline
// kernel build, std::exp runs a value at a time.

#include <span>

namespace keld {

// Each x[k] in place of std::exp(x[k]), bit for bit. An argument of +-0 gives 1 without a call.
// [thread-safe]
void exp_run(std::span<float> x) noexcept;

// Whether exp_run takes four at a time in the AVX2 kernel build on this machine. [thread-safe]
bool exp_run_vectorised() noexcept;

}  // namespace keld
