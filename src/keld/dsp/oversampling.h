#pragma once
// 2x polyphase interpolator and decimator on one 33-tap windowed-sinc low-pass, plus the 16-sample
// delay that gives the base-rate path the same latency. Nested twice it gives 4x.

#include <array>
#include <cstdint>
#include <span>

namespace keld {

inline constexpr std::size_t OS_TAPS = 33;
inline constexpr std::size_t OS_HALF = 17;  // taps per polyphase branch
inline constexpr std::size_t OS_BYPASS_DELAY = 16;

// Two consecutive 2x-rate samples, y0 first.
struct OsPair {
    float y0 = 0.0f;
    float y1 = 0.0f;
};

struct Oversampler {
    // Interpolator: 17 inputs stored twice (at p and p + 17), so the newest 17 are contiguous from p.
    std::array<float, 2 * OS_HALF> up_hist{};
    std::uint64_t up_pos = 0;
    std::array<float, OS_HALF> even{};  // h0, h2, .., h32
    std::array<float, OS_HALF> odd{};   // h1, h3, .., h31, 0
    // Decimator: 33 samples stored twice.
    std::array<float, 2 * OS_TAPS> down_hist{};
    std::uint64_t down_pos = 0;
    std::array<float, OS_TAPS> taps{};
    // Base-rate path: 17 slots give a 16-sample delay.
    std::uint64_t bypass_index = 0;
    std::array<float, OS_BYPASS_DELAY + 1> bypass{};
};

// The low-pass: edge at 0.45 of the oversampled Nyquist (0.9 of the base Nyquist), DC gain 1. [thread-safe]
std::array<float, OS_TAPS> fir_lowpass_taps() noexcept;

// Taps designed, histories zero. Independent of the sample rate. [any thread]
Oversampler oversampler_new() noexcept;

// Two 2x-rate samples (y0 first) for the base-rate input v, which the caller passes as 2 x input
// (the interpolation gain). [audio-thread]
OsPair os_upsample(Oversampler& os, float v) noexcept;

// Stores a 2x-rate sample without computing an output (the second of each pair). [audio-thread]
void os_decimator_push(Oversampler& os, float y) noexcept;

// Pushes the first sample of a pair and returns the base-rate output. Decimating on the pair's
// first sample keeps the base-rate grid: the 2x path then delays by a whole 16 samples, as the
// interpolator and decimator (8 each) add up, not 15.5. [audio-thread]
float os_downsample(Oversampler& os, float y) noexcept;

// os_upsample over a run of inputs `v` (already doubled) into y, twice as long: y0 of input i at
// 2i, y1 at 2i + 1, with the same arithmetic: each output sums its taps in the same order. `work`
// holds at least v.size() + OS_HALF - 1 samples. Faster for a run, since the outputs do not wait on
// each other. [audio-thread]
void os_upsample_run(Oversampler& os, std::span<const float> v, std::span<float> y,
                     std::span<float> work) noexcept;

// out[i] = os_downsample(z[2i]) then os_decimator_push(z[2i + 1]) over a run, with the same
// arithmetic; z holds 2 x out.size() samples, `work` at least z.size() + OS_TAPS - 1. [audio-thread]
void os_downsample_run(Oversampler& os, std::span<const float> z, std::span<float> out,
                       std::span<float> work) noexcept;

// The sample given 16 calls earlier. [audio-thread]
float os_bypass_delay(Oversampler& os, float x) noexcept;

// The three ways a section runs a per-sample shaper S (identity when its shaping is off).
// Latencies: OFF and 2x 16 samples, 4x 24. [audio-thread]
template <class Shaper>
float os_run_off(Oversampler& os, float x, Shaper&& shaper) noexcept {
    return os_bypass_delay(os, shaper(x));
}

template <class Shaper>
float os_run_2x(Oversampler& os, float x, Shaper&& shaper) noexcept {
    const OsPair y = os_upsample(os, 2.0f * x);
    const float z = os_downsample(os, shaper(y.y0));
    os_decimator_push(os, shaper(y.y1));
    return z;
}

template <class Shaper>
float os_run_4x(Oversampler& outer, Oversampler& inner, float x, Shaper&& shaper) noexcept {
    const OsPair y = os_upsample(outer, 2.0f * x);
    const float z = os_downsample(outer, os_run_2x(inner, y.y0, shaper));
    os_decimator_push(outer, os_run_2x(inner, y.y1, shaper));
    return z;
}

// Per-section choice (`os_tone`, `os_fx`): 0 AUTO, 1 OFF, 2 2x, 3 4x; above 3 behaves as AUTO.
struct OsFlags {
    bool two_x = false;   // 2x or 4x
    bool four_x = false;  // 4x
};

// AUTO follows the global `oversample` switch. [thread-safe]
OsFlags os_flags(std::uint8_t choice, bool oversample) noexcept;

}  // namespace keld
