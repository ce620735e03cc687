#pragma once
// SMOOTH, the dynamic resonance smoother of the dynamics section: an FFT of the vocal every 1/8
// window finds, in twenty log-spaced regions, those whose peak stands out from their neighbours, and
// twenty peaking cuts (the audio path: no latency) pull them back with attack and release.

#include <array>
#include <cstdint>
#include <vector>

#include "keld/dsp/biquad.h"
#include "keld/dsp/fft.h"
#include "keld/records/stage_settings.h"

namespace keld {

inline constexpr std::size_t SMOOTH_BANDS = 20;

struct SmoothState {
    Fft fft;
    std::uint64_t n = 0;  // FFT size
    std::vector<float> ring;
    std::uint64_t write = 0, hop = 0, hop_count = 0;
    std::vector<float> window;  // Hann
    std::vector<float> re, im;
    std::array<std::uint64_t, SMOOTH_BANDS> lo{}, hi{};  // bin range [lo, hi)
    std::array<Biquad, SMOOTH_BANDS> filter{};
    std::array<float, SMOOTH_BANDS> applied{};  // cut the filter was designed for, dB
    std::array<float, SMOOTH_BANDS> centre{};   // Hz
    std::array<float, SMOOTH_BANDS> target{};   // cut, dB
    std::array<float, SMOOTH_BANDS> target_centre{};
    std::array<float, SMOOTH_BANDS> smoothed{};  // cut, dB
    std::array<float, SMOOTH_BANDS> weight{};
    std::array<float, SMOOTH_BANDS> nominal{};  // Hz
    std::array<float, SMOOTH_BANDS> held{};     // held maximum cut, dB; its reader lowers it
    float rate = 0.0f;
    std::uint64_t mode = 0;  // 0 or 1
    std::uint32_t counter = 0;
    float attack = 0.0f, release = 0.0f;  // per 16-sample step
    float q = 2.0f;
    std::array<float, 5> weight_inputs{};  // lo, hi, low, mid, high as last used
    float largest_cut = 0.0f;              // dB, of the last smoother step
};

// For this rate (FFT of 2048, 4096 or 8192). Allocates. [main-thread]
SmoothState dynamics_band_helper_new(float rate);

// As dynamics_band_helper_new left it, in place. [audio-thread]
void smooth_reset(SmoothState& s) noexcept;

// Applies a change of the mode. [audio-thread]
void dynamics_band_process(SmoothState& s, std::uint64_t mode) noexcept;

// Region weights, recomputed when an input changed. [audio-thread]
void dynamics_band_helper(SmoothState& s, float xlo, float xhi, const std::array<float, 3>& regions) noexcept;

// One analysis of the ring. [audio-thread]
void smooth_process(SmoothState& s, float amount) noexcept;

// One 16-sample step of the cuts and centres; redesigns moved filters. [audio-thread]
void spectral_smoother_process(SmoothState& s) noexcept;

// Clears the unit after a non-finite output. [audio-thread]
void spectral_smoother_reset(SmoothState& s) noexcept;

// The per-sample step: analysis, smoother and the twenty cuts. A non-finite result resets the unit
// and returns x. [audio-thread]
float smooth_sample(SmoothState& s, const SmoothSettings& settings, float x) noexcept;

}  // namespace keld
