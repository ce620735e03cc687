#pragma once
// Restoration: the noise remover and room remover of the input stage, on the mono input. Short-time
// spectral gain: sine-windowed frames at a hop of a quarter frame, a Wiener-style noise gain and a
// reverberation gain per bin, spread and smoothed, then overlap-add. While on it is one frame minus
// one sample late; the listen switch outputs what it removes, time-aligned.

#include <array>
#include <cstdint>
#include <vector>

#include "keld/dsp/fft.h"
#include "keld/records/stage_settings.h"

namespace keld {

inline constexpr std::size_t RESTORE_HISTORY = 32;  // frames of power history (room look-back)

struct SpectralProcessor {
    std::uint64_t max_n = 0;  // N: the largest frame of the rate
    Fft full, half;           // lengths N and N/2
    std::vector<float> window, ring, accum, out, re, im, dry;
    // Per bin, N/2 + 1 each.
    std::vector<float> fast, slow, noise, wiener_prev, post_prev, noise_gain, room_gain, spread, applied;
    std::vector<float> history;  // RESTORE_HISTORY rows of N/2 + 1 fast-power spectra
    std::uint64_t n = 0, hop = 0;
    std::uint64_t write = 0, read = 0, hop_count = 0, history_row = 0, frames = 0, dry_pos = 0;
    float sample_rate = 0.0f;
    // What the last frame's gains did to its level: output over input amplitude, 1 when silent.
    float gain_reading = 1.0f;
};

// Frame N of 1024, 2048 or 4096 by rate; buffers for N, then the normal frame. Allocates. [main-thread]
SpectralProcessor spectral_processor_new(float sample_rate);

// Frame length N/2 when `fast`, else N, and every buffer and counter as after construction.
// [audio-thread]
void analysis_window_rebuild(SpectralProcessor& p, bool fast) noexcept;

// One frame: analysis, gains, synthesis; fills the next hop of output. [audio-thread]
void restore_process(SpectralProcessor& p, const RestoreSettings& s) noexcept;

// One input sample in, the sample of n - 1 samples ago out (cleaned, or what was removed while
// `listen`). [audio-thread]
float restore_sample(SpectralProcessor& p, const RestoreSettings& s, float x) noexcept;

// The latency restoration wants: one frame minus one sample while a remover is on and the quality
// mode allows it, else 0. [thread-safe]
std::uint64_t restore_latency_wanted(const SpectralProcessor& p, const RestoreSettings& s,
                                     bool latency_features) noexcept;

// Keeps `latency` and the frame length in step with the settings: a switch-on or a change of the
// frame rebuilds (and so resets) the processor; switching off keeps its state. [audio-thread]
void update_restore_latency(SpectralProcessor& p, std::uint64_t& latency, const RestoreSettings& s,
                            bool latency_features) noexcept;

}  // namespace keld
