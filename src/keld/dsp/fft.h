#pragma once
// Power-of-two complex transform shared by restoration, the linear-phase equaliser and the spectral
// smoothing: iterative radix-2 decimation in time over single-precision twiddle tables, so that every
// user gets the same rounding.

#include <cstdint>
#include <span>
#include <vector>

namespace keld {

// Tables for one transform length; immutable after fft_new.
struct Fft {
    std::uint64_t n = 0;
    std::vector<float> cos_table;        // n/2 entries, cos(j x 2 pi / n) in f32
    std::vector<float> sin_table;        // n/2 entries
    std::vector<std::uint32_t> bit_rev;  // n entries: i with its log2(n) low bits reversed
};

// Tables for length n, a power of two of at least 4; any other n is a programming error and aborts.
// Allocates. [main-thread]
Fft fft_new(std::uint64_t n);

// In place over the first n elements of `re` and `im` (each at least n long). Forward uses
// e^(-i 2 pi k t / n), inverse e^(+i 2 pi k t / n); neither scales. [audio-thread]
void fft_transform(const Fft& fft, std::span<float> re, std::span<float> im, bool inverse) noexcept;

// The same forward transform without tables, for callers that hold none (the editor's spectrum
// displays): twiddles are a running product of one rotation per stage, so any power-of-two length
// works and nothing is allocated. Lengths below 2 are left as they are; `re` and `im` have the same
// power-of-two length. [thread-safe]
void fft_in_place(std::span<float> re, std::span<float> im) noexcept;

}  // namespace keld
