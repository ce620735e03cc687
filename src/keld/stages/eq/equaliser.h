#pragma once
// EQ, twelve parametric bands on one mono signal. Normal mode: one biquad per band, Bell and shelf
// bands optionally dynamic (their gain follows the level in the band). Linear-phase mode: the same
// bands as one zero-phase FIR (linear_phase_eq.h), 3072 samples late, the side kept in step.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "keld/dsp/biquad.h"
#include "keld/dsp/stereo_sample.h"
#include "keld/records/settings.h"
#include "keld/stages/eq/linear_phase_eq.h"

namespace keld {

inline constexpr std::size_t EQ_BANDS = 12;

// Normal mode.
struct EqState {
    std::array<Biquad, EQ_BANDS> band{};
    std::array<Biquad, EQ_BANDS> side{};  // side-chain filters of dynamic bands
    std::array<float, EQ_BANDS> env{};
    std::array<float, EQ_BANDS> dyn_target{};   // dB
    std::array<float, EQ_BANDS> dyn_applied{};  // dB, the gain change now (eq_dyn_gains)
    EqBands cached{};                           // each band as last designed
    std::array<std::uint8_t, EQ_BANDS> active{};
    float rate = 0.0f;
    std::uint64_t counter = 0;  // paces the dynamic updates
};

// The whole section: both modes, the side ring that keeps a stereo chain's side in step with the
// linear-phase mid, and the ring of input pairs that gives the section's dry signal the same delay.
struct EqSection {
    EqState iir;
    std::unique_ptr<LinearPhaseEq> linear;  // absent in engines that never run linear phase
    std::vector<float> side_ring;           // LINEQ_DELAY samples while `linear` exists
    std::size_t side_pos = 0;
    std::vector<StereoSample> dry_ring;  // likewise
    std::size_t dry_pos = 0;
    StereoSample dry{};  // linear phase: the input pair of LINEQ_DELAY samples ago
    bool linear_on = false;
};

// Silent normal-mode state; every band starts inactive. [main-thread]
EqState eq_new(float rate) noexcept;

// Once per block in normal mode: redesigns the bands that changed (exact comparison). [audio-thread]
void eq_refresh(EqState& eq, const EqBands& bands) noexcept;

// One sample in normal mode, `eq_mix` applied. [audio-thread]
float eq_process(EqState& eq, const Settings& s, float x) noexcept;

// A run of samples in normal mode, `eq_mix` applied, bit for bit what eq_process gives sample by
// sample. `in` and `out` are as long and do not overlap. [audio-thread]
void eq_process_run(EqState& eq, const Settings& s, std::span<const float> in, std::span<float> out) noexcept;

// With the linear-phase box when `linear_phase` (allocates). [main-thread]
EqSection eq_section_new(float rate, bool linear_phase);

// As eq_section_new left it, in place. [audio-thread]
void eq_section_reset(EqSection& eq) noexcept;

// Once per block: the mode (`linear` is already limited by the quality mode; a change clears the
// linear-phase buffers and the side ring), then the band designs of that mode. [audio-thread]
void eq_section_refresh(EqSection& eq, const Settings& s, bool linear) noexcept;

struct MidSide {
    float mid = 0.0f, side = 0.0f;
};

// One sample: the mid through the section and the side delayed by the section's latency.
// A non-finite normal-mode result resets the band states. [audio-thread]
MidSide eq_section_process(EqSection& eq, const Settings& s, MidSide in) noexcept;

// In linear-phase mode, once per sample: stores the section's input pair and sets `dry` to the pair
// of LINEQ_DELAY samples ago, what the section's output is to be mixed with. [audio-thread]
void eq_section_dry(EqSection& eq, StereoSample in) noexcept;

}  // namespace keld
