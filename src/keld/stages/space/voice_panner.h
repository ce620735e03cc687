#pragma once
// Places one mono voice in the stereo field: constant-power pan with depth filters, or in 3D an
// interaural delay, head shadow and front/back colouring; plus a tilt shelf.

#include <cstdint>
#include <limits>

#include "keld/dsp/biquad.h"
#include "keld/dsp/delay_ring.h"
#include "keld/dsp/stereo_sample.h"

namespace keld {

// Any finite value differs from it by more than every threshold, so the first tick designs.
inline constexpr float NOT_DESIGNED = std::numeric_limits<float>::infinity();

struct VoicePanner {
    DelayRing ring;  // the largest interaural delay plus four samples
    // Last design inputs; they start out so that the first tick designs.
    float last_pan = NOT_DESIGNED;
    float last_depth = NOT_DESIGNED;
    bool last_3d = false;
    float rate = 0.0f;
    Biquad presence, body, top;  // placement filters
    Biquad head_shadow;
    float interaural_delay = 0.0f;  // samples
    float far_gain = 0.0f, near_gain = 0.0f;
    Biquad tilt;
    float last_tilt = NOT_DESIGNED;
    // Constant-power gains of the flat pan for `gains_pan`; NaN, never equal, before the first.
    float gains_pan = std::numeric_limits<float>::quiet_NaN();
    StereoSample pan_gains{};
    std::uint8_t placement_active = 0;  // 1 = run presence, body and top
};

// A panner for `rate`. Allocates. [main-thread]
VoicePanner voice_panner_new(float rate);

// Silence: ring and filter states cleared; the next tick designs again. [audio-thread]
void voice_panner_reset(VoicePanner& panner) noexcept;

// Redesigns the placement for pan (-1 .. 1), depth (0 front .. 1 back) and the 3D flag. [audio-thread]
void voice_panner_design(VoicePanner& panner, float pan, float depth, bool three_d) noexcept;

// One sample placed; redesigns past the change thresholds (0.002 pan and depth, 0.005 tilt). [audio-thread]
StereoSample voice_panner_tick(VoicePanner& panner, float x, float pan, float depth, bool three_d,
                               float tilt) noexcept;

}  // namespace keld
