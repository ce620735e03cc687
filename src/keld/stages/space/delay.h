#pragma once
// The delay section: a tempo-synced (or free) stereo feedback echo on the long delay line, plus
// six taps placed in sixteenth notes on one 8.5 s ring, behind a throw gate and under the space
// ducking. The space frame hands it the mono input and takes back the wet pair.

#include <array>
#include <cstdint>
#include <span>

#include "keld/dsp/biquad.h"
#include "keld/dsp/delay_ring.h"
#include "keld/dsp/long_delay.h"
#include "keld/dsp/stereo_sample.h"
#include "keld/records/settings.h"

namespace keld {

inline constexpr std::size_t DELAY_TAPS = 6;
inline constexpr std::uint64_t DELAY_DIVISION_COUNT = 20;

// Beats (quarter notes) of each `delay_div`; row 0 ("Slap") is a fixed 95 ms instead.
inline constexpr std::array<float, DELAY_DIVISION_COUNT> DELAY_DIVISION_BEATS{
    0.0f,        1.0f / 24.0f, 0.0625f,     0.09375f,    1.0f / 12.0f, 0.125f, 0.1875f,
    1.0f / 6.0f, 0.25f,        0.375f,      1.0f / 3.0f, 0.5f,         0.75f,  2.0f / 3.0f,
    1.0f,        1.5f,         4.0f / 3.0f, 2.0f,        3.0f,         4.0f};

struct DelayTap {
    OnePole high_cut;       // coefficient 0 until designed
    float designed_hz = 0;  // the `high_cut` the coefficient belongs to
    float smoothed = 0;     // delay in samples; 0 = not yet set
    // Constant-power gains of `pan`; NaN until the first tick.
    float pan = 0.0f, left = 0.0f, right = 0.0f;
    // The tap's modulation phase offset as a rotation: cos and sin of 2 pi x 0.17 x index.
    float offset_cos = 1.0f, offset_sin = 0.0f;
};

struct DelayState {
    LongDelay echo;
    DelayRing tap_ring;  // 8.5 s
    std::array<DelayTap, DELAY_TAPS> taps{};
    float rate = 0.0f;
    float mod_phase = 0.0f;  // cycles
    float gate = 0.0f;       // throw gate, 0 closed .. 1 open
    // Per block, from `delay_block`.
    float echo_s = 0.0f;
    float sixteenth_s = 0.0f;
    // The settings the echo damping was last set from; NaN so that the first block sets it.
    std::array<float, 7> damping_inputs{};
};

// Echo time in seconds for a division row, or for the free time with `ms_mode`; the tempo is held
// to [30, 300] BPM and the time to at most 4 s. [thread-safe]
float delay_echo_seconds(std::uint64_t division, bool ms_mode, float echo_ms, double bpm) noexcept;

// Silent section for `rate` (0.49 x rate at least 1 Hz). Allocates. [main-thread]
DelayState delay_new(float rate);

// Silence in place; the throw gate closes. [audio-thread]
void delay_reset(DelayState& d) noexcept;

// Per-block constants: echo time, sixteenth length, and the echo damping when any tone setting it
// follows changed. `bpm` is the block tempo. [audio-thread]
void delay_block(DelayState& d, const Settings& s, double bpm) noexcept;

// What the section's samples need of the settings, worked out once for a run of samples that
// share them.
struct DelayRun {
    float gate_target = 0.0f;         // the throw gate's
    bool on = false;                  // the section is on
    bool taps = false, echo = false;  // each is heard
};

// The run values for `s`. [thread-safe]
DelayRun delay_run(const Settings& s) noexcept;

// The wet pairs of a slice of samples, as delay_tick gives them one after another with the settings
// `run` was made from; x, duck_level and wet are as long. [audio-thread]
void delay_slice(DelayState& d, const Settings& s, const DelayRun& run, std::span<const float> x,
                 std::span<const float> duck_level, std::span<StereoSample> wet, float& peak,
                 float& duck_depth_db) noexcept;

// One sample of the wet pair for the mono input x under the space duck level (0 .. 1). Adds to
// the held peak and duck depth; an echo or tap ring that turns non-finite is cleared. [audio-thread]
StereoSample delay_tick(DelayState& d, const Settings& s, float x, float duck_level, float& peak,
                        float& duck_depth_db) noexcept;

}  // namespace keld
