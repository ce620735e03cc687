#pragma once
// The reverb section: the main tank and layers B and C on the same input (the section input plus
// 0.3 x an earlier delay's send), one-pole tone filters, width, ducking and the freeze logic
// (capture windows started by the voice falling silent or by a sidechain beat).

#include <array>
#include <cstdint>
#include <limits>

#include "keld/dsp/biquad.h"
#include "keld/dsp/stereo_sample.h"
#include "keld/records/settings.h"
#include "keld/stages/space/reverb_tank.h"

namespace keld {

// Low and high cut of one stereo reverb output.
struct ReverbTone {
    OnePole low_l, high_l, low_r, high_r;
    // The pair the coefficients were designed for; NaN until the first design.
    float lc = std::numeric_limits<float>::quiet_NaN(), hc = std::numeric_limits<float>::quiet_NaN();
};

// Freeze: the voice and sidechain followers, the capture window, the level blend.
struct ReverbFreeze {
    float voice_env = 0.0f, beat_env = 0.0f;
    std::uint64_t capture = 0;
    float blend = 0.0f;
    bool latch = false;
    bool armed = true;
};

struct ReverbSection {
    ReverbTank main;
    std::array<ReverbTank, 2> layers;
    ReverbTone tone;
    std::array<ReverbTone, 2> layer_tone;
    float rate = 0.0f;
    ReverbFreeze freeze;
};

// What the reverb reads of the space frame for one sample.
struct ReverbInput {
    float x = 0.0f;           // section input
    float delay_send = 0.0f;  // wet L + R of a delay earlier in the same space group, else 0
    float duck_level = 0.0f;  // 0 .. 1
    float sidechain = 0.0f;   // mono, 0 without one
};

// Silent section for `rate` (0.49 x rate at least 1 Hz). Allocates. [main-thread]
ReverbSection reverb_new(float rate);

// Silence in place; the characters stay as selected. [audio-thread]
void reverb_reset(ReverbSection& r) noexcept;

// What the section's samples need of the settings, worked out once for a run of samples that
// share them.
struct ReverbRun {
    bool on = false;
    ReverbTankRun main;
    std::array<ReverbTankRun, 2> layers{};
    std::array<bool, 2> layer_on{};
    bool layers_on = false;  // any of them
};

// The run values for `s`: selects the tanks' characters and designs the tone filters as the
// samples would. [audio-thread]
ReverbRun reverb_run(ReverbSection& r, const Settings& s) noexcept;

// One sample of the wet pair, as reverb_tick with the settings `run` was made from. [audio-thread]
StereoSample reverb_sample(ReverbSection& r, const Settings& s, const ReverbRun& run, const ReverbInput& in,
                           float& peak, float& duck_depth_db) noexcept;

// One sample of the wet pair. The main tank follows `rev_kind` even while the section is off;
// an off section holds its tanks where they are. Adds to the held peak and duck depth. [audio-thread]
StereoSample reverb_tick(ReverbSection& r, const Settings& s, const ReverbInput& in, float& peak,
                         float& duck_depth_db) noexcept;

}  // namespace keld
