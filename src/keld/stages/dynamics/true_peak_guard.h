#pragma once
// The last gain of the true-peak output path. The limiter there runs at twice the rate and holds
// its own samples under the ceiling, but the decimator after it, and the points between the
// samples it leaves, still go over. The guard reads the true peak of the engine-rate output at
// eight points per sample and lowers the gain ahead of each peak with the limiter's own law.

#include <array>
#include <cstdint>
#include <span>

#include "keld/stages/dynamics/output_limiter.h"

namespace keld {

// Samples on either side of a point that the peak reader interpolates from: a sample's peak is
// known this many samples after it arrives.
inline constexpr std::size_t TRUE_PEAK_HALF = 16;
inline constexpr std::size_t TRUE_PEAK_POINTS = 8;  // read per sample, the sample itself first
inline constexpr float TRUE_PEAK_LOOKAHEAD_S = 0.0005f;

struct TruePeakGuard {
    // Kaiser-windowed sinc per point: taps[m][k] weighs the sample m - HALF + 1 places from the
    // interval's start for point k / POINTS (flat within 0.05 dB up to 0.45 of the rate).
    std::array<std::array<float, TRUE_PEAK_POINTS>, 2 * TRUE_PEAK_HALF> taps{};
    float reach = 0.0f;  // the largest sum of tap magnitudes over the points
    // The newest 2 x HALF samples per channel, stored twice so that they are always contiguous
    // from `pos` (oldest first).
    std::array<float, 4 * TRUE_PEAK_HALF> ring_l{}, ring_r{};
    std::size_t pos = 0;
    float last_peak = 0.0f;  // true peak of the interval before the one read last
    Limiter limiter;         // the gain law, run at the engine rate with its own look-ahead
};

// Silent, unity gain. Allocates. [main-thread]
TruePeakGuard true_peak_guard_new(float rate);

// Back to how true_peak_guard_new left it, in place. [audio-thread]
void true_peak_guard_reset(TruePeakGuard& g) noexcept;

// Samples the guard delays by, active or not: the reader's half length and the look-ahead.
// [thread-safe]
std::uint64_t true_peak_guard_delay(float rate) noexcept;

// The guard over a run of pairs in place, with `peaks` as scratch; gains[i] takes the gain applied
// to pair i. Inactive (`active` false, or the limiter off in `cs`), the pairs are only delayed.
// All spans as long as `left`. [audio-thread]
void true_peak_guard_run(TruePeakGuard& g, const ClipSettings& cs, bool active, std::span<float> left,
                         std::span<float> right, std::span<float> peaks, std::span<float> gains) noexcept;

}  // namespace keld
