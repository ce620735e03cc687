#pragma once
// Tone, distance (early reflections) and glue (soft compression) of a group of voices.

#include <cmath>
#include <limits>

#include "keld/dsp/biquad.h"
#include "keld/dsp/delay_ring.h"
#include "keld/dsp/stereo_sample.h"

namespace keld {

struct VoiceBus {
    DelayRing ring_l, ring_r;  // 30 ms of reflections
    Biquad tone_l, tone_r;     // zero until the first design
    Biquad body_l, body_r;
    OnePole refl_l, refl_r;  // 5 kHz
    // NaN: the first tick designs.
    float last_tone = std::numeric_limits<float>::quiet_NaN();
    float last_distance = std::numeric_limits<float>::quiet_NaN();
    float rate = 0.0f;
    float glue_env = 0.0f;
    float glue_gain = 1.0f;
    float attack = 0.0f;             // 8 ms
    float release = 0.0f;            // 160 ms
    float gain_reduction_db = 0.0f;  // of the last tick, for the owning stage's meter
};

// A bus for `rate`. Allocates. [main-thread]
VoiceBus voice_bus_new(float rate);

// Silence: rings, filter states and the glue back to their start; the next tick designs. [audio-thread]
void voice_bus_reset(VoiceBus& bus) noexcept;

// Whether the bus passes its input unchanged (and touches no state): tone, distance and glue all
// below 0.01. [thread-safe]
inline bool voice_bus_passes(float tone, float distance, float glue) noexcept {
    return std::fabs(tone) < 0.01f && distance < 0.01f && glue < 0.01f;
}

// One sample; tone -1 .. 1, distance and glue 0 .. 1; all three below 0.01 pass unchanged. [audio-thread]
StereoSample voice_bus_tick(VoiceBus& bus, float left, float right, float tone, float distance,
                            float glue) noexcept;

}  // namespace keld
