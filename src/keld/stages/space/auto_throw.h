#pragma once
// The automatic throw: follows the vocal's level, finds where sung phrases end, and sends the end
// of every n-th phrase into an echo and/or a wash, played back 0.46 s late so that the window can
// reach back to the phrase's last onset.

#include <array>
#include <cstdint>
#include <limits>

#include "keld/dsp/delay_ring.h"
#include "keld/dsp/long_delay.h"
#include "keld/dsp/stereo_sample.h"
#include "keld/stages/space/reverb_tank.h"

namespace keld {

struct ThrowWindow {
    std::uint64_t start = 0, end = 0;  // sample counter values
};

struct AutoThrow {
    // Onset tracker.
    bool tracking = false;
    std::uint64_t candidate_pos = 0;
    float candidate_level = 0.0f;
    DelayRing vocal;  // the mono vocal, for the look-back
    DelayRing echo;   // the throw's first repeat
    LongDelay echo_unit;
    ReverbTank wash;
    ReverbTankRun wash_run;       // its fixed settings
    std::uint64_t look_back = 0;  // samples
    std::uint64_t counter = 0;
    std::int64_t phrase_length = 0;
    std::uint64_t silence = std::numeric_limits<std::int64_t>::max();
    std::uint64_t phrase_start = 0, last_onset = 0;
    std::array<ThrowWindow, 4> windows{};
    std::size_t window_count = 0;
    std::array<OnePole, 2> high_pass{};  // 180 Hz, low-pass parts
    float rate = 0.0f;
    float envelope = 0.0f, peak = 0.0f, loudest = 0.0f;
    float attack = 0.0f, release = 0.0f, peak_fall = 0.0f;
    std::uint32_t phrases = 0;
    float gate = 0.0f, gate_coef = 0.0f;
    std::uint32_t output_silence = std::numeric_limits<std::int32_t>::max();
    bool indicator = false;
};

// Silent state for `rate` (0.49 x rate at least 1 Hz). Allocates. [main-thread]
AutoThrow auto_throw_new(float rate);

// Silence in place: tracker, windows, lines and filters back to a new state's. [audio-thread]
void auto_throw_reset(AutoThrow& t) noexcept;

struct AutoThrowInput {
    float detector = 0.0f;  // the input's level sample
    StereoSample x;         // the pair to throw from
    std::uint8_t mode = 0;  // bit 0 echo, bit 1 wash
    float level = 0.0f;
    std::uint32_t every = 1;
    float echo_s = 0.5f;
    float feedback = 0.5f;
    float high_cut_hz = 8000.0f;
};

// One sample: the pair to add to the signal. [audio-thread]
StereoSample autothrow_process(AutoThrow& t, const AutoThrowInput& in) noexcept;

}  // namespace keld
