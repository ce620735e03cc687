#pragma once
// The microphone model: takes the colouring of the microphone a vocal was recorded with out,
// puts another microphone's in and corrects the proximity bass for the singing distance, by a
// cascade of up to 30 peaking filters fitted to the correction curve, plus some tube warmth for
// warm targets. The engine runs one on the mono voice; the MIC MODELER panel runs its own for its
// plot.

#include <array>
#include <cstdint>

#include "keld/dsp/biquad.h"
#include "keld/records/settings.h"
#include "keld/stages/mic/mic_curves.h"

namespace keld {

inline constexpr std::size_t MIC_BANDS = MIC_GRID_POINTS - 1;  // on grid points 1..30

struct MicModeler {
    std::array<Biquad, MIC_BANDS> sections{};
    std::array<float, MIC_BANDS> band_gains{};  // fitted dB, before the amount
    std::uint64_t count = 0;                    // bands below 0.45 x rate
    // Inputs of the last design; a new modeler holds a choice no setting can give.
    MicChoice cached_from{UINT64_MAX, UINT64_MAX, UINT64_MAX};
    MicChoice cached_to{UINT64_MAX, UINT64_MAX, UINT64_MAX};
    float cached_distance = 0.0f;
    float sample_rate = 48000.0f;
    float drive = 0.0f;     // warmth of the current target
    float amount = 0.0f;    // 0..1
    float distance = 0.0f;  // cm, 0 = not set; the caller sets it before processing
    // cos(w) and cos(2w) of every band centre at this rate, for the fit's response sums.
    std::array<double, MIC_BANDS> centre_cos{}, centre_cos2{};
};

// The engine's copy of the settings it last handed to the modeler, compared bit for bit.
struct MicInputs {
    std::array<std::uint64_t, 6> choices{UINT64_MAX, UINT64_MAX, UINT64_MAX,
                                         UINT64_MAX, UINT64_MAX, UINT64_MAX};
    std::uint32_t amount_bits = UINT32_MAX;
    std::uint32_t distance_bits = UINT32_MAX;
};

struct MicStage {
    MicModeler modeler;
    MicInputs last;
};

// A modeler for `sample_rate` (at least 23 Hz) with no bands; its first use designs. [any thread]
MicModeler mic_modeler_new(float sample_rate) noexcept;

// Filter states to silence; the design stays. [the modeler's thread]
void mic_modeler_reset(MicModeler& m) noexcept;

// Redesigns when `from`, `to` or `distance` changed (the fit: at most 30 passes over 30 x 30
// filter responses), then sets the band coefficients for `amount`. Filter states are kept.
// Allocates nothing. [the modeler's thread]
void mic_model_process(MicModeler& m, const MicChoice& from, const MicChoice& to, float amount) noexcept;

// The modeler's response in dB at `freq`; 0 without bands. [the modeler's thread]
float mic_curve_at(const MicModeler& m, float freq) noexcept;

// One sample of the input stage's microphone model: unchanged while `mic_on` is off; the design
// follows the settings (at most once per block, as they change per block). [audio-thread]
float mic_model_sample(MicStage& stage, const Settings& s, float x) noexcept;

}  // namespace keld
