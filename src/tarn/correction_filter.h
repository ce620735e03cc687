#pragma once
// The correction filter: up to 60 peaking sections, one per sixth-octave point from 22.4 Hz to
// 20480 Hz, fitted so that their summed response meets a headphone model's correction curve
// (plus a tilt about 1 kHz), scaled by the amount, with a preamp that keeps the corrected signal
// from rising above its input level.
//
// Everything lives in fixed arrays inside the filter: fitting, designing and processing never
// allocate, so the fit can run inside an audio block.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tarn {

inline constexpr std::size_t MAX_BANDS = 60;
inline constexpr std::size_t MAX_FIT_PASSES = 40;
inline constexpr std::uint64_t NO_DESIGN = ~std::uint64_t{0};

// One peaking section, transposed direct form II, a0 normalised to 1.
struct Biquad {
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;
};

struct CorrectionFilter {
    // The two section sets hold the same coefficients; each keeps the state of one channel
    // (channel 0, and every other channel).
    std::array<Biquad, MAX_BANDS> sections_first{};
    std::array<Biquad, MAX_BANDS> sections_rest{};
    std::array<float, MAX_BANDS> band_gains{};  // dB at full amount; 0 from band_count on
    std::uint64_t cached_model = NO_DESIGN;
    float cached_amount = 0.0f;  // 0..1
    float cached_tilt = 0.0f;    // dB per octave
    std::size_t band_count = 0;
    float sample_rate = 48000.0f;
    float preamp_db = 0.0f;  // 0 or negative
};

// Centre of band k (0..59): 20 x 2^((k + 1) / 6) Hz. [thread-safe]
[[nodiscard]] float band_frequency(std::size_t k) noexcept;

// The RBJ cookbook peaking section at fc with gain_db, single precision; Q 5 below 6 kHz, else
// 3. Keeps the section's state. [thread-safe]
void set_peaking(Biquad& section, float fc, float gain_db, float sample_rate) noexcept;

// Forgets the design and clears coefficients, states and band gains, for a new sample rate.
// [audio-thread ok]
void correction_filter_reset(CorrectionFilter& filter, float sample_rate) noexcept;

// Brings the design up to date for `model` (the "hp" value: 1..645 picks a row, anything else
// none), `amount` (0..1) and `tilt` (dB per octave): nothing when all three equal the last
// design bit for bit; new coefficients and preamp alone when only the amount changed; else a
// full fit of at most 40 passes. Allocates nothing. [audio-thread ok]
void fit_correction(CorrectionFilter& filter, std::uint64_t model, float amount, float tilt) noexcept;

// Summed response in dB of the active sections of `sections_first` at `hz`; -0 with no band.
// [thread-safe]
[[nodiscard]] float cascade_response_db(const CorrectionFilter& filter, float hz) noexcept;

// Runs one channel through the active sections of `sections` in place, multiplying by a gain
// that starts at `gain` and moves by `step` before each sample. A non-finite input sample is
// written as 0 and enters the cascade as silence; a non-finite result is written as 0 and clears
// the cascade's state, so one bad sample cannot silence the channel for good. [audio-thread]
void correction_channel(std::span<Biquad> sections, std::span<float> samples, float gain,
                        float step) noexcept;

// correction_channel for a channel pair at once, each through its own sections (the same
// coefficients, `left_sections` and `right_sections` as long as each other), with one gain ramp;
// `right` empty runs `left` alone. The same output as correction_channel bit for bit, faster:
// the sections run side by side, each a sample behind the one before it. [audio-thread]
void correction_pair(std::span<Biquad> left_sections, std::span<Biquad> right_sections, std::span<float> left,
                     std::span<float> right, float gain, float step) noexcept;

// Multiplies one channel by the same ramp, non-finite samples written as 0. [audio-thread]
void gain_channel(std::span<float> samples, float gain, float step) noexcept;

}  // namespace tarn
