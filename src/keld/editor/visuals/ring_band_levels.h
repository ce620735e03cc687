#pragma once
// Band levels of the newest samples of a sample ring, for the spectrum displays: a Hann-windowed
// transform of the newest n samples, bin magnitudes scaled so a full-scale sine reads 1, and the
// mean power of the bins between adjacent band edges in dB. Also the logarithmic frequency grid
// the displays evaluate their spectra on. [editor-thread] (no state; thread-safe in fact)

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "keld/editor/core/band_levels.h"

namespace keld {

inline constexpr float SPECTRUM_FLOOR_DB = BAND_LEVEL_FLOOR_DB;  // the match EQ's floor: one scale
// The largest transform the work buffers hold: the visual rings' length.
inline constexpr std::size_t SPECTRUM_MAX_FFT = 4096;
// Callers raise the host rate to this before they ask for a spectrum.
inline constexpr float SPECTRUM_MIN_RATE = 8000.0f;

// Magnitudes of bins 0 .. n/2 - 1 of a transform of length n into `out` (as many as it holds):
// sqrt(re^2 + im^2) x 4 / n. [thread-safe]
void spectrum_bin_magnitudes(std::span<const float> re, std::span<const float> im, std::size_t n,
                             std::span<float> out) noexcept;

// One level per adjacent pair of ascending `edges` (Hz) into `out` (as many as both allow):
// 10 log10 of the mean squared magnitude of the bins floor(lo / w) (at least 1: the DC bin never
// counts) up to, not including, max(that + 1, floor(hi / w)) (at most the bin count), floored at
// -140 dB. A band narrower than a bin reads one bin. A band whose first bin is at or past the last
// bin, a non-finite edge or bin width, or a non-finite mean reads -140 dB. Returns how many levels
// were written. [thread-safe]
std::size_t band_levels_db(std::span<const float> magnitudes, float bin_hz, std::span<const float> edges,
                           std::span<float> out) noexcept;

// Band levels (dB) of the newest `n` samples of `ring` (`write_pos` the running or wrapped index of
// the next sample to be written) at `rate` Hz between adjacent `edges`, into `out`; returns how
// many. n must be a power of two of at least 2, no more than the ring's length and
// SPECTRUM_MAX_FFT; otherwise every level reads -140 dB. Allocates nothing: the work buffers live
// on the stack. [editor-thread]
std::size_t magnitude_spectrum(std::span<const std::atomic<float>> ring, std::uint64_t write_pos,
                               std::size_t n, float rate, std::span<const float> edges,
                               std::span<float> out) noexcept;

// The frequencies 20 x 1000^(i / n) Hz for i = first .. last inclusive (empty when first > last):
// 20 Hz at i = 0 to 20 kHz at i = n. Allocates. [thread-safe]
[[nodiscard]] std::vector<float> sample_curve(int first, int last, int n);

}  // namespace keld
