#pragma once
// The dynamics section on one mono signal: compressor 1, compressor 2, the three-band compressor
// and the compressor mix, then SMOOTH, then the de-esser (two fixed bands or SMART).

#include <array>
#include <span>

#include "keld/records/settings.h"
#include "keld/stages/dynamics/compressor.h"
#include "keld/stages/dynamics/de_esser.h"
#include "keld/stages/dynamics/smooth.h"

namespace keld {

// Held values grow until their reader lowers them; `block_` values restart with every refresh.
struct DynamicsMeters {
    float in_peak = 0.0f, out_peak = 0.0f;
    float comp1_held = 0.0f, comp2_held = 0.0f, deess_held = 0.0f;  // dB
    std::array<float, 3> mb_held{};                                 // dB, magnitudes
    float comp1_block = 0.0f, comp2_block = 0.0f, deess_block = 0.0f;
    std::array<float, 3> mb_block{};  // signed: the change of larger magnitude in the block
};

struct DynamicsState {
    Compressor comp1, comp2;
    Multiband multiband;
    std::array<DeEssBand, 2> deess{};
    SmartDeEsser smart;
    SmoothState smooth;
    // Derived once per block.
    CompDesign design1{}, design2{};
    SmartAmount smart_amount{};
    DynamicsMeters meters{};
};

// Allocates (the SMOOTH analysis). [main-thread]
DynamicsState dynamics_new(float rate);

// Every unit as new, in place. [audio-thread]
void dynamics_reset(DynamicsState& d) noexcept;

// Once per block: the compressor designs and the de-esser table. [audio-thread]
void dynamics_refresh(DynamicsState& d, const Settings& s) noexcept;

// One sample of the section. A unit whose output went non-finite is reset. [audio-thread]
float dynamics_process(DynamicsState& d, const Settings& s, float x) noexcept;

// The largest reductions of a run, as magnitudes in dB, of the units the settings ran.
struct DynamicsPeaks {
    float comp1 = 0.0f, comp2 = 0.0f;
    std::array<float, 3> multiband{};
    float deess = 0.0f;
};

// A run of samples in place, bit for bit what dynamics_process gives sample by sample: each unit
// over the run in turn. Raises `peaks`. [audio-thread]
void dynamics_process_run(DynamicsState& d, const Settings& s, std::span<float> x,
                          DynamicsPeaks& peaks) noexcept;

}  // namespace keld
