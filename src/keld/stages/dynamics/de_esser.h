#pragma once
// The dynamics section's de-essers: two fixed bands in series, or the eight-band SMART de-esser
// whose peaking cuts follow each band's level against a 3 kHz low-passed reference.

#include <array>
#include <cstdint>
#include <span>

#include "keld/dsp/biquad.h"

namespace keld {

// One band of the two-band de-esser.
struct DeEssBand {
    float lo_coef = 0.0f, lo_state = 0.0f;  // low-pass at 0.77 x the frequency: what stays
    float hi_coef = 0.0f, hi_state = 0.0f;  // low-pass at the frequency: the detector's complement
    float env = 0.0f;
    float rate = 0.0f;
    float freq = 0.0f;                    // as designed
    float gain_reduction = 0.0f;          // dB
    float attack = 0.0f, release = 0.0f;  // envelope coefficients (0.3 ms, 40 ms)
    float threshold = 0.0f;               // dB, as last given; NaN: none yet
    float quiet_below = 0.0f;             // envelopes below this are surely under the threshold
};

// Designed for 6500 Hz (edge at 5000 Hz). [main-thread]
DeEssBand de_ess_band_new(float rate) noexcept;

// One sample; `threshold` in dB. An amount at or below 0.001 passes x and reports no reduction.
// [audio-thread]
float de_ess_band_process(DeEssBand& b, float x, float amount, float freq, float threshold) noexcept;

// What one band of the pair is given each sample.
struct DeEssBandSettings {
    float amount = 0.0f;
    float freq = 0.0f;       // Hz
    float threshold = 0.0f;  // dB
};

// Both bands in series over `in` into `out` (as long, not overlapping), both as new after a
// non-finite output, bit for bit what de_ess_band_process gives band after band and sample after
// sample; returns the largest reduction of either band over the run, dB. [audio-thread]
float de_ess_pair_run(std::array<DeEssBand, 2>& bands, std::span<const float> in, std::span<float> out,
                      const DeEssBandSettings& first, const DeEssBandSettings& second) noexcept;

inline constexpr std::size_t SMART_BANDS = 8;

struct SmartDeEsser {
    std::array<Biquad, SMART_BANDS> detect{};  // band-passes, Q 3
    std::array<Biquad, SMART_BANDS> cut{};     // peaking cuts in series, Q 5
    std::array<float, SMART_BANDS> applied{};  // gain reduction the cut was designed for, dB
    std::array<float, SMART_BANDS> env{};
    std::array<float, SMART_BANDS> smoothed{};  // gain reduction, dB
    std::array<float, SMART_BANDS> centre{};    // Hz
    std::array<float, SMART_BANDS> held{};      // held maximum, dB; its reader lowers it
    float rate = 0.0f;
    std::uint32_t counter = 0;
    float ref_state = 0.0f, ref_env = 0.0f;
    float freq = 0.0f;            // as tuned
    float gain_reduction = 0.0f;  // largest band of the sample, dB
    float env_attack = 0.0f, env_release = 0.0f;
    float gr_attack = 0.0f, gr_release = 0.0f;
    float ref_coef = 0.0f;
};

// Tuned to 4000 Hz. Needs 0.45 x rate >= 10. [main-thread]
SmartDeEsser smart_de_esser_new(float rate) noexcept;

// Re-tunes the eight bands when `freq` (clamped to 2 .. 10 kHz) moved by 1 Hz or more. [audio-thread]
void deesser_frequency(SmartDeEsser& d, float freq) noexcept;

// Per-block values of the SMART de-esser from the de-ess amount.
struct SmartAmount {
    float d = 0.0f;       // amount 0 .. 1
    float offset = 0.0f;  // dB
    float slope = 0.0f;
    float limit = 0.0f;  // dB
};
SmartAmount smart_amount(float deess) noexcept;

// One sample. [audio-thread]
float smart_de_esser_process(SmartDeEsser& d, float x, const SmartAmount& a, float freq) noexcept;

}  // namespace keld
