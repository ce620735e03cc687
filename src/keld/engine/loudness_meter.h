#pragma once
// Loudness of the output after ITU-R BS.1770: K-weighting, 100 ms blocks, momentary (400 ms),
// short-term (3 s) and integrated loudness with the relative gate on a 0.1 LU histogram.

#include <array>
#include <cstdint>
#include <span>

#include "keld/dsp/biquad.h"

namespace keld {

inline constexpr std::size_t LOUDNESS_RING = 30;   // 100 ms blocks of the short-term window
inline constexpr std::size_t LOUDNESS_BINS = 760;  // 0.1 LU from -70 LUFS
inline constexpr float LOUDNESS_FLOOR = -70.0f;

struct LoudnessMeter {
    std::array<std::array<Biquad, 2>, 2> weighting{};  // per channel: high shelf, then high-pass
    double sum = 0.0;
    std::uint64_t count = 0;
    std::uint64_t block_len = 1;  // trunc(0.1 x rate)
    std::array<double, LOUDNESS_RING> ring{};
    std::uint64_t ring_pos = 0;
    std::array<double, LOUDNESS_BINS> bin_power{};
    std::array<std::uint32_t, LOUDNESS_BINS> bin_count{};
    double total_power = 0.0;
    std::uint64_t total_count = 0;
    float momentary = LOUDNESS_FLOOR, short_term = LOUDNESS_FLOOR, integrated = LOUDNESS_FLOOR;  // LUFS
};

// A silent meter for `rate` with no history. [any thread]
LoudnessMeter loudness_meter_new(float rate) noexcept;

// Silence and an empty history, the weighting kept. [audio-thread]
void loudness_meter_clear(LoudnessMeter& m) noexcept;

// The integrated measurement starts over: histogram and totals empty, the value at its floor; the
// momentary and short-term windows run on. [audio-thread]
void loudness_meter_restart_integrated(LoudnessMeter& m) noexcept;

// One output pair. [audio-thread]
void loudness_meter_push(LoudnessMeter& m, float left, float right) noexcept;

// Output pairs in order, as loudness_meter_push takes them one at a time, up to and including the
// first that completes a 100 ms block: the readings change only there. Returns how many it took
// (all of `left`, or fewer when a block completed). `right` is as long as `left`. [audio-thread]
std::size_t loudness_meter_run(LoudnessMeter& m, std::span<const float> left,
                               std::span<const float> right) noexcept;

}  // namespace keld
