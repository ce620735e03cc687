#pragma once
// The long stereo feedback delay shared by the delay section and the automatic throw: cubic reads,
// swept damping, optional saturation, a 250 Hz high-pass and a pitch shifter inside the loop.

#include <cstdint>

#include "keld/dsp/biquad.h"
#include "keld/dsp/delay_ring.h"
#include "keld/dsp/pitch_shift.h"
#include "keld/dsp/stereo_sample.h"

namespace keld {

struct LongDelay {
    DelayRing ring_l, ring_r;         // 4.1 s each
    PitchShiftLine shift_l, shift_r;  // 45 ms windows
    OnePole damp_l, damp_r;           // coefficients start at 0
    OnePole hp_l, hp_r;               // low-pass part of the in-loop high-pass
    std::uint64_t sweep_counter = 0;
    float rate = 0.0f;
    float smoothed_delay = 0.0f;  // samples; 0 = not yet set
    float base_damping_hz = 5000.0f;
    float sweep_phase = 0.0f;
    float pitch_semitones = 0.0f;
};

struct LongDelayInput {
    float x = 0.0f;
    float time_s = 0.0f;
    float feedback = 0.0f;
    bool pingpong = false;
    float drive = 0.0f;        // 0 .. 1; above 0.001 saturates the taps
    float sweep_depth = 0.0f;  // 1 sweeps the damping by +-3.5 octaves
    float sweep_rate = 0.0f;   // Hz
};

// Silent delay for `rate` (0.49 x rate must be at least 1 Hz). Allocates. [main-thread]
LongDelay long_delay_new(float rate);

// Silence: lines, shifters and filter states cleared, the delay glide and sweep restarted; the
// coefficients and the owner's block settings stay. [audio-thread]
void long_delay_clear(LongDelay& delay) noexcept;

// Per-block setup by the owning stage: the damping corner and the feedback pitch shift. [audio-thread]
void long_delay_set_block(LongDelay& delay, float base_damping_hz, float pitch_semitones) noexcept;

// One sample of the delay line: the two taps, before the input is pushed. [audio-thread]
StereoSample mod_filter_tick(LongDelay& delay, const LongDelayInput& in) noexcept;

}  // namespace keld
